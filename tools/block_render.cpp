// The block loop, as the render thread would run it, but as fast as the sink takes blocks.
#include "block_render.h"

#include "frame_stream.h"
#include "interrupt_signal.h"

#include <algorithm>
#include <cmath>

namespace chimora {

// One second, for example, is 44100 / 1500 = 29.4 blocks, which rounds up to 30.
double blocksCovering(double seconds) { return std::ceil(seconds * SAMPLE_RATE / BLOCK_FRAMES); }

double framesCovering(double seconds) {
    const double frames = seconds * SAMPLE_RATE;
    const double nearest = std::nearbyint(frames);
    // The tolerance grows with the frame count, so a product near zero passes only when it is
    // exactly zero.
    if (std::fabs(frames - nearest) <= nearest * 1e-12) return nearest;
    return std::ceil(frames);
}

RenderResult renderBlocks(Engine& engine, BlockSink& sink, std::uint64_t maxBlocks,
                          bool untilSilent) {
    return renderFrames(engine, sink, maxBlocks * BLOCK_FRAMES, untilSilent);
}

RenderResult renderFrames(Engine& engine, BlockSink& sink, std::uint64_t maxFrames,
                          bool untilSilent) {
    RenderResult result;
    FrameStream stream(engine);
    std::int16_t block[BLOCK_SAMPLES];
    bool playing = true;
    while (result.framesWritten < maxFrames && playing) {
        if (interruptSignal() != 0) {
            result.interrupted = true;
            return result;
        }
        // Every block is full except perhaps the last: a maxFrames of 4000 gives blocks of 1500,
        // 1500 and 1000.
        const int frames = static_cast<int>(
            std::min<std::uint64_t>(BLOCK_FRAMES, maxFrames - result.framesWritten));
        stream.mixFrames(block, frames);
        result.wrappedSamples = stream.wrappedSamples();
        // This is checked after mixing and before writing, so the block in which the last channel
        // stops is still written and counted before the loop ends.
        playing = !untilSilent || engine.countActiveChannels() != 0;
        if (!sink.writeBlock(block, frames)) {
            // A write cut short by the signal is no failure of the output.
            result.interrupted = interruptSignal() != 0;
            result.sinkFailed = !result.interrupted;
            return result;
        }
        ++result.blocksWritten;
        result.framesWritten += static_cast<std::uint64_t>(frames);
    }
    // Set only when the frames ran out while a channel was still active.
    result.stoppedAtLimit = untilSilent && playing;
    // Reached only after every block was written; a failed finish keeps the counts.
    if (!sink.finish()) result.sinkFailed = true;
    return result;
}

} // namespace chimora
