#include "quiet_hours_setting.h"

#include "app_paths.h"

namespace chimora {
namespace {

constexpr char SECTION[] = "chimora";
constexpr char KEY[] = "quiet";
// Longer than any well-formed value, so that a long wrong one is reported rather than cut to
// something that parses.
constexpr std::size_t VALUE_BUFFER_CHARS = 64;

} // namespace

QuietHoursSetting loadQuietHours(ProfileStrings& profile) {
    const std::string value =
        profile.readString(settingsFilePath().c_str(), SECTION, KEY, "", VALUE_BUFFER_CHARS);
    if (value.empty()) return {};
    const std::optional<QuietHours> quiet = parseQuietHours(value);
    return {quiet, quiet ? std::string() : value};
}

void saveQuietHours(ProfileStrings& profile, const std::optional<QuietHours>& quiet) {
    const std::string value = quiet ? quietHoursText(quiet) : std::string();
    profile.writeString(settingsFilePath().c_str(), SECTION, KEY, value.c_str());
}

} // namespace chimora
