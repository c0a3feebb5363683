// Counting the marked samples of a block.
#include "wrap_counting.h"

#include <algorithm>
#include <bit>

namespace chimora {

void WrapBits::clear() { std::fill(words, words + WRAP_WORDS, std::uint16_t{0}); }

int WrapBits::count(int from, int to) const {
    int wrapped = 0;
    for (int word = from / 16; word * 16 < to; ++word) {
        unsigned bits = words[word];
        if (bits == 0) continue; // most words, and no call to count nothing
        const int first = word * 16;
        if (from > first) bits &= ~0u << (from - first);
        if (to < first + 16) bits &= (1u << (to - first)) - 1u;
        wrapped += std::popcount(bits);
    }
    return wrapped;
}

} // namespace chimora
