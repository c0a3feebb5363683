// Which quiet hours a run of the Linux program keeps: those of the command line (--quiet) for
// this run only, else those of switch.ini. Window thread only.
#pragma once

#include "profile_strings.h"
#include "quiet_hours.h"
#include "time_signal_scheduler.h"

#include <optional>
#include <string>

namespace chimora {

// Gives the scheduler its quiet hours: `commandLine` when given (an empty inner value meaning
// none), else the settings file's. Returns a warning for the user when the file's value was
// wanted but is malformed (read as none), else an empty text.
std::string applyQuietHours(TimeSignalScheduler& scheduler, ProfileStrings& profile,
                            const std::optional<std::optional<QuietHours>>& commandLine);

} // namespace chimora
