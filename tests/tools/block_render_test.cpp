// The render loop: how many blocks it writes, when it stops, and what it says about it.
#include "block_render.h"
#include "chime.h"
#include "render_test_support.h"
#include "song_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace chimora {
namespace {

using testing::MemorySink;

// Copies the text into bytes and starts it with startSongFile at gain 1.0, so each test's song is
// read as a song file would be.
void loadText(Engine& engine, const std::string& song) {
    std::vector<std::uint8_t> bytes(song.begin(), song.end());
    startSongFile(engine, bytes, 1.0);
}

// Whole blocks, rounded up: 1 s is 29.4 blocks, giving 30, and 10 s is exactly 294; at 44100
// frames a second a block is 1500 frames, and the 600-second song-end limit is 17640 blocks.
TEST(BlockRenderTest, SecondsBecomeWholeBlocksRoundedUp) {
    EXPECT_EQ(blocksCovering(0.0), 0.0);
    EXPECT_EQ(blocksCovering(1.0), 30.0); // 29.4
    EXPECT_EQ(blocksCovering(10.0), 294.0);
    EXPECT_EQ(blocksCovering(SONG_END_LIMIT_SECONDS), 17640.0);
}

TEST(BlockRenderTest, UntilSilentEndsWithTheBlockInWhichTheLastChannelStopped) {
    Engine engine;
    loadText(engine, "0c8x\r\n1c4x\r\n"); // channel 1 stops at frame 16035, in block 11
    MemorySink sink;
    // The last argument stops at silence; frame 16035 lies in frames 15000 to 16499, the eleventh
    // block of 1500 frames, so eleven of the allowed 100 blocks are written and the sink is
    // finished.
    const RenderResult result = renderBlocks(engine, sink, 100, true);
    EXPECT_EQ(result.blocksWritten, 11u);
    EXPECT_FALSE(result.stoppedAtLimit);
    EXPECT_FALSE(result.sinkFailed);
    EXPECT_EQ(sink.bytes.size(), 11u * BLOCK_BYTES);
    EXPECT_TRUE(sink.finished);
}

TEST(BlockRenderTest, AnEmptySongStillGivesOneBlock) {
    Engine engine;
    loadText(engine, "; nothing to play\r\n");
    MemorySink sink;
    // Even when nothing plays, one block is written.
    EXPECT_EQ(renderBlocks(engine, sink, 100, true).blocksWritten, 1u);
}

TEST(BlockRenderTest, ALoopingSongStopsAtTheLimitAndSaysSo) {
    Engine engine;
    // "L" makes the channel loop, so it never falls silent and the render runs into its limit of
    // 4.
    loadText(engine, "0Lc\r\n");
    MemorySink sink;
    const RenderResult result = renderBlocks(engine, sink, 4, true);
    EXPECT_EQ(result.blocksWritten, 4u);
    EXPECT_TRUE(result.stoppedAtLimit);
}

TEST(BlockRenderTest, AFixedLengthRendersOnPastTheEnd) {
    Engine engine;
    loadText(engine, "0c8x\r\n");
    MemorySink sink;
    // With false the render ignores the song's end and writes all 20 blocks; the last byte is
    // silence.
    const RenderResult result = renderBlocks(engine, sink, 20, false);
    EXPECT_EQ(result.blocksWritten, 20u);
    EXPECT_FALSE(result.stoppedAtLimit);
    EXPECT_EQ(sink.bytes.back(), 0) << "silence after the end";
}

// A render that ends inside a block writes that block's first frames as the clock plays the
// whole block, also where several noise channels share the register within the block.
TEST(BlockRenderTest, AShortLastBlockHoldsTheFirstFramesOfTheWholeBlock) {
    // Looping channels at different tempos make noise events from several channels land within one
    // block.
    const std::string sixNoises = "0t120L@64c8@80c8@66c16@90c16\r\n1t132L@81c8@65c8@95c16@79c16\r\n"
                                  "2t144L@70c4@86c8@67c8\r\n3t150L@88c8@72c16@84c16\r\n"
                                  "4t160L@75c8@91c8\r\n5t170L@93c16@77c16@68c8\r\n";
    const std::string noiseAndPulses = "0t120L@0l8cdefgab>c<\r\n1t120L@70c4@86c4\r\n"
                                       "2t150L@17o3l8cgcg\r\n3t96L@82c8@67c8@89c16\r\n";
    const struct {
        const char* name;
        const std::string& song;
        double seconds;
    } cases[] = {
        {"six noise channels", sixNoises, 8.0},
        {"noise and pulses", noiseAndPulses, 3.3},
        {"noise and pulses", noiseAndPulses, 5.01},
        {"noise and pulses", noiseAndPulses, 8.0},
    };
    // Each case renders whole blocks covering the time and, on a fresh engine, exactly the frames
    // covering it, then needs the exact render to be a prefix of the whole-block one.
    for (const auto& item : cases) {
        Engine whole;
        loadText(whole, item.song);
        MemorySink wholeBlocks;
        renderBlocks(whole, wholeBlocks, static_cast<std::uint64_t>(blocksCovering(item.seconds)),
                     false);
        Engine cut;
        loadText(cut, item.song);
        MemorySink exact;
        const auto frames = static_cast<std::uint64_t>(framesCovering(item.seconds));
        // The case must end inside a block: 3.3 s at 44100 frames a second is about 97.02 blocks
        // of 1500.
        ASSERT_NE(frames % BLOCK_FRAMES, 0u);
        EXPECT_EQ(renderFrames(cut, exact, frames, false).framesWritten, frames);
        ASSERT_EQ(exact.bytes.size(), 4 * frames);
        // The whole-block render is longer, so mismatch compares only the exact render's length; a
        // byte offset over 4 gives the frame.
        const auto mismatch =
            std::mismatch(exact.bytes.begin(), exact.bytes.end(), wholeBlocks.bytes.begin());
        EXPECT_EQ(mismatch.first, exact.bytes.end())
            << item.name << " at " << item.seconds << " s: frame "
            << (mismatch.first - exact.bytes.begin()) / 4 << " differs";
    }
}

// A default engine with a sink that fails after two blocks: the two count as written and the sink
// is never finished.
TEST(BlockRenderTest, AFailingSinkStopsTheLoop) {
    Engine engine;
    MemorySink sink;
    sink.failAfterBlocks = 2;
    const RenderResult result = renderBlocks(engine, sink, 10, false);
    EXPECT_TRUE(result.sinkFailed);
    EXPECT_EQ(result.blocksWritten, 2u);
    EXPECT_FALSE(sink.finished);
}

TEST(BlockRenderTest, ChimesAndSongsStartAsTheClockStartsThem) {
    Engine engine;
    engine.setMasterGain(0.3);
    engine.compileChannel(4, "L c");
    engine.startChannel(4);
    // The chime replaces the gain of 0.3 with its own 2.7 and starts channels 0 and 1, leaving
    // channel 4 running.
    startChime(engine, ChimeName::half);
    EXPECT_EQ(engine.masterGain.load(), 2.7);
    EXPECT_EQ(engine.channels[0].active, 1);
    EXPECT_EQ(engine.channels[1].active, 1);
    EXPECT_EQ(engine.channels[4].active, 1) << "a chime leaves the other channels alone";
    EXPECT_EQ(engine.eventBuffers[4][0], EV_END) << "but clears every buffer";
    EXPECT_FALSE(chimeNamed("noon"));

    // Starting a song sets the gain back to 1.0 and stops every channel but the one the song
    // starts.
    loadText(engine, "2c\r\n");
    EXPECT_EQ(engine.masterGain.load(), 1.0);
    EXPECT_EQ(engine.countActiveChannels(), 1);
    EXPECT_EQ(engine.channels[2].active, 1);
}

} // namespace
} // namespace chimora
