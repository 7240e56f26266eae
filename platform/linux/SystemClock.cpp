#include "platform/linux/SystemClock.h"

#include <thread>

namespace brevito {

TimePoint SystemClock::now() const { return std::chrono::system_clock::now(); }

void SystemClock::sleep(double seconds)
{
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace brevito
