// The engine's block mixer against the plain reference mixer: random songs, random event
// streams and idle channels must give the same samples and leave the same channel state.
#include "block_voices.h"
#include "engine.h"
#include "engine_test_support.h"
#include "random_songs.h"
#include "record_comparison.h"
#include "reference_mixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace chimora {
namespace {

using testing::Dice;
using testing::expectSameRecords;
using testing::randomSong;
using testing::referenceMixBlock;
using testing::referenceRenderChannel;

// A stream of arbitrary events, as a damaged or hand-made buffer could hold: every code, any
// argument, notes weighted so that something sounds.
void writeRandomStream(Engine& engine, int channel, Dice& dice) {
    std::uint8_t* buffer = engine.channels[channel].events;
    const int events = dice.between(4, 200);
    for (int event = 0; event < events; ++event) {
        int code = dice.chance(45) ? dice.between(0, 120) : dice.between(233, 255);
        int argument = dice.below(256);
        if (code == EV_TEMPO && argument < 30) argument += 30;
        if (code <= EV_LAST_NOTE) argument = dice.between(1, 96);
        buffer[2 * event] = static_cast<std::uint8_t>(code);
        buffer[2 * event + 1] = static_cast<std::uint8_t>(argument);
    }
    buffer[2 * events] = EV_STREAM_END;
}

// Each test runs on the 512-bit path where the processor has it and on the plain path that
// other processors and platforms take.
class TwinEngines : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { fast = makeFast(); }

    std::unique_ptr<Engine> makeFast() const {
        auto engine = std::make_unique<Engine>();
        engine->options.wideMixing = GetParam();
        return engine;
    }

    void loadSongInBoth(const std::string& song) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(song.data());
        fast->loadSong(bytes, song.size());
        plain->loadSong(bytes, song.size());
    }

    // Mixes blocks in both engines and stops at the first block that differs.
    void expectSameBlocks(int blocks, const std::string& what,
                          std::int32_t lengthBytes = BLOCK_BYTES) {
        for (int index = 0; index < blocks; ++index) {
            std::vector<std::int16_t> fastBlock(BLOCK_SAMPLES, 111);
            std::vector<std::int16_t> plainBlock(BLOCK_SAMPLES, 222);
            fast->mixBlock(fastBlock.data(), lengthBytes);
            referenceWrapped += referenceMixBlock(*plain, plainBlock.data(), lengthBytes);
            ASSERT_EQ(firstDifference(fastBlock, plainBlock), -1) << what << ", block " << index;
            expectSameState(what + ", block " + std::to_string(index));
            if (::testing::Test::HasFailure()) return;
        }
    }

    static int firstDifference(const std::vector<std::int16_t>& a,
                               const std::vector<std::int16_t>& b) {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) return static_cast<int>(i);
        }
        return -1;
    }

    void expectSameState(const std::string& what) { expectSameRecords(*fast, *plain, what); }

    std::unique_ptr<Engine> fast;
    std::unique_ptr<Engine> plain = std::make_unique<Engine>();
    std::uint64_t referenceWrapped = 0; // samples wrapped in the reference's blocks so far
};

TEST_P(TwinEngines, RandomSongsMixAsTheReference) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        fast = makeFast();
        plain = std::make_unique<Engine>();
        Dice dice(seed);
        const std::string song = randomSong(dice);
        const double gains[] = {1.0, 2.7, 0.705, 1.41, 300000.0};
        fast->setMasterGain(gains[seed % 5]);
        plain->setMasterGain(gains[seed % 5]);
        loadSongInBoth(song);
        expectSameBlocks(60, "seed " + std::to_string(seed) + " song " + song);
        if (HasFailure()) return;
        // Stopped channels keep their oscillators, pitch and envelopes moving in silence.
        fast->stopAllChannels();
        plain->stopAllChannels();
        expectSameBlocks(6, "seed " + std::to_string(seed) + " after stopping");
        if (HasFailure()) return;
    }
}

TEST_P(TwinEngines, RandomEventStreamsMixAsTheReference) {
    for (std::uint32_t seed = 100; seed < 140; ++seed) {
        fast = makeFast();
        plain = std::make_unique<Engine>();
        Dice dice(seed);
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
            Dice copy = dice;
            writeRandomStream(*fast, channel, dice);
            writeRandomStream(*plain, channel, copy);
        }
        // A channel mixed at its own gain as well.
        fast->channels[seed % 8].mixGain = plain->channels[seed % 8].mixGain = 0.6;
        fast->startAllChannels();
        plain->startAllChannels();
        expectSameBlocks(40, "stream seed " + std::to_string(seed));
        if (HasFailure()) return;
    }
}

TEST_P(TwinEngines, PartialAndOversizedBlocksMixAsTheReference) {
    Dice dice(7);
    loadSongInBoth(randomSong(dice));
    for (const std::int32_t length : {6000, 4, 5, 5996, 0, -8, 6004, 100000}) {
        expectSameBlocks(2, "length " + std::to_string(length), length);
    }
}

// Values no song leads to, written into the records from outside: the fast paths must notice
// them and fall back to the rules (filter states beyond 16 bits, a diverging filter, a noise
// register using its spare top bit, noise clocks and phases outside the cycle).
TEST_P(TwinEngines, StatesSetFromOutsideMixAsTheReference) {
    // Volumes below 15, so that a sample wrapped too late shows; channel 1's slow noise takes
    // its first register step alone in a frame, where the spare top bit shows.
    const std::string song = "0t120@0l8v12 cdefgab>c\r\n1t120@72l8v12 cdefgab\r\n"
                             "2t120@81l8v12 cdefgab\r\n3t120@32l8v12 cdefgab\r\n";
    struct Poke {
        const char* what;
        void (*apply)(Engine&);
    };
    const Poke pokes[] = {
        {"a filter state beyond 16 bits",
         [](Engine& e) {
             // A slow filter on the left alone keeps it there for a while.
             e.channels[0].filterLeft = 40000.5;
             e.channels[0].filterCoefficient = 0.02;
             e.channels[0].pan = 1;
         }},
        {"a filter state beyond 32 bits", [](Engine& e) { e.channels[3].filterRight = -1e12; }},
        {"a diverging filter", [](Engine& e) { e.channels[3].filterCoefficient = 2.5; }},
        {"the register's spare top bit", [](Engine& e) { e.noiseRegister = 0x8000; }},
        {"noise clocks outside the cycle",
         [](Engine& e) {
             e.channels[1].noisePhase = 300000.25;
             e.channels[2].noisePhase = -5.0;
         }},
        {"a phase beyond the cycle", [](Engine& e) { e.channels[3].phase = 50000.0; }},
    };
    for (const Poke& poke : pokes) {
        fast = makeFast();
        plain = std::make_unique<Engine>();
        loadSongInBoth(song);
        poke.apply(*fast);
        poke.apply(*plain);
        expectSameBlocks(4, poke.what);
        if (HasFailure()) return;
    }
}

TEST_P(TwinEngines, SingleChannelRendersAsTheReference) {
    Dice dice(11);
    loadSongInBoth(randomSong(dice));
    for (int round = 0; round < 30; ++round) {
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
            const std::int32_t length = round % 3 == 0 ? 4 * dice.between(1, 3000) : BLOCK_BYTES;
            std::vector<std::int16_t> a(static_cast<std::size_t>(length / 2 + 2), 5);
            std::vector<std::int16_t> b(a.size(), 5);
            fast->renderChannel(channel, a.data(), length);
            referenceRenderChannel(*plain, channel, b.data(), length);
            ASSERT_EQ(firstDifference(a, b), -1) << "round " << round << ", channel " << channel;
        }
        expectSameState("round " + std::to_string(round));
        if (HasFailure()) return;
    }
}

// Counting wrapped samples changes no sample and counts what the reference counts: random
// songs at gains that wrap, a channel at its own mix gain, and partial blocks.
TEST_P(TwinEngines, CountingWrappedSamplesChangesNothing) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        fast = makeFast();
        plain = std::make_unique<Engine>();
        referenceWrapped = 0;
        fast->options.countWrappedSamples = true;
        Dice dice(seed);
        const double gains[] = {1.0, 2.7, 300000.0};
        fast->setMasterGain(gains[seed % 3]);
        plain->setMasterGain(gains[seed % 3]);
        loadSongInBoth(randomSong(dice));
        // One channel at its own gain, or all of them loud enough that the channel sums
        // themselves wrap, left and right.
        for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
            if (seed % 2 == 0 && channel != static_cast<int>(seed % 8)) continue;
            const double mixGain = seed % 2 == 0 ? 0.6 : 6.0;
            fast->channels[channel].mixGain = plain->channels[channel].mixGain = mixGain;
        }
        const std::string what = "counting, seed " + std::to_string(seed);
        expectSameBlocks(30, what);
        expectSameBlocks(2, what + ", partial blocks", 4 * dice.between(1, 1499));
        if (HasFailure()) return;
        EXPECT_EQ(fast->wrappedSamples, referenceWrapped) << what;
        if (gains[seed % 3] > 1000.0) {
            EXPECT_GT(fast->wrappedSamples, 0u) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, TwinEngines, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& paramInfo) {
                             return std::string(paramInfo.param ? "Wide" : "Plain");
                         });

} // namespace
} // namespace chimora
