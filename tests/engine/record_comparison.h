// Comparing two engines' records field by field, for the equivalence tests.
#pragma once

#include "engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace chimora::testing {

// Every running value bit for bit, so that a difference shows where it starts rather than
// blocks later in the sound.
inline void expectSameRecords(const Engine& first, const Engine& second, const std::string& what) {
    // Engine-wide values come first, then each channel's record in turn, so the first failure
    // names the earliest field that differs.
    EXPECT_EQ(first.noiseRegister, second.noiseRegister) << what;
    EXPECT_EQ(first.lastNoiseMode, second.lastNoiseMode) << what;
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        const ChannelState& a = first.channels[channel];
        const ChannelState& b = second.channels[channel];
        // Labels every failure with the caller's description and the channel number, such as
        // "block 3, channel 5".
        const std::string where = what + ", channel " + std::to_string(channel);
        // All eleven double fields are paired with their names, so that one loop can check and
        // report them alike.
        const std::pair<const char*, std::pair<double, double>> doubles[] = {
            {"phase", {a.phase, b.phase}},
            {"frequency", {a.frequency, b.frequency}},
            {"sweepOffset", {a.sweepOffset, b.sweepOffset}},
            {"vibratoOffset", {a.vibratoOffset, b.vibratoOffset}},
            {"vibratoStep", {a.vibratoStep, b.vibratoStep}},
            {"envelopeLevel", {a.envelopeLevel, b.envelopeLevel}},
            {"noisePhase", {a.noisePhase, b.noisePhase}},
            {"filterLeft", {a.filterLeft, b.filterLeft}},
            {"filterRight", {a.filterRight, b.filterRight}},
            {"stepSamples", {a.stepSamples, b.stepSamples}},
            {"gateSamples", {a.gateSamples, b.gateSamples}},
        };
        for (const auto& [name, values] : doubles) {
            // Compares the bytes, not the values: == calls 0.0 and -0.0 equal and a NaN unequal to
            // itself, while the two engines must agree bit for bit. The message still prints both
            // values as numbers.
            EXPECT_EQ(std::memcmp(&values.first, &values.second, sizeof(double)), 0)
                << where << ": " << name << " " << values.first << " vs " << values.second;
        }
        // The remaining fields are compared with plain ==.
        EXPECT_EQ(a.envelopePhase, b.envelopePhase) << where;
        EXPECT_EQ(a.envelopeRestart, b.envelopeRestart) << where;
        EXPECT_EQ(a.keyOn, b.keyOn) << where;
        EXPECT_EQ(a.active, b.active) << where;
        EXPECT_EQ(a.readPos, b.readPos) << where;
        EXPECT_EQ(a.noiseLevel, b.noiseLevel) << where;
        EXPECT_EQ(a.vibratoCounter, b.vibratoCounter) << where;
        EXPECT_EQ(a.vibratoDelayLeft, b.vibratoDelayLeft) << where;
    }
}

} // namespace chimora::testing
