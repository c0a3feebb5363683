// The reference mixer: a straightforward transcription of the frame loop, kept apart from the
// engine's optimised code so that the two can be compared. Each frame takes the engine's plain
// single-frame operations, voiceSample (with noiseShift) and envelopeStep.
#include "reference_mixer.h"

#include "instrument.h"
#include "sample_math.h"
#include "voice_tables.h"

#include <algorithm>
#include <cmath>

namespace chimora::testing {

namespace {

// Moves the sweep and the vibrato on by one frame and derives the frequency that the next frame's
// voiceSample uses.
void advancePitch(ChannelState& state) {
    state.sweepOffset = state.sweepOffset + state.sweepRate;
    // On the frame the delay counts down to zero, the vibrato already moves, because both tests
    // read the decremented value. For example, a delay of 1 becomes 0 and the vibrato steps in
    // that same frame.
    if (state.vibratoDelayLeft != 0) state.vibratoDelayLeft -= 1;
    if (state.vibratoDelayLeft == 0) {
        state.vibratoOffset = state.vibratoOffset + state.vibratoStep;
        state.vibratoCounter -= 1;
        // Each time the counter runs out, the step changes sign and the count restarts at 3500, so
        // the offset swings back and forth.
        if (state.vibratoCounter <= 0) {
            state.vibratoCounter = 3500;
            state.vibratoStep = -state.vibratoStep;
        }
    }
    // The sum is clamped to 0..20000. For example, a base of 440 with a sweep of -500 gives -60,
    // which plays as 0.
    double frequency = state.sweepOffset + state.baseFrequency + state.vibratoOffset;
    if (frequency < 0.0) frequency = 0.0;
    if (frequency > 20000.0) frequency = 20000.0;
    state.frequency = frequency;
}

// Counts one frame off the note. When the gate runs out, the key is released unless the note ties
// to the next one. When the step runs out, the sequencer reads the next events.
void countFrame(Engine& engine, int channel) {
    ChannelState& state = engine.channels[channel];
    if (!state.active) return;
    state.stepSamples = state.stepSamples - 1;
    state.gateSamples = state.gateSamples - 1;
    if (state.gateSamples < 1 && state.tieNext == 0) {
        state.keyOn = 0;
        // This instrument keeps its key on: only its frequency drops to zero.
        if (state.instrument == INSTRUMENT_HELD_TRIANGLE) {
            state.frequency = 0.0;
            state.keyOn = 1;
        }
    }
    if (state.stepSamples < 1) engine.stepEvents(channel);
}

} // namespace

void referenceRenderChannel(Engine& engine, int channel, std::int16_t* out,
                            std::int32_t lengthBytes) {
    ChannelState& state = engine.channels[channel];
    // Each frame is four bytes, two 16-bit samples. A partial frame still renders, so 6 bytes give
    // 2 frames.
    for (std::int64_t frame = 0; 4 * frame < lengthBytes; ++frame) {
        // The sample is taken before the pitch, the envelope and the sequencer advance, so each
        // change sounds from the next frame on.
        const StereoSample raw = engine.voiceSample(channel);
        advancePitch(state);
        const double level = engine.envelopeStep(channel, state.envelopeRestart);
        // The restart flag acts on this one frame only.
        state.envelopeRestart = 0;
        const double gain = volumeGains[voiceTableIndex(state.volume)];
        out[2 * frame] = toSample(raw.left * gain * level);
        out[2 * frame + 1] = toSample(raw.right * gain * level);
        countFrame(engine, channel);
    }
}

int referenceMixBlock(Engine& engine, std::int16_t* block, std::int32_t lengthBytes) {
    // Frames beyond the requested length are never written, so they stay zero and add silence for
    // every channel.
    std::int16_t scratch[BLOCK_SAMPLES] = {};
    std::int32_t exactSums[BLOCK_SAMPLES] = {};
    std::fill(block, block + BLOCK_SAMPLES, std::int16_t{0});
    const std::int32_t renderBytes = std::min(lengthBytes, std::int32_t{BLOCK_BYTES});
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        referenceRenderChannel(engine, channel, scratch, renderBytes);
        const double gain = engine.channels[channel].mixGain;
        for (int sample = 0; sample < BLOCK_SAMPLES; ++sample) {
            // The block wraps around like 16-bit arithmetic, while exactSums keeps the true total,
            // so that wrapping can be counted afterwards.
            const std::int16_t add = toSample(scratch[sample] * gain);
            block[sample] = wrapToSample(block[sample] + add);
            exactSums[sample] += add;
        }
    }
    int wrapped = 0;
    for (int sample = 0; sample < BLOCK_SAMPLES; ++sample) {
        const double scaled = block[sample] * engine.masterGain.load();
        block[sample] = toSample(scaled);
        const bool sumWrapped = exactSums[sample] < -32768 || exactSums[sample] > 32767;
        // A product counts as wrapped when its whole part lies outside the 16-bit range.
        const bool scaleWrapped = std::trunc(scaled) < -32768.0 || std::trunc(scaled) > 32767.0;
        if (sumWrapped || scaleWrapped) ++wrapped;
    }
    return wrapped;
}

} // namespace chimora::testing
