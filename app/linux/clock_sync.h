// Whether the system clock is kept synchronised (by NTP or a like service): the signals are
// exactly on the clock's seconds, and only as right as the clock itself. Linux only.
#pragma once

#include <string>

namespace chimora {

enum class ClockSync { synchronised, unsynchronised, unknown };

// The kernel's own view (adjtimex): unsynchronised when no service disciplines the clock.
ClockSync systemClockSync();

// The headless program's start line, such as "system clock synchronised".
std::string clockSyncLine(ClockSync sync);

} // namespace chimora
