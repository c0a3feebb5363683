/*
 * Maps a count of local seconds to a time of day, and shifts a base wall clock so that its local
 * second starts at a chosen time of day.
 */
#include "wall_clock.h"

namespace chimora {
namespace {

constexpr std::int64_t SECONDS_PER_DAY = 86400;

std::int64_t secondOfDay(const LocalTime& time) {
    return (time.hour * 60LL + time.minute) * 60 + time.second;
}

} // namespace

LocalTime localTimeOf(std::int64_t localSecond) {
    // The double modulo keeps negative counts in range: -1 gives 86399, which is 23:59:59.
    const std::int64_t second = (localSecond % SECONDS_PER_DAY + SECONDS_PER_DAY) % SECONDS_PER_DAY;
    return {static_cast<std::uint16_t>(second / 3600), static_cast<std::uint16_t>(second / 60 % 60),
            static_cast<std::uint16_t>(second % 60)};
}

ShiftedWallClock::ShiftedWallClock(LocalTime start, WallClock& base)
    : base_(base), shift_(secondOfDay(start) - base.read().localSecond) {}

WallReading ShiftedWallClock::read() {
    WallReading reading = base_.read();
    reading.localSecond += shift_;
    return reading;
}

} // namespace chimora
