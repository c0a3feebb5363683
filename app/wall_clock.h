// The local time to the nanosecond, with the steady clock read at the same moment, so that a
// second of local time can be turned into the steady time at which it begins. The Linux clock
// reads it to decide each signal ahead of its second.
#pragma once

#include "local_time_source.h"

#include <chrono>
#include <cstdint>

namespace chimora {

struct WallReading {
    // Seconds of local time, counted on from a fixed day: modulo 86400 the second of the day.
    std::int64_t localSecond = 0;
    std::chrono::nanoseconds intoSecond{}; // 0 up to one second
    std::chrono::steady_clock::time_point steady;

    // The steady time at which local second `second` begins, as this reading sees it.
    std::chrono::steady_clock::time_point steadyAt(std::int64_t second) const {
        return steady + std::chrono::seconds(second - localSecond) - intoSecond;
    }
};

// Hour, minute and second of a local second count.
LocalTime localTimeOf(std::int64_t localSecond);

// Each platform has one (the system clock, or the clock started at a chosen time); tests use a
// virtual clock. Window thread only.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual WallReading read() = 0;
};

// A wall clock that starts at a chosen time of day and runs on with `base`: it keeps the base
// clock's fraction of the second, so its seconds begin exactly when the base clock's do.
class ShiftedWallClock final : public WallClock {
public:
    ShiftedWallClock(LocalTime start, WallClock& base);
    WallReading read() override;

private:
    WallClock& base_;
    std::int64_t shift_;
};

} // namespace chimora
