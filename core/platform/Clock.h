#pragma once

#include "core/platform/TimePoint.h"

#include <QCoro/QCoroTask>
#include <stop_token>

namespace brevito {

// Every "now" and every wait of the program goes through this port, so tests
// can run hours of waiting on a virtual clock.
class Clock {
public:
    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    // Blocks the calling thread for the given number of seconds.
    virtual void sleep(double seconds) = 0;
    // Resumes the awaiting coroutine, on its own thread's event loop, once the
    // seconds have passed, or at once when a stop is requested.
    virtual QCoro::Task<> sleepAsync(double seconds, std::stop_token stop) = 0;
};

} // namespace brevito
