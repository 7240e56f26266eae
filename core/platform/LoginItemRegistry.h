// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace brevito {

// The application's own login item, in the platform's terms.
class LoginItemRegistry {
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    virtual ~LoginItemRegistry() = default;

    // The program runs as an installed application, so it can start at login.
    virtual bool isSupported() const = 0;
    virtual Status status() const = 0;
    // Nothing on success, else the error's text for the user.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
    virtual void openSettings() = 0;
};

} // namespace brevito
