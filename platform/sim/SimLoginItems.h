// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/platform/LoginItemRegistry.h"

namespace brevito {

// The simulated desktop's login items: one item for the app, failures and an
// approval step a test can switch on.
class SimLoginItems : public LoginItemRegistry {
public:
    bool isSupported() const override { return m_supported; }
    Status status() const override { return m_status; }
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;
    void openSettings() override { ++m_settingsOpened; }

    void setSupported(bool supported) { m_supported = supported; }
    // The next registrations fail with this text (nothing lifts it).
    void failRegistrationWith(const std::optional<QString> &error) { m_registrationFailure = error; }
    void failUnregistrationWith(const std::optional<QString> &error) { m_unregistrationFailure = error; }
    // Registered items wait for the user's approval instead of being enabled.
    void setRequiresApproval(bool required) { m_requiresApproval = required; }
    int registrations() const { return m_registrations; }
    int unregistrations() const { return m_unregistrations; }
    int settingsOpened() const { return m_settingsOpened; }

private:
    bool m_supported = true;
    Status m_status = Status::notRegistered;
    std::optional<QString> m_registrationFailure;
    std::optional<QString> m_unregistrationFailure;
    bool m_requiresApproval = false;
    int m_registrations = 0;
    int m_unregistrations = 0;
    int m_settingsOpened = 0;
};

} // namespace brevito
