// Whole blocks, cut where the caller asks; the wrapped samples of a block are counted as its
// frames are handed out, from the marks the mixer left.
#include "frame_stream.h"

#include "block_voices.h"

#include <algorithm>

namespace chimora {

FrameStream::FrameStream(Engine& engine) : engine_(engine) {}

void FrameStream::mixFrames(std::int16_t* out, int frames) {
    while (frames > 0) {
        if (next_ == BLOCK_FRAMES) {
            engine_.mixBlock(block_, BLOCK_BYTES);
            counted_ = engine_.options.countWrappedSamples;
            next_ = 0;
        }
        const int piece = std::min(frames, BLOCK_FRAMES - next_);
        std::copy(block_ + 2 * next_, block_ + 2 * (next_ + piece), out);
        if (counted_) {
            wrappedSamples_ += static_cast<std::uint64_t>(
                engine_.blockVoices->wrapped.count(2 * next_, 2 * (next_ + piece)));
        }
        next_ += piece;
        out += 2 * piece;
        frames -= piece;
    }
}

} // namespace chimora
