// The engine's sound as the clock plays it, handed out any number of frames at a time.
//
// The clock's render thread mixes whole blocks of 1500 frames, and within a block every noise
// channel steps the shared noise register for all of its frames before the next channel does.
// A block mixed shorter (mixBlock with fewer bytes) interleaves those steps differently, so on
// a song with two noise channels its frames differ from the same frames of the whole block.
// This stream mixes whole blocks only and cuts them where the caller asks: any split of a
// stretch of frames (one frame at a time, 1499, a short last piece) gives the very samples of
// whole blocks, and after every whole block the channel records are those of whole blocks.
//
// What is changed in the engine between two calls (a channel started, a new gain) takes effect
// from the next whole block; the frames of a block already mixed are kept as they were, unless
// the caller forgets them (forgetFramesInHand) to let a change sound at once. While
// a stream is in use, nothing else mixes its engine. Threads: like the engine itself, one
// thread at a time.
#pragma once

#include "engine.h"

#include <cstdint>

namespace chimora {

class FrameStream {
public:
    explicit FrameStream(Engine& engine);

    // Writes the next `frames` frames (0 or more), interleaved left then right, to `out`,
    // mixing a new block each time the one in hand is used up.
    void mixFrames(std::int16_t* out, int frames);

    // Frames of the last block mixed that are not handed out yet (0..1499): the channel
    // records are that many frames ahead of the frames handed out.
    int framesInHand() const { return BLOCK_FRAMES - next_; }

    // Drops the frames in hand, so that the next call mixes a new whole block from the engine
    // as it is then: a change made now starts with the next frame handed out, and its tune is
    // mixed in whole blocks from its first frame.
    void forgetFramesInHand() { next_ = BLOCK_FRAMES; }

    // The samples that wrapped around among the frames handed out while the engine's
    // options.countWrappedSamples was set (Engine::wrappedSamples counts whole blocks).
    std::uint64_t wrappedSamples() const { return wrappedSamples_; }

private:
    Engine& engine_;
    std::int16_t block_[BLOCK_SAMPLES];
    int next_ = BLOCK_FRAMES; // the first frame of block_ not handed out
    bool counted_ = false;    // block_ was mixed counting its wrapped samples
    std::uint64_t wrappedSamples_ = 0;
};

} // namespace chimora
