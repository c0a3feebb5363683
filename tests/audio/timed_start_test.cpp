// Changes that start at a set time: the frame arithmetic, and the render thread starting them
// at the exact frame of a device that plays at a known pace and reports when.
#include "audio_output.h"
#include "change_start.h"
#include "locked_engine.h"
#include "song_start.h"
#include "test_wave_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace chimora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::Block;
using testing::TestWaveDevice;

// The time of `frames` frames at 44,100 frames a second, to the nanosecond.
Clock::duration framesTime(double frames) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(frames / SAMPLE_RATE));
}

struct StartCase {
    const char* name;
    Clock::duration targetAfterBlockStart;
    std::optional<int> frame; // nothing: the change belongs to a later block
    std::chrono::milliseconds late;
};

TEST(ChangeStartTest, FindsTheFramePlayedAtTheTargetOrSaysHowLate) {
    const std::vector<StartCase> cases = {
        {"at the block's first frame", 0ns, 0, 0ms},
        {"inside the block", framesTime(750), 750, 0ms},
        {"rounded down to the nearest frame", framesTime(10.4), 10, 0ms},
        {"rounded up to the nearest frame", framesTime(10.6), 11, 0ms},
        {"at the block's last frame", framesTime(1499), 1499, 0ms},
        {"at the next block's first frame", framesTime(1500), std::nullopt, 0ms},
        {"seconds ahead", 3s, std::nullopt, 0ms},
        {"a day ahead", 24h, std::nullopt, 0ms},
        {"already past", -420ms, 0, 420ms},
    };
    const Clock::time_point blockPlays = Clock::time_point{} + 1000h;
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = changeStartInBlock(blockPlays + c.targetAfterBlockStart, blockPlays,
                                              BLOCK_FRAMES, SAMPLE_RATE);
        ASSERT_EQ(start.has_value(), c.frame.has_value());
        if (!start) continue;
        EXPECT_EQ(start->frame, *c.frame);
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(start->late), c.late);
    }
}

constexpr char SCALE[] = "t150 o4 l16 cdefgab>c x";

void startScale(Engine& engine) {
    engine.clearAllEvents();
    engine.compileChannel(0, SCALE);
    engine.startChannel(0);
}

// Every frame of `blocks` one after another, as interleaved samples.
Block joined(const std::vector<Block>& blocks) {
    Block stream;
    for (const Block& block : blocks) stream.insert(stream.end(), block.begin(), block.end());
    return stream;
}

// The scale on an engine of its own from frame 0, stopped after `stopAfterFrames` frames:
// mixed in whole blocks but for the one the stop falls in.
Block scaleFromTheStart(int frames, int stopAfterFrames) {
    Engine engine;
    startScale(engine);
    Block stream(static_cast<std::size_t>(frames) * 2 + BLOCK_SAMPLES);
    for (int frame = 0; frame < frames;) {
        const int end = frame < stopAfterFrames ? std::min(frame + BLOCK_FRAMES, stopAfterFrames)
                                                : frame + BLOCK_FRAMES;
        engine.mixBlock(stream.data() + frame * 2, (end - frame) * 4);
        if (end == stopAfterFrames) engine.stopAllChannels();
        frame = end;
    }
    stream.resize(static_cast<std::size_t>(frames) * 2);
    return stream;
}

class TimedStartTest : public ::testing::Test {
protected:
    Block playedStream(int blocks) {
        for (int block = 0; block < blocks; ++block) EXPECT_TRUE(device.playBlock());
        return joined(device.playedBlocks());
    }

    Engine engine;
    LockedEngine lockedEngine{engine};
    TestWaveDevice device;
    AudioOutput output{lockedEngine, device};
    const Clock::time_point firstBlockPlays = Clock::now() + 1h;
};

TEST_F(TimedStartTest, StartsEachChangeAtTheFramePlayedAtItsTimeAcrossBlocks) {
    device.reportPlayTimes(firstBlockPlays);
    output.initAudioOutput();
    // The scale starts inside block 3 and is stopped inside block 4, later than its first
    // block has room for.
    const int startFrame = 3 * BLOCK_FRAMES + 750;
    const int stopFrame = 4 * BLOCK_FRAMES + 300;
    output.startAt(firstBlockPlays + framesTime(startFrame), startScale, 1);
    output.startAt(
        firstBlockPlays + framesTime(stopFrame), [](Engine& shared) { shared.stopAllChannels(); },
        2);
    const Block stream = playedStream(8);

    const Block silenceBefore(static_cast<std::size_t>(startFrame) * 2, 0);
    EXPECT_TRUE(std::equal(silenceBefore.begin(), silenceBefore.end(), stream.begin()));
    const Block scale = scaleFromTheStart(8 * BLOCK_FRAMES - startFrame, stopFrame - startFrame);
    EXPECT_TRUE(std::equal(scale.begin(), scale.end(), stream.begin() + startFrame * 2));
    const auto started = output.takeStartedNotices();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].notice, 1u);
    EXPECT_EQ(started[1].notice, 2u);
    EXPECT_EQ(started[0].late + started[1].late, 0ns);
}

// Two noise channels share the noise register, so their samples depend on where the engine's
// blocks begin: a song started inside a device block must still be mixed in whole blocks from
// its first frame, as the renderer mixes it.
constexpr char TWO_NOISES[] = "0t120 o5 l16 @64 v15 cdcdcdcdcdcdcdcd x\r\n"
                              "1t120 o6 l8 @88 v14 ggggagag x\r\n";

void startTwoNoises(Engine& engine) {
    const std::string_view text = TWO_NOISES;
    startSongFile(engine,
                  std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 1.0);
}

TEST_F(TimedStartTest, ASongStartedInsideABlockIsMixedInWholeBlocksFromItsFirstFrame) {
    device.reportPlayTimes(firstBlockPlays);
    output.initAudioOutput();
    const int startFrame = 2 * BLOCK_FRAMES + 611;
    output.startAt(firstBlockPlays + framesTime(startFrame), startTwoNoises, 1);
    const Block stream = playedStream(7);

    Engine alone;
    startTwoNoises(alone);
    Block song(4 * BLOCK_SAMPLES);
    for (int block = 0; block < 4; ++block) {
        alone.mixBlock(song.data() + block * BLOCK_SAMPLES, BLOCK_BYTES);
    }
    ASSERT_NE(song, Block(song.size(), 0));
    EXPECT_TRUE(std::equal(song.begin(), song.end(), stream.begin() + startFrame * 2));
}

TEST_F(TimedStartTest, ADeviceQueueLongerThanTheLeadStartsTheChangeAtOnceOnceAndSaysHowLate) {
    // The device holds two seconds of sound: a change handed over half a second ahead is due
    // long before anything mixed now can play.
    device.reportPlayTimes(Clock::now() + 2s);
    output.initAudioOutput();
    ASSERT_TRUE(device.waitForPlays(2));
    output.startAt(Clock::now() + 500ms, startScale, 7);
    const Block stream = playedStream(6);

    const Block silence(2 * BLOCK_SAMPLES, 0);
    EXPECT_TRUE(std::equal(silence.begin(), silence.end(), stream.begin()));
    const Block scale = scaleFromTheStart(4 * BLOCK_FRAMES, 4 * BLOCK_FRAMES);
    EXPECT_TRUE(std::equal(scale.begin(), scale.end(), stream.begin() + 2 * BLOCK_SAMPLES));
    const auto started = output.takeStartedNotices();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].notice, 7u);
    EXPECT_GT(started[0].late, 1400ms);
    EXPECT_LT(started[0].late, 1600ms);
}

TEST_F(TimedStartTest, WithoutARenderThreadTheChangeIsCarriedOutAtOnce) {
    output.startAt(Clock::now() + 1s, startScale, 3);
    EXPECT_EQ(lockedEngine.countActiveChannels(), 1);
    ASSERT_EQ(output.takeStartedNotices().size(), 1u);
}

} // namespace
} // namespace chimora
