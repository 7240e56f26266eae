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

bool VirtualClock::waitUntil(const std::shared_ptr<Completion> &work, TimePoint deadline)
{
    {
        std::lock_guard guard(m_lock);
        m_waiting.append(work);
    }
    work->waitUntil([&](const std::optional<TimePoint> &done) { return done || now() >= deadline; });
    {
        std::lock_guard guard(m_lock);
        m_waiting.removeOne(work);
    }
    const auto done = work->completedAt();
    return done && *done < deadline;
}

int VirtualClock::waitingCount() const
{
    std::lock_guard guard(m_lock);
    return int(m_waiting.size());
}

void VirtualClock::advance(double seconds)
{
    if (!(seconds > 0))
        return;
    QList<std::shared_ptr<Completion>> waiting;
    {
        std::lock_guard guard(m_lock);
        m_now = addSeconds(m_now, seconds);
        waiting = m_waiting;
    }
    for (const auto &work : waiting)
        work->wake();
}

} // namespace brevito
