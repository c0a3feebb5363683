#include "real_time_pace.h"

namespace chimora {

void RealTimePace::restart(Clock::time_point now) {
    start_ = now;
    mixedBlocks_ = 0;
}

void RealTimePace::deviceWaited(Clock::time_point waitStarted, Clock::time_point now) {
    if (now - waitStarted >= REAL_WAIT) restart(now);
}

// Block n covers [n, n + 1) block-times from the start; mixing it LEAD_BLOCKS block-times before
// it is due keeps the loop exactly the allowed lead ahead.
RealTimePace::Clock::time_point RealTimePace::nextMixAt() const {
    return start_ + blockTime_ * (mixedBlocks_ + 1 - LEAD_BLOCKS);
}

} // namespace chimora
