// Mixes the render thread's blocks so that timed changes start at their exact frame: a block
// with a change due inside it is filled in parts, up to the change's frame, then the change is
// carried out, then the rest. The engine itself only ever mixes whole blocks, and a change
// starts a new one: within a block each noise channel steps the shared noise register for all
// of its frames before the next channel does, so a tune mixed in blocks cut at other places
// would sound different. From a change on, the device's blocks are cut from the engine's, which
// keep the tune's own grid; until the first change the two grids are one and nothing is cut.
//
// Threads: mixBlock and startAllLeft on the render thread; the queue as timed_changes.h says.
#pragma once

#include "frame_stream.h"
#include "locked_engine.h"
#include "timed_changes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace chimora {

class TimedBlockMixer {
public:
    // The engine must outlive this object.
    explicit TimedBlockMixer(LockedEngine& engine);

    TimedChanges& changes() { return changes_; }

    // True when a change waits, so that the render loop asks the device for the block's time.
    bool changesWaiting() const { return changes_.anyQueued(); }
    // Mixes one whole block with no change due, under the engine lock.
    void mixBlock(std::int16_t* block);
    // Mixes one whole block (BLOCK_FRAMES frames) whose first frame plays at `blockPlays`,
    // starting every change due within it at its frame, under the engine lock throughout.
    void mixBlock(std::int16_t* block,
                  std::optional<std::chrono::steady_clock::time_point> blockPlays);
    // Once the render thread has left its loop: closes the queue and carries out every change
    // left at once, so that none is lost.
    void startAllLeft();

private:
    void mixFrames(Engine& engine, std::int16_t* block, int fromFrame, int toFrame);
    FrameStream& stream(Engine& engine);
    void start(Engine& engine, TimedChange& change, std::chrono::nanoseconds late);

    LockedEngine& engine_;
    TimedChanges changes_;
    // The engine's whole blocks, cut to the device's; made on the render thread's first block.
    std::unique_ptr<FrameStream> stream_;
};

} // namespace chimora
