// The render loop on a device that lets it down: it reopens the device by itself with a
// growing pause, keeps the channels in time meanwhile, never runs ahead of real time, and
// shutdown gets past a device call that never returns.
#include "audio_output.h"
#include "locked_engine.h"
#include "real_time_pace.h"
#include "test_wave_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace chimora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TestWaveDevice;

constexpr auto BLOCK_TIME = std::chrono::duration_cast<Clock::duration>(
    std::chrono::duration<double>(BLOCK_FRAMES / static_cast<double>(SAMPLE_RATE)));

template <typename Condition> bool eventually(Condition condition, Clock::duration limit = 10s) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// About 24 blocks (0.8 s) of a scale on channel 0, then the channel stops.
void startScale(Engine& engine) {
    engine.clearAllEvents();
    engine.compileChannel(0, "t150 o4 l16 cdefgab>c x");
    engine.startChannel(0);
}

class ReopeningTest : public ::testing::Test {
protected:
    Engine engine;
    LockedEngine lockedEngine{engine};
    TestWaveDevice device;
    // A long wait limit: only a failure or a stop ends a wait here.
    AudioOutput output{lockedEngine, device, 20s, 10ms};
};

TEST_F(ReopeningTest, FailedDeviceIsReopenedByItselfAndTheChannelsKeepTimeMeanwhile) {
    output.enableReopening({30ms, 120ms});
    startScale(engine);
    output.initAudioOutput();
    ASSERT_TRUE(device.playBlock());
    device.failOpens();
    device.failWhilePlaying();
    ASSERT_TRUE(eventually([&] { return !output.deviceOpen(); }));
    EXPECT_TRUE(output.renderThreadRunning()); // no stall
    EXPECT_FALSE(output.deviceProblem().empty());
    // With no device the scale still plays out in real time, heard by nobody.
    EXPECT_TRUE(eventually([&] { return lockedEngine.countActiveChannels() == 0; }, 5s));
    EXPECT_TRUE(eventually([&] { return device.openCount() >= 4; }));
    EXPECT_EQ(output.deviceProblem(), "the test device refuses to open");

    device.failOpens(false);
    ASSERT_TRUE(eventually([&] { return output.deviceOpen(); }));
    EXPECT_EQ(output.deviceProblem(), "");
    ASSERT_TRUE(device.playBlock());
    ASSERT_TRUE(device.playBlock());
    EXPECT_EQ(device.protocolFaults(), 0);
    output.shutdownAudioOutput();
    EXPECT_FALSE(device.isOpen());
}

TEST_F(ReopeningTest, RetriesWithAGrowingPauseUpToTheLongest) {
    output.enableReopening({50ms, 200ms});
    device.failOpens();
    const Clock::time_point start = Clock::now();
    output.initAudioOutput();
    // Opens after 0, 50, 150, 350, 550, 750 ms...: without growth there would be about 40 in
    // two seconds, without the bound 5.
    std::this_thread::sleep_for(2s);
    const int opens = device.openCount();
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(opens, 7);
    EXPECT_LE(opens, 3 + elapsed / 200ms);
}

TEST_F(ReopeningTest, RetrySoundNowTriesAtOnceInsteadOfAfterThePause) {
    output.enableReopening({20s, 20s});
    device.failOpens();
    output.initAudioOutput();
    device.failOpens(false);
    output.retrySoundNow();
    EXPECT_TRUE(eventually([&] { return output.deviceOpen(); }, 5s));
    EXPECT_EQ(device.openCount(), 2);
}

TEST_F(ReopeningTest, WithoutReopeningADeviceThatCannotOpenIsNotTriedAgain) {
    device.failOpens();
    output.initAudioOutput();
    output.retrySoundNow();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(device.openCount(), 1);
}

// A device whose wait returns at once, as ALSA's "null" PCM does.
class InstantWaveDevice final : public WaveDevice {
public:
    bool open(const PcmFormat&, const PcmBlocks&) override { return true; }
    void play(int) override { ++plays; }
    BlockWait waitUntilFree(int, std::chrono::milliseconds) override {
        return stopRequested ? BlockWait::stopped : BlockWait::free;
    }
    void stop() override { stopRequested = true; }
    void close() override {}
    std::string errorText() const override { return {}; }

    std::atomic<int> plays{0};
    std::atomic<bool> stopRequested{false};
};

TEST(RealTimePaceInTheLoop, DeviceThatNeverWaitsIsFedAtRealTimePaceNotInASpin) {
    Engine engine;
    LockedEngine lockedEngine{engine};
    InstantWaveDevice device;
    AudioOutput output{lockedEngine, device};
    const Clock::time_point start = Clock::now();
    output.initAudioOutput();
    std::this_thread::sleep_for(500ms);
    const int plays = device.plays;
    const auto elapsed = Clock::now() - start;
    output.shutdownAudioOutput();
    // Real time plus the two blocks it may run ahead, one more for the moment of reading.
    EXPECT_LE(plays, elapsed / BLOCK_TIME + RealTimePace::LEAD_BLOCKS + 1);
    EXPECT_GE(plays, 5);
}

TEST(RealTimePace, LetsTheLoopLeadByTwoBlocksAndStartsAgainAfterARealWait) {
    const Clock::time_point t0{};
    RealTimePace pace(BLOCK_TIME);
    pace.restart(t0);
    EXPECT_LE(pace.nextMixAt(), t0);
    pace.blockMixed();
    EXPECT_LE(pace.nextMixAt(), t0);
    pace.blockMixed();
    EXPECT_EQ(pace.nextMixAt(), t0 + BLOCK_TIME);
    pace.blockMixed();
    EXPECT_EQ(pace.nextMixAt(), t0 + 2 * BLOCK_TIME);

    // A wait that returned at once changes nothing; one that lasted restarts from its end.
    pace.deviceWaited(t0 + BLOCK_TIME, t0 + BLOCK_TIME + 20us);
    EXPECT_EQ(pace.nextMixAt(), t0 + 2 * BLOCK_TIME);
    const Clock::time_point later = t0 + 10 * BLOCK_TIME;
    pace.deviceWaited(later - 2ms, later);
    EXPECT_LE(pace.nextMixAt(), later);
}

TestWaveDevice* hungDevice = nullptr;
int unendingThreadsEnded = 0;

// Stands in for terminating the thread: lets the hung wait go, so the thread can be joined.
void releaseHungDevice(std::thread&) {
    ++unendingThreadsEnded;
    hungDevice->hangWaits(false);
}

TEST(UnendingRenderThread, ShutdownEndsItWithTheLastResortInsteadOfAborting) {
    Engine engine;
    LockedEngine lockedEngine{engine};
    TestWaveDevice device;
    hungDevice = &device;
    unendingThreadsEnded = 0;
    AudioOutput output{lockedEngine, device};
    output.setUnendingThreadAction(releaseHungDevice, 300ms);
    device.hangWaits();
    output.initAudioOutput();
    ASSERT_TRUE(device.waitForPlays(1));
    output.shutdownAudioOutput();
    EXPECT_EQ(unendingThreadsEnded, 1);
    EXPECT_FALSE(output.renderThreadRunning());
    EXPECT_FALSE(device.isOpen());
}

} // namespace
} // namespace chimora
