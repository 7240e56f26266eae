#pragma once

#include "core/platform/TimePoint.h"

namespace brevito {

// Every "now" and every wait of the program goes through this port, so tests
// can run hours of waiting on a virtual clock.
class Clock {
public:
    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    // Blocks the calling thread for the given number of seconds.
    virtual void sleep(double seconds) = 0;
};

} // namespace brevito
