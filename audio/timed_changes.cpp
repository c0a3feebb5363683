/*
 * One mutex guards both the queue of timed changes and the list of started notices. The queue's
 * length is mirrored in an atomic, so the render loop can check for waiting changes without
 * locking. The queue accepts changes only between open and closeAndTakeAll.
 */
#include "timed_changes.h"

namespace chimora {

void TimedChanges::open() {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
}

bool TimedChanges::push(TimedChange& change) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Before open or after close, the change is not moved from, so the caller still holds it
    // intact.
    if (!open_) return false;
    queue_.push_back(std::move(change));
    queuedCount_.store(queue_.size(), std::memory_order_release);
    return true;
}

std::optional<std::pair<TimedChange, ChangeStart>>
TimedChanges::takeDue(std::optional<std::chrono::steady_clock::time_point> blockPlays,
                      int blockFrames) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    ChangeStart start;
    if (blockPlays) {
        const auto due =
            changeStartInBlock(queue_.front().target, *blockPlays, blockFrames, SAMPLE_RATE);
        // Only the oldest change is tested, so a later change waits behind it even when its own
        // time is earlier; this keeps the hand-over order.
        if (!due) return std::nullopt;
        start = *due;
    } else {
        const auto now = std::chrono::steady_clock::now();
        if (now > queue_.front().target) start.late = now - queue_.front().target;
    }
    std::pair<TimedChange, ChangeStart> taken{std::move(queue_.front()), start};
    queue_.pop_front();
    queuedCount_.store(queue_.size(), std::memory_order_release);
    return taken;
}

std::deque<TimedChange> TimedChanges::closeAndTakeAll() {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    std::deque<TimedChange> left;
    left.swap(queue_);
    queuedCount_.store(0, std::memory_order_release);
    return left;
}

void TimedChanges::noteStarted(std::uint64_t notice, std::chrono::nanoseconds late) {
    const std::lock_guard<std::mutex> lock(mutex_);
    started_.push_back({notice, late});
}

std::vector<StartedNotice> TimedChanges::takeStarted() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<StartedNotice> taken;
    taken.swap(started_);
    return taken;
}

} // namespace chimora
