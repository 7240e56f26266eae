// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "app/MediaPlayerPreference.h"

#include <QTabWidget>
#include <optional>

namespace brevito {

class AppEnvironment;

// The settings: General, Status, Permissions and Diagnostics. Every control
// takes effect and is stored the moment it changes; there is no Apply.
class SettingsWindow : public QTabWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 520;
    static constexpr int fixedHeight = 430;

    explicit SettingsWindow(AppEnvironment &environment, std::optional<MediaPlayerPreference> players = std::nullopt,
                            QWidget *parent = nullptr);
    void present();
};

} // namespace brevito
