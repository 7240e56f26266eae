// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QFormLayout;
class QLayout;

namespace brevito {

class AppEnvironment;

// The app registrations Brevito signs in with, for a user who starts it from
// the menu and so cannot set them in the environment: Spotify's client ID and
// the Microsoft client ID and tenant. Each field says which value is in use
// and where it comes from; what is entered is saved at once and used from the
// next start.
class AppRegistrationsSection : public QObject {
    Q_OBJECT

public:
    AppRegistrationsSection(AppEnvironment &environment, QLayout *tab);
};

} // namespace brevito
