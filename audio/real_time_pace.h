// Keeps the render loop from running ahead of real time when a device hands blocks back faster
// than it plays them (ALSA's "null" PCM, a broken driver), and paces the loop while there is
// no device at all. It only computes times; the loop does the waiting.
//
// The loop may be at most LEAD_BLOCKS blocks ahead of real time: as many as one playing and one
// queued. A device wait that really waited shows that the device keeps time, so the count
// starts again from then: a sound card whose clock runs a little fast, or a sound server that
// takes its data in chunks of another size than the blocks, is never held back.
// Render thread only.
#pragma once

#include <chrono>

namespace chimora {

class RealTimePace {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int LEAD_BLOCKS = 2;
    // A wait this long waited for the device; asking a device that does not wait takes
    // microseconds.
    static constexpr std::chrono::microseconds REAL_WAIT{250};

    explicit RealTimePace(Clock::duration blockTime) : blockTime_(blockTime) {}

    // Nothing mixed yet: the next LEAD_BLOCKS blocks may be mixed at once.
    void restart(Clock::time_point now);
    // A device wait from `waitStarted` to `now`; one that waited at all (not just asked and
    // returned) restarts.
    void deviceWaited(Clock::time_point waitStarted, Clock::time_point now);
    // The earliest time the next block may be mixed.
    Clock::time_point nextMixAt() const;
    // One more block mixed.
    void blockMixed() { ++mixedBlocks_; }

private:
    const Clock::duration blockTime_;
    Clock::time_point start_{};
    long long mixedBlocks_ = 0;
};

} // namespace chimora
