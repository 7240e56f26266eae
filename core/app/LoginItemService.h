// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <optional>

namespace brevito {

class LoginItemRegistry;

// "Launch at login": registers the application as its own login item and
// shows the platform's state and the last failure. Main thread only.
class LoginItemService : public QObject {
    Q_OBJECT

public:
    explicit LoginItemService(LoginItemRegistry &registry, QObject *parent = nullptr);

    bool isSupported() const;
    bool isEnabled() const { return m_isEnabled; }
    const std::optional<QString> &lastError() const { return m_lastError; }

    void refresh();
    // Never fails: a failure lands in lastError, and isEnabled follows the platform.
    void setEnabled(bool enabled);
    void openLoginItemsSettings();

Q_SIGNALS:
    void isEnabledChanged(bool value);
    void lastErrorChanged(const std::optional<QString> &value);

private:
    void setIsEnabled(bool value);
    void setLastError(const std::optional<QString> &value);

    LoginItemRegistry &m_registry;
    bool m_isEnabled = false;
    std::optional<QString> m_lastError;
};

} // namespace brevito
