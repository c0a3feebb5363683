// When the schedule next starts a signal, for trying a lost sound device again just before.
#pragma once

#include "local_time_source.h"
#include "settings.h"

#include <optional>

namespace chimora {

// Seconds from `now` to the next schedule row that starts a signal the switches allow (the
// quarter chimes at minutes 15 and 45, the half-hour chime at 30, the melody at 59:30, the
// hour signal at 59:57), 0 when one starts at `now`; nothing when every switch is off.
std::optional<int> secondsUntilNextSignal(const LocalTime& now, const Settings& settings);

} // namespace chimora
