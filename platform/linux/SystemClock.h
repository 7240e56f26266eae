#pragma once

#include "core/platform/Clock.h"

namespace brevito {

class SystemClock : public Clock {
public:
    TimePoint now() const override;
    void sleep(double seconds) override;
};

} // namespace brevito
