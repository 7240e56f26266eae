// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "platform/sim/SimKeyEvents.h"

#include "platform/sim/SimAccessibleApp.h"
#include "platform/sim/SimDesktop.h"

namespace brevito {

// Hands out event sources while they are available, and delivers a posted key straight to the
// simulated application under the desktop's lock.
std::shared_ptr<KeyEventSource> SimKeyEvents::createPrivateSource()
{
    return m_sourcesAvailable ? std::make_shared<KeyEventSource>() : nullptr;
}

void SimKeyEvents::postToProcess(const KeyEventSource &, qint32 pid, const KeyEvent &event)
{
    std::lock_guard guard(m_desktop.mutex());
    SimAccessibleApp *app = m_desktop.appFor(pid);
    // A process without an application, or a pid its application no longer runs under, loses the
    // key uncounted.
    if (!app || app->currentPid() != pid)
        return;
    app->catchUp(m_desktop.clock().now());
    ++app->mutableCounters().keyEvents;
    app->receiveKey(event);
}

} // namespace brevito
