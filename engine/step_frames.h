// How a step (or a gate) of a running channel is counted down: one frame at a time, so a step
// of L samples lasts floor(L) frames, at least one, and the next step begins in the frame
// after. Shared by the mixer's counting and by whatever times a song without rendering it.
#pragma once

#include <cstdint>

namespace chimora {

// 2^52: below it, subtracting whole frames from a count stays exact.
constexpr double EXACT_COUNT_LIMIT = 4503599627370496.0;

// Whether a count of `samples` still counts down exactly one frame at a time (false for NaN).
constexpr bool countsExactly(double samples) { return samples < EXACT_COUNT_LIMIT; }

// The frames a count of `samples` lasts: floor(samples), at least one. Only where
// countsExactly holds.
constexpr std::int64_t framesLasting(double samples) {
    return samples < 2 ? 1 : static_cast<std::int64_t>(samples);
}

} // namespace chimora
