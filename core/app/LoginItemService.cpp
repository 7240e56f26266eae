// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/app/LoginItemService.h"

#include "core/log/Log.h"
#include "core/platform/LoginItemRegistry.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Passes the launch-at-login choice to the platform's registry and keeps the resulting state and
// last error for display. The registry stays the authority: the constructor and each supported
// change end in refresh(), which reads the status back instead of assuming that the request took
// effect.
LoginItemService::LoginItemService(LoginItemRegistry &registry, QObject *parent) : QObject(parent), m_registry(registry)
{
    refresh();
}

bool LoginItemService::isSupported() const { return m_registry.isSupported(); }

// Any status other than enabled counts as off, and the signal goes out even when the value is
// unchanged.
void LoginItemService::refresh() { setIsEnabled(m_registry.status() == LoginItemRegistry::Status::enabled); }

void LoginItemService::setEnabled(bool enabled)
{
    if (!isSupported()) {
        setLastError(u"Launch at login is only available when running the installed app."_s);
        return;
    }
    std::optional<QString> failure;
    if (enabled) {
        // Registering again replaces an item that may point at an older copy.
        if (m_registry.status() == LoginItemRegistry::Status::enabled)
            failure = m_registry.unregisterItem();
        // A failed unregistration skips the registration, so its message is the one reported.
        if (!failure)
            failure = m_registry.registerItem();
    } else {
        failure = m_registry.unregisterItem();
    }
    if (failure) {
        setLastError(failure);
        Log::app().error(u"launch at login change failed: "_s + *failure);
    } else {
        setLastError(std::nullopt);
        Log::app().info(u"launch at login "_s + (enabled ? u"enabled"_s : u"disabled"_s));
    }
    // Read back after failures too: if unregistering worked and registering did not, the item may
    // now be off.
    refresh();
}

void LoginItemService::openLoginItemsSettings() { m_registry.openSettings(); }

void LoginItemService::setIsEnabled(bool value)
{
    m_isEnabled = value;
    Q_EMIT isEnabledChanged(value);
}

void LoginItemService::setLastError(const std::optional<QString> &value)
{
    m_lastError = value;
    Q_EMIT lastErrorChanged(value);
}

} // namespace brevito
