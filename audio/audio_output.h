// The program's only sound path: one wave device, two 6000-byte PCM blocks that take turns at
// it, and the render thread that refills whichever block the device has just handed back by
// calling the engine's mixer. With no channel active it streams silence. The loop never runs
// more than two blocks ahead of real time, whatever the device does.
//
// When the device cannot be opened, fails or stops handing blocks back, the output either
// stalls until reacquireAudio (the default) or, with enableReopening, keeps the channels in
// time without sound and opens the device again by itself, after a back-off and whenever
// retrySoundNow asks.
//
// Threads: every operation except renderThread belongs to the window thread (start-up and
// shut-down run on it too), which must not be inside LockedEngine::apply while calling them.
// The render thread mixes each whole block through the LockedEngine, and while reopening is
// on it also opens and closes the device.
#pragma once

#include "locked_engine.h"
#include "pcm_format.h"
#include "real_time_pace.h"
#include "timed_block_mixer.h"
#include "wave_device.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace chimora {

// How long the render thread waits before it tries a lost device again: `first` after the
// loss, doubling after each failed try up to `longest`.
struct ReopenBackOff {
    std::chrono::milliseconds first{1000};
    std::chrono::milliseconds longest{10000};
};

class AudioOutput final {
public:
    // How long the render thread waits for the device before it gives up (the stall).
    static constexpr std::chrono::milliseconds DEFAULT_WAIT_LIMIT{5000};
    // The pause between closing and reopening the device in reacquireAudio.
    static constexpr std::chrono::milliseconds DEFAULT_REACQUIRE_PAUSE{1000};
    // How long closeAudio waits for a woken render thread before it ends it by force.
    static constexpr std::chrono::milliseconds DEFAULT_END_LIMIT{3000};

    // What closeAudio does with a render thread that did not end within the end limit; once it
    // returns, the thread must no longer run (see unending_thread.h).
    using UnendingThreadAction = void (*)(std::thread&);

    // Nothing is started here: initAudioOutput brings the output up. Both objects must outlive
    // this one.
    AudioOutput(LockedEngine& engine, WaveDevice& device,
                std::chrono::milliseconds waitLimit = DEFAULT_WAIT_LIMIT,
                std::chrono::milliseconds reacquirePause = DEFAULT_REACQUIRE_PAUSE);
    // Shuts the output down if that has not happened yet.
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Before initAudioOutput: never stall, reopen the device by itself instead.
    void enableReopening(ReopenBackOff backOff = {});
    // Before initAudioOutput: how closeAudio deals with a thread that does not end.
    void setUnendingThreadAction(UnendingThreadAction action,
                                 std::chrono::milliseconds endLimit = DEFAULT_END_LIMIT);

    // Start-up, once: allocates the two blocks zero-filled and opens the device with openAudio.
    // A device that cannot be opened is not an error here: the render thread then ends after
    // its wait limit, like a stalled device (or keeps trying, with reopening on), and
    // deviceProblem() says why.
    void initAudioOutput();
    // Shut-down, once: ends the render thread, closes the device, then releases the blocks
    // (the engine frees its own buffers when it is destroyed).
    void shutdownAudioOutput();

    // Opens the device, prepares both blocks (zero-filled, so the first block played is
    // silence) and starts the render thread at time-critical priority.
    void openAudio();
    // Asks the render thread to stop, wakes it through the device and waits for it to end,
    // then closes the device. Afterwards no render thread runs and no lock is left held.
    void closeAudio();
    // closeAudio, the re-acquire pause, openAudio. The channels keep their state.
    void reacquireAudio();
    // With reopening on and no sound: try the device now rather than at the end of the
    // back-off (a signal is about to play). Otherwise nothing happens.
    void retrySoundNow();

    // The render thread's priority around a song load: normal while the file is split and
    // compiled, time-critical otherwise. No effect while no render thread runs.
    void setRenderPriorityNormal();
    void setRenderPriorityTimeCritical();

    // Has the render thread carry out `change` (under the engine lock) at the frame that the
    // device plays at `target`: changes start in the order they are handed over, each once, at
    // once when their time has passed. With no render thread running, the change is carried out
    // here and now. A `notice` other than 0 is reported by takeStartedNotices once it started.
    void startAt(std::chrono::steady_clock::time_point target, std::function<void(Engine&)> change,
                 std::uint64_t notice = 0);
    // The notices of the changes that have started since the last call, oldest first.
    std::vector<StartedNotice> takeStartedNotices();

    // The streaming loop that openAudio runs on the render thread: plays a block, waits until
    // the other one is free, mixes into it, until stopRequested is set (then it releases the
    // channel texts). When the device lets it down it ends (a stall) or, with reopening on,
    // keeps time and opens the device again.
    void renderThread();

    // True from openAudio until the render thread has ended (stopped or stalled).
    bool renderThreadRunning() const;
    // True while the device is open for streaming.
    bool deviceOpen() const;
    // Empty while the device streams; else why it does not: it could not be opened, it failed
    // while playing, or it handed no block back within the wait limit.
    std::string deviceProblem() const;

private:
    using Clock = RealTimePace::Clock;

    BlockWait streamBlocks();
    void mixNextBlock(std::int16_t* block);
    void mixUnheardBlock(std::int16_t* block);
    BlockWait streamAndReopen();
    bool keepTimeUntil(Clock::time_point retryAt);
    bool reopenDevice();
    bool sleepUntil(Clock::time_point until, bool wakeForRetry);
    std::string problemOf(BlockWait end) const;
    void setDeviceState(bool opened, std::string problem);
    void markRenderThreadEnded();
    bool waitForRenderThreadEnd(std::chrono::milliseconds timeout);
    void endRenderThread();
    void zeroBlocks();
    PcmBlocks pcmBlocks();

    LockedEngine& engine;
    WaveDevice& device;
    const std::chrono::milliseconds waitLimit;
    const std::chrono::milliseconds reacquirePause;
    bool reopening = false;
    ReopenBackOff backOff;
    UnendingThreadAction unendingThreadAction;
    std::chrono::milliseconds endLimit = DEFAULT_END_LIMIT;

    std::thread renderThreadHandle;
    PcmFormat format;
    std::unique_ptr<std::int16_t[]> blocks[2];
    RealTimePace pace;
    int blocksHandedBack = 0; // by the device since it was last opened; render thread
    std::atomic<bool> stopRequested{false};
    TimedBlockMixer timedMixer{engine};
    bool initialised = false;

    // Wakes the render thread's own waits (pace and back-off) for a stop or a retry.
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool retryRequested = false;

    // The device's state as both threads see it, and the render thread's end, which closeAudio
    // waits for with a bound (std::thread::join has none).
    mutable std::mutex stateMutex;
    std::condition_variable renderEnded;
    bool renderThreadEnded = true;
    bool deviceOpened = false;
    std::string problem;
};

} // namespace chimora
