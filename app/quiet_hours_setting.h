// The quiet hours kept in the settings file: section "chimora", key "quiet", value "HH-HH", an
// empty or missing value meaning none. Only the Linux program reads and writes this key; the
// Windows program leaves it alone, so one file serves both. Window thread only.
#pragma once

#include "profile_strings.h"
#include "quiet_hours.h"

#include <optional>
#include <string>

namespace chimora {

struct QuietHoursSetting {
    std::optional<QuietHours> quiet; // none when missing, empty or malformed
    std::string malformedValue;      // the value when it was not "HH-HH", else empty
};

QuietHoursSetting loadQuietHours(ProfileStrings& profile);

// Writes the key at once: "22-07", or an empty value for none.
void saveQuietHours(ProfileStrings& profile, const std::optional<QuietHours>& quiet);

} // namespace chimora
