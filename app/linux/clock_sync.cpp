/*
 * Reads the kernel's clock state with a read-only adjtimex call. A failed call means unknown,
 * TIME_ERROR or the STA_UNSYNC flag means unsynchronised, and anything else means synchronised.
 * clockSyncLine turns each state into its start-up line.
 */
#include "clock_sync.h"

#include <sys/timex.h>

namespace chimora {

ClockSync systemClockSync() {
    timex query{}; // modes 0: read only
    const int state = ::adjtimex(&query);
    if (state < 0) return ClockSync::unknown;
    if (state == TIME_ERROR || (query.status & STA_UNSYNC) != 0) return ClockSync::unsynchronised;
    return ClockSync::synchronised;
}

std::string clockSyncLine(ClockSync sync) {
    switch (sync) {
    case ClockSync::synchronised: return "system clock synchronised";
    case ClockSync::unsynchronised:
        return "system clock not synchronised: the signals follow its drift";
    case ClockSync::unknown: break;
    }
    return "system clock: whether it is synchronised is unknown";
}

} // namespace chimora
