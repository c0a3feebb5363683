// The wall clock on Linux: CLOCK_REALTIME in local time, read right after the steady clock
// (CLOCK_MONOTONIC), so the two belong to the same moment within a microsecond.
#include "system_services.h"

#include <time.h>

namespace chimora {

WallReading SystemWallClock::read() {
    WallReading reading;
    reading.steady = std::chrono::steady_clock::now();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm fields{};
    ::localtime_r(&now.tv_sec, &fields);
    // Seconds east of UTC: a change of daylight saving time shifts the count by an hour.
    reading.localSecond = static_cast<std::int64_t>(now.tv_sec) + fields.tm_gmtoff;
    reading.intoSecond = std::chrono::nanoseconds(now.tv_nsec);
    return reading;
}

} // namespace chimora
