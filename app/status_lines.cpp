/*
 * Builds the one-line text reports: a signal's time, kind, song name, lateness and missing sound;
 * the sound-lost and sound-back lines; and a summary of the four switches and the volume step.
 * Each report line starts with the zero-padded HH:MM:SS of its time.
 */
#include "status_lines.h"

#include <cstdio>

namespace chimora {
namespace {

const char* kindName(SignalKind kind) {
    switch (kind) {
    case SignalKind::quarter: return "quarter";
    case SignalKind::half: return "half";
    case SignalKind::hour: return "hour";
    case SignalKind::melody: return "melody";
    case SignalKind::random: return "random";
    }
    // Reached only for a value outside the five named kinds.
    return "?";
}

bool isSong(SignalKind kind) { return kind == SignalKind::melody || kind == SignalKind::random; }

std::string timeText(const LocalTime& at) {
    char time[24]; // room for any three 16-bit values
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", at.hour, at.minute, at.second);
    return time;
}

} // namespace

std::string signalLine(const StartedSignal& signal, bool heard) {
    std::string line = timeText(signal.at) + " " + kindName(signal.kind);
    // Only melody and random signals name a song, and an empty name prints as "(none)".
    if (isSong(signal.kind)) line += " " + (signal.songName.empty() ? "(none)" : signal.songName);
    if (signal.late.count() > 0) line += " (late " + std::to_string(signal.late.count()) + " ms)";
    if (!heard) line += " (no sound)";
    return line;
}

std::string soundLostLine(const LocalTime& at, const std::string& problem) {
    return timeText(at) + " sound lost: " + problem;
}

std::string soundBackLine(const LocalTime& at) { return timeText(at) + " sound back"; }

std::string settingsSummary(const Settings& settings) {
    static constexpr const char* SWITCH_NAMES[SWITCH_COUNT] = {"melody", "hour", "half", "quarter"};
    static constexpr const char* STEP_NAMES[VOLUME_STEP_COUNT] = {"+3db", "0db", "-3db", "-6db"};
    std::string summary;
    for (int i = 0; i < SWITCH_COUNT; ++i) {
        summary += std::string(SWITCH_NAMES[i]) + (settings.featureFlags[i] ? " on, " : " off, ");
    }
    // A melody gain that matches none of the step gains reports the default step.
    int step = DEFAULT_VOLUME_STEP;
    for (int s = 0; s < VOLUME_STEP_COUNT; ++s) {
        // There is no break, so when two steps share a gain the later step wins.
        if (settings.melodyGain == volumeStepGains[s]) step = s;
    }
    return summary + "volume " + STEP_NAMES[step];
}

} // namespace chimora
