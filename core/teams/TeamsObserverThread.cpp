// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/teams/TeamsObserverThread.h"

#include "core/log/AppIdentity.h"
#include "core/platform/AccessibilityApi.h"

using namespace Qt::Literals::StringLiterals;

namespace brevito {

// Gives an accessibility observer a thread and event loop of its own, and lets the starter wait
// until it is attached.
TeamsObserverThread::TeamsObserverThread(AXObserver &observer) : m_observer(observer)
{
    setObjectName(AppIdentity::bundleIdentifier() % u".axobserver"_s);
}

bool TeamsObserverThread::waitUntilRunning(int milliseconds) { return m_running.tryAcquire(1, milliseconds); }

void TeamsObserverThread::run()
{
    m_observer.attachToCurrentThread();
    // Released only after attaching, so a successful waitUntilRunning() means the observer is in
    // place.
    m_running.release();
    exec();
}

} // namespace brevito
