// The render thread's streaming loop and the bringing up and down of the device around it.
#include "audio_output.h"

#include "thread_priority.h"
#include "unending_thread.h"

#include <algorithm>

namespace chimora {

namespace {

constexpr auto BLOCK_TIME = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
    std::chrono::duration<double>(static_cast<double>(BLOCK_FRAMES) / SAMPLE_RATE));

// A device that streamed this long worked: the next loss starts the back-off from the start.
constexpr int BLOCKS_OF_WORKING_DEVICE = 30;

} // namespace

AudioOutput::AudioOutput(LockedEngine& engineToMix, WaveDevice& outputDevice,
                         std::chrono::milliseconds blockWaitLimit,
                         std::chrono::milliseconds pauseBeforeReopen)
    : engine(engineToMix), device(outputDevice), waitLimit(blockWaitLimit),
      reacquirePause(pauseBeforeReopen), unendingThreadAction(endUnendingThread), pace(BLOCK_TIME) {
}

AudioOutput::~AudioOutput() { shutdownAudioOutput(); }

void AudioOutput::enableReopening(ReopenBackOff reopenBackOff) {
    reopening = true;
    backOff = reopenBackOff;
}

void AudioOutput::setUnendingThreadAction(UnendingThreadAction action,
                                          std::chrono::milliseconds limit) {
    unendingThreadAction = action;
    endLimit = limit;
}

void AudioOutput::initAudioOutput() {
    if (initialised) return;
    stopRequested = false;
    format = PcmFormat{};
    for (auto& block : blocks) block.reset(new std::int16_t[BLOCK_SAMPLES]()); // zero-filled
    initialised = true;
    openAudio();
}

void AudioOutput::shutdownAudioOutput() {
    if (!initialised) return;
    // Waits for the thread, so the blocks are released only once it is gone.
    closeAudio();
    blocks[0].reset();
    blocks[1].reset();
    initialised = false;
}

void AudioOutput::openAudio() {
    if (!initialised) return;
    if (renderThreadHandle.joinable()) closeAudio();
    // Blocks left over from an earlier device would replay stale sound: start from silence.
    zeroBlocks();
    const bool opened = device.open(format, pcmBlocks());
    setDeviceState(opened, opened ? std::string() : device.errorText());
    stopRequested = false;
    timedMixer.changes().open();
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        renderThreadEnded = false;
    }
    renderThreadHandle = std::thread(&AudioOutput::renderThread, this);
    setThreadPriorityTimeCritical(renderThreadHandle);
}

void AudioOutput::closeAudio() {
    stopRequested = true;
    endRenderThread();
    // The thread is gone, so no block is queued behind the reset and the close succeeds.
    device.close();
    std::lock_guard<std::mutex> lock(stateMutex);
    deviceOpened = false;
}

void AudioOutput::reacquireAudio() {
    closeAudio();
    std::this_thread::sleep_for(reacquirePause);
    openAudio();
}

void AudioOutput::retrySoundNow() {
    if (!reopening) return;
    {
        std::lock_guard<std::mutex> lock(wakeMutex);
        retryRequested = true;
    }
    wake.notify_all();
}

void AudioOutput::setRenderPriorityNormal() {
    if (renderThreadHandle.joinable()) setThreadPriorityNormal(renderThreadHandle);
}

void AudioOutput::setRenderPriorityTimeCritical() {
    if (renderThreadHandle.joinable()) setThreadPriorityTimeCritical(renderThreadHandle);
}

void AudioOutput::renderThread() {
    BlockWait end = BlockWait::stopped;
    if (!stopRequested) end = reopening ? streamAndReopen() : streamBlocks();
    if (end == BlockWait::stopped) {
        // Asked to stop: the channel texts go back.
        engine.releaseAllTexts();
    } else if (deviceOpen()) {
        // A stall just ends, and says why.
        setDeviceState(true, problemOf(end));
    }
    // Changes still waiting for their frame are not lost with the device.
    timedMixer.startAllLeft();
    markRenderThreadEnded();
}

bool AudioOutput::renderThreadRunning() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return !renderThreadEnded;
}

bool AudioOutput::deviceOpen() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return deviceOpened;
}

std::string AudioOutput::deviceProblem() const {
    std::lock_guard<std::mutex> lock(stateMutex);
    return problem;
}

// One block plays while the other is queued; the block the device hands back is mixed next,
// but never earlier than the pace allows. The second block has never been played, so it is
// free at once and follows the first straight away. The stop flag is looked at after each
// wait and after each mix. Returns `stopped` when asked to stop, else how the device let the
// loop down.
BlockWait AudioOutput::streamBlocks() {
    blocksHandedBack = 0;
    pace.restart(Clock::now());
    pace.blockMixed(); // block 0 starts as silence
    int blockIndex = 0;
    for (;;) {
        device.play(blockIndex);
        blockIndex = 1 - blockIndex;
        const Clock::time_point waitStarted = Clock::now();
        const BlockWait wait = device.waitUntilFree(blockIndex, waitLimit);
        // Woken to stop: the other block may still be playing, so leave it alone.
        if (stopRequested) return BlockWait::stopped;
        if (wait != BlockWait::free) return wait;
        ++blocksHandedBack;
        pace.deviceWaited(waitStarted, Clock::now());
        if (!sleepUntil(pace.nextMixAt(), false)) return BlockWait::stopped;
        mixNextBlock(blocks[blockIndex].get());
        pace.blockMixed();
        if (stopRequested) return BlockWait::stopped;
    }
}

// Streams while the device works; when it lets the loop down, closes it, keeps the channels in
// time and opens it again after the back-off, until asked to stop.
BlockWait AudioOutput::streamAndReopen() {
    std::chrono::milliseconds retryDelay = backOff.first;
    bool opened = deviceOpen();
    for (;;) {
        if (opened) {
            const BlockWait end = streamBlocks();
            if (end == BlockWait::stopped) return end;
            if (blocksHandedBack >= BLOCKS_OF_WORKING_DEVICE) retryDelay = backOff.first;
            std::string why = problemOf(end);
            device.close();
            setDeviceState(false, std::move(why));
        }
        if (!keepTimeUntil(Clock::now() + retryDelay)) return BlockWait::stopped;
        opened = reopenDevice();
        if (!opened) retryDelay = std::min(retryDelay * 2, backOff.longest);
        // A stop that came during the open may have been taken back by it.
        if (stopRequested) return BlockWait::stopped;
    }
}

// Without a device the channels still advance at real-time pace, so that a signal started now
// is not heard late once the device is back. False when asked to stop.
bool AudioOutput::keepTimeUntil(Clock::time_point retryAt) {
    pace.restart(Clock::now());
    for (;;) {
        const Clock::time_point mixAt = pace.nextMixAt();
        if (!sleepUntil(std::min(mixAt, retryAt), true)) return false;
        {
            std::lock_guard<std::mutex> lock(wakeMutex);
            if (std::exchange(retryRequested, false)) return true;
        }
        const Clock::time_point now = Clock::now();
        if (now >= retryAt) return true;
        if (now >= mixAt) {
            mixUnheardBlock(blocks[0].get());
            pace.blockMixed();
        }
    }
}

bool AudioOutput::reopenDevice() {
    zeroBlocks();
    const bool opened = device.open(format, pcmBlocks());
    setDeviceState(opened, opened ? std::string() : device.errorText());
    return opened;
}

// Waits until `until` or a stop (and with `wakeForRetry`, a retry request). False when asked
// to stop.
bool AudioOutput::sleepUntil(Clock::time_point until, bool wakeForRetry) {
    if (Clock::now() >= until) return !stopRequested;
    std::unique_lock<std::mutex> lock(wakeMutex);
    wake.wait_until(lock, until, [&] { return stopRequested || (wakeForRetry && retryRequested); });
    return !stopRequested;
}

std::string AudioOutput::problemOf(BlockWait end) const {
    switch (end) {
    case BlockWait::failed: return device.errorText();
    case BlockWait::timedOut: return "the sound device stopped handing blocks back";
    case BlockWait::free:
    case BlockWait::stopped: break;
    }
    return {};
}

// Only a block with timed changes waiting asks the device when it will play.
void AudioOutput::mixNextBlock(std::int16_t* block) {
    if (!timedMixer.changesWaiting()) {
        timedMixer.mixBlock(block);
        return;
    }
    timedMixer.mixBlock(block, device.nextFramePlays());
}

// Without a device the block "plays" as it is mixed, so timed changes start when their time
// has come.
void AudioOutput::mixUnheardBlock(std::int16_t* block) {
    if (!timedMixer.changesWaiting()) {
        timedMixer.mixBlock(block);
        return;
    }
    timedMixer.mixBlock(block, Clock::now());
}

void AudioOutput::startAt(std::chrono::steady_clock::time_point target,
                          std::function<void(Engine&)> change, std::uint64_t notice) {
    TimedChange timed{target, std::move(change), notice};
    if (timedMixer.changes().push(timed)) return;
    // No render thread will take it (none runs, or it is ending): nothing plays anyway.
    engine.apply([&](Engine& shared) {
        if (timed.change) timed.change(shared);
    });
    if (notice != 0) timedMixer.changes().noteStarted(notice, std::chrono::nanoseconds::zero());
}

std::vector<StartedNotice> AudioOutput::takeStartedNotices() {
    return timedMixer.changes().takeStarted();
}

void AudioOutput::setDeviceState(bool opened, std::string why) {
    std::lock_guard<std::mutex> lock(stateMutex);
    deviceOpened = opened;
    problem = std::move(why);
}

void AudioOutput::markRenderThreadEnded() {
    {
        std::lock_guard<std::mutex> lock(stateMutex);
        renderThreadEnded = true;
    }
    renderEnded.notify_all();
}

bool AudioOutput::waitForRenderThreadEnd(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(stateMutex);
    return renderEnded.wait_for(lock, timeout, [this] { return renderThreadEnded; });
}

void AudioOutput::endRenderThread() {
    if (!renderThreadHandle.joinable()) return;
    device.stop();
    {
        // Taking the lock orders the stop flag before the thread's next look at it.
        std::lock_guard<std::mutex> lock(wakeMutex);
    }
    wake.notify_all();
    // Once woken the thread mixes at most one more block. Still running after the end limit
    // means a device call that does not return, or a caller holding the engine lock.
    if (!waitForRenderThreadEnd(endLimit)) {
        unendingThreadAction(renderThreadHandle);
        if (!renderThreadHandle.joinable()) return;
    }
    renderThreadHandle.join();
}

void AudioOutput::zeroBlocks() {
    for (auto& block : blocks) std::fill(block.get(), block.get() + BLOCK_SAMPLES, std::int16_t{0});
}

PcmBlocks AudioOutput::pcmBlocks() {
    PcmBlocks pcm;
    pcm.data[0] = blocks[0].get();
    pcm.data[1] = blocks[1].get();
    pcm.lengthBytes = BLOCK_BYTES;
    return pcm;
}

} // namespace chimora
