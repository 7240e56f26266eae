// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/PrivateSessionBus.h"

#include <QProcess>
#include <QTemporaryDir>

namespace brevito {

// A real gnome-keyring-daemon serving the Secret Service on a bus of the
// test's own, with a fresh keyring unlocked by a password on standard input.
class PrivateSecretService {
public:
    explicit PrivateSecretService(const PrivateSessionBus &bus);
    ~PrivateSecretService();

    // The daemon owns its name on the bus.
    bool isUp() const { return m_up; }
    QString failure() const { return m_failure; }

private:
    QTemporaryDir m_home;
    QProcess m_daemon;
    bool m_up = false;
    QString m_failure;
};

} // namespace brevito
