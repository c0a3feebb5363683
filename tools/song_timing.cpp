// Each channel's sequencer on its own (channels share nothing in sequencing), one step at a
// time, each step counted as the voice generator counts it (step_frames.h).
#include "song_timing.h"

#include "step_frames.h"

#include <algorithm>

namespace chimora {

namespace {

struct ChannelRun {
    std::uint64_t frames = 0; // when the channel stopped or finished its passes
    bool finished = false;    // within the limit
    bool looped = false;      // went back to its loop point at least once
};

ChannelRun runChannel(Engine& engine, int channel, int passes, std::uint64_t limitFrames) {
    ChannelState& state = engine.channels[channel];
    ChannelRun run;
    const std::int32_t passesBefore = state.loopPasses;
    while (state.active != 0) {
        if (passes > 0 && state.loopPasses - passesBefore >= passes) break;
        const double length = state.stepSamples;
        if (!countsExactly(length)) return run;
        run.frames += static_cast<std::uint64_t>(framesLasting(length));
        if (run.frames > limitFrames) return run;
        engine.stepEvents(channel);
        run.looped = run.looped || state.loopPasses != passesBefore;
    }
    run.finished = true;
    return run;
}

} // namespace

std::optional<std::uint64_t> framesUntilPlayedThrough(Engine& engine, int passes,
                                                      std::uint64_t limitFrames) {
    std::uint64_t end = 0;
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        const ChannelRun run = runChannel(engine, channel, passes, limitFrames);
        if (!run.finished) return std::nullopt;
        end = std::max(end, run.frames);
    }
    return end;
}

bool songLoops(Engine& engine, std::uint64_t limitFrames) {
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        if (runChannel(engine, channel, 1, limitFrames).looped) return true;
    }
    return false;
}

} // namespace chimora
