#include "tests/support/ScriptedSource.h"

namespace brevito {

QCoro::Task<std::optional<TrackPresence>> ScriptedSource::fetch()
{
    m_readTimes.append(m_clock.now());
    if (const auto action = m_actions.take(reads()))
        action();
    const Answer answer = m_queued.isEmpty() ? m_standing : m_queued.takeFirst();
    if (const auto *error = std::get_if<PresenceSourceError>(&answer))
        throw *error;
    if (std::holds_alternative<Cancelled>(answer))
        throw Cancelled();
    co_return std::get<std::optional<TrackPresence>>(answer);
}

} // namespace brevito
