// Which samples of a mixed block wrapped around, one bit each: bit (sample % 16) of word
// sample / 16. The mixer marks them while it sums and scales the block (when counting is asked
// for), so that counting costs a comparison per eight samples. Internal to the engine; render
// thread only.
#pragma once

#include "engine.h"

#include <cstdint>

namespace chimora {

constexpr int WRAP_WORDS = (BLOCK_SAMPLES + 15) / 16;

struct WrapBits {
    std::uint16_t words[WRAP_WORDS];

    void clear();
    void mark(int sample) { words[sample / 16] |= static_cast<std::uint16_t>(1u << (sample % 16)); }
    // Marks, of the samples from `start` (a multiple of 8) on, those whose bit is set in `mask`
    // (bit 0 for `start`).
    void markEight(int start, unsigned mask) {
        words[start / 16] |= static_cast<std::uint16_t>((mask & 0xFFu) << (start % 16));
    }
    // The wrapped samples among [from, to).
    int count(int from, int to) const;
};

// Whether trunc(value) lies outside -32768..32767, so that keeping its low 16 bits changes it.
inline bool truncationWraps(double value) { return value <= -32769.0 || value >= 32768.0; }

} // namespace chimora
