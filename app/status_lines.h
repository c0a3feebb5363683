// The one-line reports of a program without a window: what the settings file chose, each
// signal as it starts, and the sound going and coming back.
#pragma once

#include "settings.h"
#include "signal_observer.h"

#include <string>

namespace chimora {

// "HH:MM:SS kind", and for a melody or random song a space and the file's name, or "(none)"
// for a melody that found no song file; for example "13:59:30 melody 13b.mml". A signal that
// started late says by how much: "13:59:57 hour (late 420 ms)"; one that nobody hears ends in
// " (no sound)".
std::string signalLine(const StartedSignal& signal, bool heard = true);

// "HH:MM:SS sound lost: why" and "HH:MM:SS sound back".
std::string soundLostLine(const LocalTime& at, const std::string& problem);
std::string soundBackLine(const LocalTime& at);

// The four switches and the volume step as the menu names them, for example
// "melody on, hour on, half off, quarter on, volume 0db".
std::string settingsSummary(const Settings& settings);

} // namespace chimora
