/*
 * Implements the queued test device: play() appends a block together with a snapshot of its
 * content, the test side's playBlock() pops the oldest entry and checks that the buffer still
 * matches, and waitUntilFree() blocks the render thread until its block leaves the queue, a stop
 * or failure arrives, or the limit passes. One mutex guards all state, and the single condition
 * variable `changed` wakes every waiter after a change, so each wait re-tests its own predicate.
 */
#include "test_wave_device.h"

#include "engine.h"

namespace chimora::testing {

bool TestWaveDevice::open(const PcmFormat& openFormat, const PcmBlocks& openBlocks) {
    std::lock_guard<std::mutex> lock(mutex);
    recordCall("open");
    ++opens;
    // Each open clears an earlier stop and failure, so a reopen after failWhilePlaying() gives
    // waits that can end normally again, even when the open itself then fails.
    stopRequested = false;
    failed = false;
    if (opensFail) {
        problem = "the test device refuses to open";
        return false;
    }
    problem.clear();
    deviceOpen = true;
    // nextFramePlays() counts plays from here: with 10 plays before this open, the next play is
    // number 0 and starts exactly at the reported first time.
    playsAtOpen = plays;
    format = openFormat;
    blocks = openBlocks;
    return true;
}

void TestWaveDevice::play(int blockIndex) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        recordCall("play " + std::to_string(blockIndex));
        ++plays;
        // Plays on a closed or failed device still count toward waitForPlays() but are never
        // queued, so playBlock() cannot see them.
        if (!deviceOpen || failed) return;
        if (isQueued(blockIndex)) ++faults; // played twice without coming back
        queue.push_back({blockIndex, contentOf(blockIndex)});
    }
    changed.notify_all();
}

BlockWait TestWaveDevice::waitUntilFree(int blockIndex, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex);
    // While hangWaits() is set the call stalls here, before it looks at stop or at its limit.
    changed.wait(lock, [this] { return !waitsHang; });
    const auto waitEnds = [&] { return stopRequested || failed || !isQueued(blockIndex); };
    // Tells waitForBlockedWait() that the render thread is now waiting for a block still queued;
    // the notify wakes that test thread.
    waitBlocked = !waitEnds();
    changed.notify_all();
    // A device that is not open never hands anything back.
    const bool ended = deviceOpen ? changed.wait_for(lock, limit, waitEnds)
                                  : changed.wait_for(lock, limit, [&] { return stopRequested; });
    waitBlocked = false;
    // Stop wins over failure, and failure over a freed block: a wait that sees both a stop and a
    // failure reports stopped.
    if (stopRequested) return BlockWait::stopped;
    if (failed) return BlockWait::failed;
    return ended ? BlockWait::free : BlockWait::timedOut;
}

std::optional<std::chrono::steady_clock::time_point> TestWaveDevice::nextFramePlays() {
    std::lock_guard<std::mutex> lock(mutex);
    if (!firstBlockPlays) return std::nullopt;
    // Integer division truncates the block time to whole nanoseconds, so predicted start times
    // drift by under a nanosecond per block.
    const auto blockTime = std::chrono::nanoseconds(1'000'000'000LL * BLOCK_FRAMES / SAMPLE_RATE);
    return *firstBlockPlays + (plays - playsAtOpen) * blockTime;
}

void TestWaveDevice::reportPlayTimes(std::chrono::steady_clock::time_point firstPlays) {
    std::lock_guard<std::mutex> lock(mutex);
    firstBlockPlays = firstPlays;
}

void TestWaveDevice::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        recordCall("stop");
        stopRequested = true;
    }
    changed.notify_all();
}

void TestWaveDevice::close() {
    std::lock_guard<std::mutex> lock(mutex);
    recordCall("close");
    // Queued blocks are dropped on close, so playBlock() never hands back a block from an earlier
    // open.
    queue.clear();
    deviceOpen = false;
}

std::string TestWaveDevice::errorText() const {
    std::lock_guard<std::mutex> lock(mutex);
    return problem;
}

bool TestWaveDevice::playBlock(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, timeout, [this] { return !queue.empty(); })) return false;
    Queued& oldest = queue.front();
    // The block must be exactly what was played: the render thread may not touch it until
    // the device hands it back.
    Block content = contentOf(oldest.blockIndex);
    // The snapshot taken in play() is compared with the buffer as it is now, catching a render
    // thread that rewrote a block the device still held.
    if (content != oldest.contentWhenPlayed) ++faults;
    played.push_back(std::move(content));
    queue.pop_front();
    waitBlocked = false; // the loop waits for the oldest block, which this hands back
    lock.unlock();
    changed.notify_all();
    return true;
}

bool TestWaveDevice::waitForPlays(int count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return plays >= count; });
}

bool TestWaveDevice::waitForBlockedWait(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return waitBlocked; });
}

std::vector<Block> TestWaveDevice::playedBlocks() const {
    std::lock_guard<std::mutex> lock(mutex);
    return played;
}

std::vector<std::string> TestWaveDevice::calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    return callLog;
}

int TestWaveDevice::playCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return plays;
}

int TestWaveDevice::protocolFaults() const {
    std::lock_guard<std::mutex> lock(mutex);
    return faults;
}

bool TestWaveDevice::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex);
    return deviceOpen;
}

PcmFormat TestWaveDevice::openedFormat() const {
    std::lock_guard<std::mutex> lock(mutex);
    return format;
}

void TestWaveDevice::failOpens(bool fail) {
    std::lock_guard<std::mutex> lock(mutex);
    opensFail = fail;
}

void TestWaveDevice::failWhilePlaying() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        failed = true;
        // A failure ends any wait, so a blocked wait is no longer reported.
        waitBlocked = false;
        problem = "the test device was unplugged";
    }
    changed.notify_all();
}

void TestWaveDevice::hangWaits(bool hang) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        waitsHang = hang;
    }
    changed.notify_all();
}

int TestWaveDevice::openCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return opens;
}

Block TestWaveDevice::contentOf(int blockIndex) const {
    const std::int16_t* data = blocks.data[blockIndex];
    // The buffers from the last successful open hold two bytes per sample, hence lengthBytes / 2
    // samples.
    return Block(data, data + blocks.lengthBytes / 2);
}

bool TestWaveDevice::isQueued(int blockIndex) const {
    for (const Queued& queued : queue) {
        if (queued.blockIndex == blockIndex) return true;
    }
    return false;
}

// Called only with the mutex already held.
void TestWaveDevice::recordCall(std::string call) { callLog.push_back(std::move(call)); }

} // namespace chimora::testing
