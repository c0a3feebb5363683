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
    return "?";
}

bool isSong(SignalKind kind) { return kind == SignalKind::melody || kind == SignalKind::random; }

// The song's name, "(none)" when no file matched, or why nothing was picked at all.
std::string songPart(const StartedSignal& signal) {
    switch (signal.outcome) {
    case SignalOutcome::started: return signal.songName.empty() ? "(none)" : signal.songName;
    case SignalOutcome::unreadable:
        return (signal.songName.empty() ? "" : signal.songName + " ") +
               (signal.problem.empty() ? "(unreadable)" : "(unreadable: " + signal.problem + ")");
    case SignalOutcome::quietHours: return "(quiet hours)";
    case SignalOutcome::busy: return "(not now: a song or chime is playing)";
    case SignalOutcome::minute59:
        return "(not now: minute 59 belongs to the melody and the hour signal)";
    }
    return "";
}

std::string timeText(const LocalTime& at) {
    char time[24]; // room for any three 16-bit values
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", at.hour, at.minute, at.second);
    return time;
}

} // namespace

std::string signalLine(const StartedSignal& signal, bool heard) {
    std::string line = timeText(signal.at) + " " + kindName(signal.kind);
    if (isSong(signal.kind)) {
        line += ' ';
        line += songPart(signal);
    } else if (signal.outcome == SignalOutcome::quietHours) {
        line += " (quiet hours)";
    }
    if (signal.outcome != SignalOutcome::started) return line;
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
    int step = DEFAULT_VOLUME_STEP;
    for (int s = 0; s < VOLUME_STEP_COUNT; ++s) {
        if (settings.melodyGain == volumeStepGains[s]) step = s;
    }
    return summary + "volume " + STEP_NAMES[step];
}

} // namespace chimora
