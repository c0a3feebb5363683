/*
 * Fills each render block under one engine lock, splitting it at the frames where queued changes
 * fall due, so each change takes effect between the frames before and after it. Whole blocks with
 * nothing in hand go straight to the engine, and partial ranges go through a FrameStream made on
 * first use. Changes left when the loop ends are all run at once.
 */
#include "timed_block_mixer.h"

#include <algorithm>

namespace chimora {

TimedBlockMixer::TimedBlockMixer(LockedEngine& engine) : engine_(engine) {}

void TimedBlockMixer::mixBlock(std::int16_t* block) {
    engine_.apply([&](Engine& engine) { mixFrames(engine, block, 0, BLOCK_FRAMES); });
}

void TimedBlockMixer::mixBlock(std::int16_t* block,
                               std::optional<std::chrono::steady_clock::time_point> blockPlays) {
    engine_.apply([&](Engine& engine) {
        int mixedFrames = 0;
        // Changes are taken one at a time while the lock is held throughout. For example, a change
        // at frame 300 means frames 0 to 299 are mixed, the change runs, and then frames 300
        // onward are mixed.
        while (auto due = changes_.takeDue(blockPlays, BLOCK_FRAMES)) {
            // A change never starts before one taken earlier, so their order holds.
            const int startFrame = std::max(due->second.frame, mixedFrames);
            mixFrames(engine, block, mixedFrames, startFrame);
            mixedFrames = startFrame;
            stream(engine).forgetFramesInHand();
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
            // Lateness is clamped at zero, so a change whose target is still ahead when the loop
            // ends is reported as on time.
            start(engine, change,
                  std::max(
                      std::chrono::nanoseconds::zero(),
                      std::chrono::duration_cast<std::chrono::nanoseconds>(now - change.target)));
        }
    });
}

// While the device's blocks and the engine's are one grid, a whole block is mixed straight in.
void TimedBlockMixer::mixFrames(Engine& engine, std::int16_t* block, int fromFrame, int toFrame) {
    if (toFrame <= fromFrame) return;
    FrameStream& frames = stream(engine);
    if (fromFrame == 0 && toFrame == BLOCK_FRAMES && frames.framesInHand() == 0) {
        engine.mixBlock(block, BLOCK_BYTES);
        return;
    }
    frames.mixFrames(block + fromFrame * 2, toFrame - fromFrame);
}

FrameStream& TimedBlockMixer::stream(Engine& engine) {
    if (!stream_) stream_ = std::make_unique<FrameStream>(engine);
    return *stream_;
}

void TimedBlockMixer::start(Engine& engine, TimedChange& change, std::chrono::nanoseconds late) {
    // A change with an empty function can still carry a notice, and that notice is reported all
    // the same.
    if (change.change) change.change(engine);
    if (change.notice != 0) changes_.noteStarted(change.notice, late);
}

} // namespace chimora
