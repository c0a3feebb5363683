/*
 * Gives the scheduler quiet hours for this run: a --quiet value wins and switch.ini is not read at
 * all. Otherwise the file's setting is applied even when malformed, and only then is a warning
 * built.
 */
#include "quiet_hours_choice.h"

#include "quiet_hours_setting.h"

namespace chimora {

std::string applyQuietHours(TimeSignalScheduler& scheduler, ProfileStrings& profile,
                            const std::optional<std::optional<QuietHours>>& commandLine) {
    if (commandLine) {
        scheduler.setQuietHours(*commandLine);
        return {};
    }
    const QuietHoursSetting setting = loadQuietHours(profile);
    scheduler.setQuietHours(setting.quiet);
    // A malformed value has already been applied as none, so this only decides whether the user is
    // told.
    if (setting.malformedValue.empty()) return {};
    return "chimora: switch.ini: quiet=" + setting.malformedValue +
           " is not HH-HH (two different hours 00 to 23); no quiet hours";
}

} // namespace chimora
