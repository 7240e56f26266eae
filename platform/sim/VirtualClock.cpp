#include "platform/sim/VirtualClock.h"

namespace brevito {

TimePoint VirtualClock::now() const
{
    std::lock_guard guard(m_lock);
    return m_now;
}

void VirtualClock::sleep(double seconds) { advance(seconds); }

void VirtualClock::advance(double seconds)
{
    if (!(seconds > 0))
        return;
    std::lock_guard guard(m_lock);
    m_now = addSeconds(m_now, seconds);
}

} // namespace brevito
