// The frame arithmetic of a change that must start at a set time: which frame of a block will
// be played at that time, given when the block's first frame plays.
#pragma once

#include <chrono>
#include <optional>

namespace chimora {

struct ChangeStart {
    int frame = 0;                   // 0..blockFrames-1: the change starts before this frame
    std::chrono::nanoseconds late{}; // how long after its time the change starts (0 when on time)
};

// Where a change due at `target` starts in a block of `blockFrames` frames whose first frame
// plays at `blockPlays`, at `frameRate` frames per second: the nearest frame, or frame 0 and
// how late when the time has passed already. Nothing when the change falls at or after the
// block's end (it belongs to a later block).
std::optional<ChangeStart> changeStartInBlock(std::chrono::steady_clock::time_point target,
                                              std::chrono::steady_clock::time_point blockPlays,
                                              int blockFrames, int frameRate);

} // namespace chimora
