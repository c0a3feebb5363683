// Hears of every signal the scheduler starts, for a log of what played when (the headless
// program prints one line each), and of each one that was due or asked for but stayed silent.
// Window thread, called right after the signal has started or been let go.
#pragma once

#include "local_time_source.h"

#include <chrono>
#include <string>

namespace chimora {

enum class SignalKind { quarter, half, hour, melody, random };

// What became of a signal that was due or asked for.
enum class SignalOutcome {
    started,    // it sounds (a melody with no song file to play passes silently)
    quietHours, // the quiet hours silence it
    unreadable, // the song file picked cannot be read: `problem` says why
    busy,       // a random song asked for while a song or chime plays
    minute59,   // a random song asked for in minute 59, which the hour's signals own
};

struct StartedSignal {
    LocalTime at; // the scheduler's clock when the signal started
    SignalKind kind;
    std::string songName; // bare file name of a song; empty for a chime or a melody with none
    SignalOutcome outcome = SignalOutcome::started;
    std::string problem{}; // for an unreadable song file, why, in a few words
    // How long after its second the signal's first sample played, when it could not be on
    // time; 0 when it was (or when the program does not know, as on the 300 ms timer).
    std::chrono::milliseconds late{0};
};

class SignalObserver {
public:
    virtual ~SignalObserver() = default;
    virtual void signalStarted(const StartedSignal& signal) = 0;
};

} // namespace chimora
