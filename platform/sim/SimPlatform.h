// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#pragma once

#include "core/log/QtLogBackend.h"
#include "core/platform/Platform.h"
#include "platform/sim/InMemoryDefaults.h"
#include "platform/sim/InMemorySecureItems.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimAutomationConsent.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimKeyEvents.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimProcessTable.h"
#include "platform/sim/SimScriptHost.h"
#include "platform/sim/SimTextPaster.h"
#include "platform/sim/SimWorkspace.h"
#include "platform/sim/VirtualClock.h"

namespace brevito {

// The whole simulated desktop with every port's adapter, on the given clock:
// the virtual one for tests, a real one for the demo.
template <typename ClockType> struct BasicSimPlatform {
    ClockType clock;
    InMemoryDefaults defaults;
    QtLogBackend log;
    SimDesktop desktop{clock};
    SimAccessibility accessibility{desktop};
    SimKeyEvents keys{desktop};
    SimWorkspace workspace{desktop};
    SimProcessTable processes{desktop};
    SimScriptHost scripts;
    SimAutomationConsent consent{desktop};
    InMemorySecureItems secureItems;
    SimLoginItems loginItems;
    // Handed to the platform only where Teams runs in a browser.
    SimTextPaster paster{accessibility};

    Platform platform()
    {
        return {clock,     defaults, log,     accessibility, keys,      workspace,
                processes, scripts,  consent, secureItems,   loginItems};
    }
};

using SimPlatform = BasicSimPlatform<VirtualClock>;

} // namespace brevito
