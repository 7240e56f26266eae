// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace brevito {

// The system's consent for sending automation events to another application.
class AutomationConsent {
public:
    virtual ~AutomationConsent() = default;
    // The platform's status code for sending any event to the application with
    // this bundle identifier: 0 allowed, -1744 would need the user's consent,
    // -1743 refused, -600 not running, or any other. With askUserIfNeeded the
    // system may ask the user first, and answers once the user has.
    virtual int determinePermission(const QString &bundleIdentifier, bool askUserIfNeeded) = 0;
};

} // namespace brevito
