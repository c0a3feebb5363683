// The peak of a run of samples: the largest magnitude, 0..32768.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chimora {

inline int samplePeak(const std::int16_t* samples, int count) {
    int highest = 0;
    int lowest = 0;
    int i = 0;
#if defined(__SSE2__)
    // Eight samples at a time: the highest and lowest of each lane, then of the lanes.
    __m128i high = _mm_setzero_si128();
    __m128i low = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
        high = _mm_max_epi16(high, eight);
        low = _mm_min_epi16(low, eight);
    }
    alignas(16) std::int16_t highs[8];
    alignas(16) std::int16_t lows[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), high);
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), low);
    highest = *std::max_element(highs, highs + 8);
    lowest = *std::min_element(lows, lows + 8);
#endif
    for (; i < count; ++i) {
        highest = std::max(highest, static_cast<int>(samples[i]));
        lowest = std::min(lowest, static_cast<int>(samples[i]));
    }
    return std::max(highest, -lowest);
}

} // namespace chimora
