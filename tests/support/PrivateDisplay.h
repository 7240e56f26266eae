// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QString>

namespace brevito {

// An X display of the test's own: an Xvfb on a free display number, stopped
// when the object goes. A program started with it draws there through xcb.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();

    bool isUp() const { return !m_name.isEmpty(); }
    // Makes this display the one the process's graphical application will
    // open (through xcb), before it is created; ends the process if it is not up.
    void becomeTheProcessDisplay() const;
    // ":N".
    const QString &name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

} // namespace brevito
