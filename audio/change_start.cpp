/*
 * Places a timed change in a block by rounding its distance from the block's first frame to the
 * nearest frame; a target already past goes to frame 0 with its lateness.
 */
#include "change_start.h"

#include <cstdint>

namespace chimora {

std::optional<ChangeStart> changeStartInBlock(std::chrono::steady_clock::time_point target,
                                              std::chrono::steady_clock::time_point blockPlays,
                                              int blockFrames, int frameRate) {
    const auto ahead = std::chrono::duration_cast<std::chrono::nanoseconds>(target - blockPlays);
    if (ahead.count() < 0) return ChangeStart{0, -ahead};
    // Far ahead is no block's business, and the product below stays within 64 bits.
    if (ahead > std::chrono::hours(1)) return std::nullopt;
    constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;
    // Rounds half up: 1 ms ahead at 48000 frames per second gives (1,000,000 × 48000 +
    // 500,000,000) / 10^9 = 48.
    const std::int64_t frame = (ahead.count() * frameRate + NS_PER_SECOND / 2) / NS_PER_SECOND;
    if (frame >= blockFrames) return std::nullopt;
    return ChangeStart{static_cast<int>(frame), {}};
}

} // namespace chimora
