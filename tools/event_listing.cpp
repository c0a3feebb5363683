// Event buffers as pairs for tools, or decoded for people. The times come from the engine's own
// sequencer, stepped on a copy of the channel's stream without rendering, each step counted as
// the voice generator counts it (step_frames.h).
#include "event_listing.h"

#include "instrument.h"
#include "sequencer_observer.h"
#include "step_frames.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace chimora {

void writeEventListing(const Engine& engine, std::ostream& out) {
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        const std::uint8_t* events = engine.eventBuffers[channel];
        out << channel << ':';
        for (int offset = 0; offset + 1 < EVENT_BUFFER_BYTES; offset += 2) {
            out << ' ' << int{events[offset]} << ',' << int{events[offset + 1]};
            if (events[offset] == EV_STREAM_END) break;
        }
        out << '\n';
    }
}

namespace {

struct Moment {
    std::uint64_t frames = 0;
    std::uint64_t ticks = 0;
};

// At most this many events are followed per channel: enough for any song that ends, and a
// bound for a loop that never reaches some of its events.
constexpr std::uint64_t FOLLOWED_EVENTS_LIMIT = 1000000;

int streamEndOffset(const std::uint8_t* events) {
    for (int offset = 0; offset + 1 < EVENT_BUFFER_BYTES; offset += 2) {
        if (events[offset] == EV_STREAM_END) return offset;
    }
    return EVENT_BUFFER_BYTES - 2;
}

// Notes, for each event slot up to the stream's end, the moment the sequencer first reads it.
class FirstReads final : public SequencerObserver {
public:
    explicit FirstReads(int endOffset) : moments_(static_cast<std::size_t>(endOffset / 2 + 1)) {}

    void eventRead(std::int32_t position, std::uint8_t code, std::uint8_t argument) override {
        ++eventsRead_;
        if (code <= EV_LAST_NOTE) stepTicks_ = argument;
        const auto slot = static_cast<std::size_t>(position / 2);
        if (position < 0 || slot >= moments_.size() || moments_[slot]) return;
        moments_[slot] = now_;
        ++slotsSeen_;
    }

    // The step the sequencer just set up has run out: `frames` later, its ticks on.
    void stepDone(std::int64_t frames) {
        now_.frames += static_cast<std::uint64_t>(frames);
        now_.ticks += stepTicks_;
    }

    bool followMore() const {
        return slotsSeen_ < moments_.size() && eventsRead_ < FOLLOWED_EVENTS_LIMIT;
    }
    std::vector<std::optional<Moment>> moments() const { return moments_; }

private:
    std::vector<std::optional<Moment>> moments_;
    std::size_t slotsSeen_ = 0;
    std::uint64_t eventsRead_ = 0;
    Moment now_;
    std::uint8_t stepTicks_ = 0;
};

// The first moment the sequencer reads each event slot: the channel started on an engine of
// its own and stepped until it stops, every slot has been read or the bound is reached.
std::vector<std::optional<Moment>> firstReadMoments(const std::uint8_t* events, int endOffset) {
    constexpr int CHANNEL = 0;
    const auto engine = std::make_unique<Engine>();
    std::memcpy(engine->eventBuffers[CHANNEL], events, EVENT_BUFFER_BYTES);
    const ChannelState& state = engine->channels[CHANNEL];
    FirstReads reads(endOffset);
    engine->startChannel(CHANNEL, reads);
    while (state.active != 0 && reads.followMore() && countsExactly(state.stepSamples)) {
        reads.stepDone(framesLasting(state.stepSamples));
        engine->stepEvents(CHANNEL, reads);
    }
    return reads.moments();
}

std::string noteName(std::uint8_t note) {
    static const char* const NAMES[] = {"c",  "c+", "d",  "d+", "e",  "f",
                                        "f+", "g",  "g+", "a",  "a+", "b"};
    return std::string(NAMES[note % 12]) + std::to_string(note / 12);
}

std::string instrumentName(std::uint8_t instrument) {
    static const char* const FAMILIES[] = {"short pulse", "pulse",      "sawtooth",
                                           "triangle",    "long noise", "short noise"};
    const int family = instrumentFamily(instrument);
    return family < FAMILY_SILENT ? FAMILIES[family] : "silent";
}

std::string decode(std::uint8_t code, std::uint8_t argument) {
    const int value = argument;
    const int signedValue = static_cast<std::int8_t>(argument);
    switch (code) {
    case EV_REST: return "rest " + std::to_string(value) + " ticks";
    case EV_TRANSPOSE: return "transpose " + std::to_string(signedValue);
    case EV_VOLUME_STEP: return argument == 1 ? "volume up" : "volume down";
    case EV_FILTER: return "filter " + std::to_string(value);
    case EV_TEMPO_FRACTION:
        return "tempo fraction ." + std::string(value < 10 ? "0" : "") + std::to_string(value);
    case EV_PAN: return "pan " + std::to_string(value);
    case EV_VIBRATO_DELAY: return "vibrato delay " + std::to_string(value);
    case EV_REPEAT_BREAK: return "repeat break";
    case EV_REPEAT_END: return "repeat end, " + std::to_string(value) + " passes";
    case EV_REPEAT_START: return "repeat start";
    case EV_VIBRATO: return "vibrato " + std::to_string(value);
    case EV_SWEEP: return "sweep " + std::to_string(signedValue);
    case EV_INSTRUMENT:
        return "instrument @" + std::to_string(value) + " (" + instrumentName(argument) + ")";
    case EV_DETUNE: return "detune " + std::to_string(signedValue) + " cents";
    case EV_LOOP_POINT: return "loop point";
    case EV_TIE: return "tie";
    case EV_GATE: return "gate " + std::to_string(value) + "/8";
    case EV_SUSTAIN: return "sustain " + std::to_string(value);
    case EV_DECAY: return "decay " + std::to_string(value);
    case EV_ATTACK: return "attack " + std::to_string(value);
    case EV_VOLUME: return "volume " + std::to_string(value);
    case EV_TEMPO: return "tempo " + std::to_string(value);
    case EV_END: return "end (x): the channel stops";
    case EV_STREAM_END:
        return "end of stream: the channel loops back to L, or stops if it "
               "has played no note";
    default: return "note " + noteName(code) + " " + std::to_string(value) + " ticks";
    }
}

std::string timeColumn(const std::optional<Moment>& moment) {
    char text[48];
    if (!moment) {
        std::snprintf(text, sizeof text, "%10s %7s", "-", "-");
    } else {
        std::snprintf(text, sizeof text, "%9.3fs %7llu",
                      static_cast<double>(moment->frames) / SAMPLE_RATE,
                      static_cast<unsigned long long>(moment->ticks));
    }
    return text;
}

} // namespace

void writeReadableEventListing(const Engine& engine, std::ostream& out) {
    out << "channel      time   ticks  event\n";
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        const std::uint8_t* events = engine.eventBuffers[channel];
        if (events[0] == EV_END) {
            out << "      " << channel << "                     (empty)\n";
            continue;
        }
        const int endOffset = streamEndOffset(events);
        const auto moments = firstReadMoments(events, endOffset);
        for (int offset = 0; offset <= endOffset; offset += 2) {
            out << "      " << channel << ' '
                << timeColumn(moments[static_cast<std::size_t>(offset / 2)]) << "  "
                << decode(events[offset], events[offset + 1]) << '\n';
            if (events[offset] == EV_END) break;
        }
    }
}

} // namespace chimora
