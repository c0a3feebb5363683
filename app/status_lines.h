// The one-line reports of a program without a window: what the settings file chose, each
// signal as it starts, and the sound going and coming back.
#pragma once

#include "settings.h"
#include "signal_observer.h"

#include <string>

namespace chimora {

// "HH:MM:SS kind", and for a melody or random song a space and the file's name, or "(none)"
// when no song file matched; for example "13:59:30 melody 13b.mml". A signal that started late
// says by how much: "13:59:57 hour (late 420 ms)"; one that nobody hears ends in " (no sound)".
// A signal that stayed silent says why: "22:15:00 quarter (quiet hours)", "13:59:30 melody
// 13x.mml (unreadable: a folder)", "14:03:12 random (not now: a song or chime is playing)".
std::string signalLine(const StartedSignal& signal, bool heard = true);

// "HH:MM:SS sound lost: why" and "HH:MM:SS sound back".
std::string soundLostLine(const LocalTime& at, const std::string& problem);
std::string soundBackLine(const LocalTime& at);

// The four switches and the volume step as the menu names them, for example
// "melody on, hour on, half off, quarter on, volume 0db".
std::string settingsSummary(const Settings& settings);

} // namespace chimora
