// Engine changes that must start at a set time, handed from the window thread to the render
// thread, which carries each out once, in the order they were handed over, at the frame that
// plays at its time (or at once when that has passed).
//
// Threads: push and takeStarted on the window thread; takeDue, noteStarted and closeAndTakeAll
// on the render thread; open before the render thread starts.
#pragma once

#include "change_start.h"
#include "engine.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace chimora {

struct TimedChange {
    std::chrono::steady_clock::time_point target;
    std::function<void(Engine&)> change; // run under the engine lock; may be empty
    std::uint64_t notice = 0;            // not 0: reported through takeStarted once started
};

struct StartedNotice {
    std::uint64_t notice = 0;
    std::chrono::nanoseconds late{}; // 0 when the change started at its time
};

class TimedChanges {
public:
    // Takes changes from now on (the render thread is about to start).
    void open();
    // Queues the change behind the others. False, leaving the change to the caller, when the
    // queue is closed: no render thread will carry it out.
    bool push(TimedChange& change);
    // The oldest change if it starts within the block whose first frame plays at `blockPlays`
    // (`blockFrames` long), with where; when that time is unknown, the oldest at frame 0.
    std::optional<std::pair<TimedChange, ChangeStart>>
    takeDue(std::optional<std::chrono::steady_clock::time_point> blockPlays, int blockFrames);
    // Stops taking changes and gives back those left, oldest first.
    std::deque<TimedChange> closeAndTakeAll();
    // Records that a change with a notice has started.
    void noteStarted(std::uint64_t notice, std::chrono::nanoseconds late);
    // The notices recorded since the last call, in the order the changes started.
    std::vector<StartedNotice> takeStarted();
    // Cheap enough for every block: whether any change waits.
    bool anyQueued() const { return queuedCount_.load(std::memory_order_acquire) != 0; }

private:
    mutable std::mutex mutex_;
    std::deque<TimedChange> queue_;
    std::vector<StartedNotice> started_;
    std::atomic<std::size_t> queuedCount_{0};
    bool open_ = false;
};

} // namespace chimora
