#include "platform/sim/VirtualClock.h"

#include <QCoro/QCoroTimer>

namespace brevito {

TimePoint VirtualClock::now() const
{
    std::lock_guard guard(m_lock);
    return m_now;
}

void VirtualClock::sleep(double seconds) { advance(seconds); }

QCoro::Task<> VirtualClock::sleepAsync(double seconds, std::stop_token stop)
{
    auto yielded = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await yielded;
    if (!stop.stop_requested())
        advance(seconds);
}

void VirtualClock::advance(double seconds)
{
    if (!(seconds > 0))
        return;
    std::lock_guard guard(m_lock);
    m_now = addSeconds(m_now, seconds);
}

} // namespace brevito
