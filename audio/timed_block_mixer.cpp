#include "timed_block_mixer.h"

#include <algorithm>

namespace chimora {

TimedBlockMixer::TimedBlockMixer(LockedEngine& engine)
    : engine_(engine), partScratch_(new std::int16_t[BLOCK_SAMPLES]()) {}

void TimedBlockMixer::mixBlock(std::int16_t* block,
                               std::optional<std::chrono::steady_clock::time_point> blockPlays) {
    engine_.apply([&](Engine& engine) {
        int mixedFrames = 0;
        while (auto due = changes_.takeDue(blockPlays, BLOCK_FRAMES)) {
            // A change never starts before one taken earlier, so their order holds.
            const int startFrame = std::max(due->second.frame, mixedFrames);
            mixFrames(engine, block, mixedFrames, startFrame);
            mixedFrames = startFrame;
            start(engine, due->first, due->second.late);
        }
        mixFrames(engine, block, mixedFrames, BLOCK_FRAMES);
    });
}

void TimedBlockMixer::startAllLeft() {
    std::deque<TimedChange> left = changes_.closeAndTakeAll();
    if (left.empty()) return;
    engine_.apply([&](Engine& engine) {
        const auto now = std::chrono::steady_clock::now();
        for (TimedChange& change : left) {
            start(engine, change,
                  std::max(
                      std::chrono::nanoseconds::zero(),
                      std::chrono::duration_cast<std::chrono::nanoseconds>(now - change.target)));
        }
    });
}

// The engine's mixer takes a frame count: a part is mixed on its own into the scratch block and
// copied into place, which gives the samples the whole block would have had.
void TimedBlockMixer::mixFrames(Engine& engine, std::int16_t* block, int fromFrame, int toFrame) {
    if (fromFrame == 0 && toFrame == BLOCK_FRAMES) {
        engine.mixBlock(block, BLOCK_BYTES);
        return;
    }
    if (toFrame <= fromFrame) return;
    engine.mixBlock(partScratch_.get(), (toFrame - fromFrame) * 4);
    std::copy(partScratch_.get(), partScratch_.get() + (toFrame - fromFrame) * 2,
              block + fromFrame * 2);
}

void TimedBlockMixer::start(Engine& engine, TimedChange& change, std::chrono::nanoseconds late) {
    if (change.change) change.change(engine);
    if (change.notice != 0) changes_.noteStarted(change.notice, late);
}

} // namespace chimora
