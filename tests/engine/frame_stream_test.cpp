// The sound as the clock plays it, handed out in any pieces: every split of a stretch must give
// the samples, the wrapped-sample count and, at the end of each whole block, the channel
// records of mixing whole blocks.
#include "block_voices.h"
#include "engine.h"
#include "frame_stream.h"
#include "random_songs.h"
#include "record_comparison.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace chimora {
namespace {

using testing::Dice;
using testing::expectSameRecords;
using testing::randomSong;

// Every noise voice, long and short sequences and all sixteen clock rates, on six channels
// that alternate between the modes at different tempos, so that the shared register is reset
// and stepped by several channels in every block; and two pulse voices beside them.
std::string everyNoiseVoice() {
    std::string song;
    for (int channel = 0; channel < 6; ++channel) {
        song += std::to_string(channel) + "t" + std::to_string(100 + 23 * channel) + "L";
        for (int variant = 0; variant < 16; ++variant) {
            const int rate = (variant + 3 * channel) % 16;
            song += "@" + std::to_string(64 + rate) + "c16@" + std::to_string(80 + rate) + "c32";
        }
        song += "\r\n";
    }
    return song + "6t120@2l8cdefgab>c\r\n7t140@17l16o3cdcdefef\r\n";
}

Engine& loaded(std::unique_ptr<Engine>& engine, const std::string& song, bool wide) {
    engine = std::make_unique<Engine>();
    engine->options.wideMixing = wide;
    engine->options.countWrappedSamples = true;
    engine->loadSong(reinterpret_cast<const std::uint8_t*>(song.data()), song.size());
    return *engine;
}

// The first `frames` frames of whole blocks.
std::vector<std::int16_t> wholeBlocks(Engine& engine, int frames) {
    std::vector<std::int16_t> samples;
    std::int16_t block[BLOCK_SAMPLES];
    for (int done = 0; done < frames; done += BLOCK_FRAMES) {
        engine.mixBlock(block, BLOCK_BYTES);
        const int used = std::min(BLOCK_FRAMES, frames - done);
        samples.insert(samples.end(), block, block + 2 * used);
    }
    return samples;
}

// Pieces of 1, 1499, 1500, 1501 and random lengths up to two blocks, the last one cut short.
std::vector<int> randomPieces(Dice& dice, int frames) {
    const int sizes[] = {1, 1499, 1500, 1501};
    std::vector<int> pieces;
    for (int left = frames; left > 0;) {
        const int piece = std::min(left, dice.chance(40) ? sizes[dice.below(4)]
                                                         : dice.between(1, 2 * BLOCK_FRAMES));
        pieces.push_back(piece);
        left -= piece;
    }
    return pieces;
}

std::vector<std::int16_t> inPieces(FrameStream& stream, const std::vector<int>& pieces) {
    std::vector<std::int16_t> samples;
    for (const int piece : pieces) {
        std::vector<std::int16_t> part(2 * static_cast<std::size_t>(piece), 7);
        stream.mixFrames(part.data(), piece);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

int firstDifferentFrame(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) return static_cast<int>(i / 2);
    }
    return a.size() == b.size() ? -1 : static_cast<int>(std::min(a.size(), b.size()) / 2);
}

// Runs on the 512-bit path where the processor has it and on the plain path.
class FrameStreamTest : public ::testing::TestWithParam<bool> {
protected:
    // Mixes `frames` frames of the song in whole blocks and in random pieces and compares the
    // samples, the count of wrapped samples at a gain that wraps now and then, and the records.
    void expectPiecesAsWholeBlocks(const std::string& song, Dice& dice, int frames,
                                   const std::string& what) {
        std::unique_ptr<Engine> whole;
        std::unique_ptr<Engine> split;
        loaded(whole, song, GetParam()).setMasterGain(2.7);
        loaded(split, song, GetParam()).setMasterGain(2.7);
        FrameStream stream(*split);
        const std::vector<std::int16_t> expected = wholeBlocks(*whole, frames);
        const std::vector<std::int16_t> got = inPieces(stream, randomPieces(dice, frames));
        ASSERT_EQ(firstDifferentFrame(got, expected), -1) << what;
        if (frames % BLOCK_FRAMES != 0) return;
        EXPECT_EQ(stream.framesInHand(), 0) << what;
        EXPECT_EQ(stream.wrappedSamples(), whole->wrappedSamples) << what;
        expectSameRecords(*split, *whole, what);
    }
};

TEST_P(FrameStreamTest, AnySplitGivesWholeBlocks) {
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        Dice dice(seed);
        const std::string song = seed % 5 == 0 ? everyNoiseVoice() : randomSong(dice);
        // Whole blocks, and a stretch that ends inside a block.
        for (const int frames : {40 * BLOCK_FRAMES, 20 * BLOCK_FRAMES + dice.between(1, 1499)}) {
            expectPiecesAsWholeBlocks(song, dice, frames,
                                      "seed " + std::to_string(seed) + ", " +
                                          std::to_string(frames) + " frames, song " + song);
            if (HasFailure()) return;
        }
    }
}

// A block cut into pieces counts exactly the wrapped samples of the pieces handed out.
TEST_P(FrameStreamTest, CountsTheWrappedSamplesOfTheFramesHandedOut) {
    Engine engine;
    engine.options.wideMixing = GetParam();
    engine.options.countWrappedSamples = true;
    for (int channel = 0; channel < 2; ++channel) {
        // Key on at full level, filter still at 20000 on the left: the sum is 40000.
        ChannelState& state = engine.channels[channel];
        state.keyOn = 1;
        state.volume = 15;
        state.envelopePhase = 2;
        state.envelopeLevel = 1.0;
        state.filterCoefficient = 0.0;
        state.pan = 1;
        state.filterLeft = 20000.0;
    }
    FrameStream stream(engine);
    std::vector<std::int16_t> samples(2 * 2 * BLOCK_FRAMES);
    const struct {
        int frames;
        std::uint64_t wrappedSoFar;
    } pieces[] = {{1, 1}, {699, 700}, {800, 1500}, {1, 1501}, {1498, 2999}, {1, 3000}};
    for (const auto& piece : pieces) {
        stream.mixFrames(samples.data(), piece.frames);
        EXPECT_EQ(samples[0], static_cast<std::int16_t>(40000 - 65536));
        EXPECT_EQ(stream.wrappedSamples(), piece.wrappedSoFar) << "after " << piece.frames;
    }
    EXPECT_EQ(engine.wrappedSamples, 3000u) << "the engine counts whole blocks";
}

INSTANTIATE_TEST_SUITE_P(Paths, FrameStreamTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& paramInfo) {
                             return std::string(paramInfo.param ? "Wide" : "Plain");
                         });

} // namespace
} // namespace chimora
