// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "tests/support/PrivateDisplay.h"
#include "tests/support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

namespace brevito {

// A real Chromium showing a page, on a display, session bus and accessibility
// bus of the test's own, with accessibility on before it starts (a browser
// started earlier keeps its tree to itself). Everything stops when the object goes.
class PrivateBrowser {
public:
    // url: what the browser opens; extraArguments: more switches for it;
    // display: an X display the test started already (else the browser gets one of its own).
    explicit PrivateBrowser(const QString &url, const QStringList &extraArguments = {}, const QString &display = {});
    ~PrivateBrowser();

    // Empty when up; otherwise what did not start.
    const QString &failure() const { return m_failure; }
    qint32 pid() const { return static_cast<qint32>(m_browser.processId()); }
    QDBusConnection sessionBus() const { return m_sessionBus; }
    const QString &display() const { return m_displayName; }
    // The environment a program of the same desktop session runs with.
    const QProcessEnvironment &environment() const { return m_environment; }

    // The fixture page shaped like Teams' status controls, with its query.
    static QString teamsFixtureUrl(const QString &query = {});

private:
    bool startAccessibilityBus();

    std::optional<PrivateDisplay> m_display;
    QString m_displayName;
    PrivateSessionBus m_bus;
    QDBusConnection m_sessionBus;
    QTemporaryDir m_runtime;
    QTemporaryDir m_profile;
    QProcessEnvironment m_environment;
    QProcess m_launcher;
    QProcess m_browser;
    QString m_failure;
};

} // namespace brevito
