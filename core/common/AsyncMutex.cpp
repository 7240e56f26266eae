// SPDX-FileCopyrightText: 2026 The Brevito developers
// SPDX-License-Identifier: MIT
#include "core/common/AsyncMutex.h"

namespace brevito {

bool AsyncMutex::tryTake()
{
    if (m_locked)
        return false;
    m_locked = true;
    return true;
}

void AsyncMutex::unlock()
{
    if (m_waiters.isEmpty()) {
        m_locked = false;
        return;
    }
    // Still locked: the next waiter owns it from now on.
    const std::coroutine_handle<> next = m_waiters.dequeue();
    QMetaObject::invokeMethod(
        this, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace brevito
