#pragma once

namespace brevito {

class Clock;
class DefaultsDomain;
class LogBackend;

// One adapter of each port, built once by main (or a test) and handed down.
struct Platform {
    Clock &clock;
    DefaultsDomain &defaults;
    LogBackend &log;
};

} // namespace brevito
