// Quiet hours: a span of whole hours of the day in which the clock's own signals stay silent
// (a song the user asks for still plays). Written "HH-HH", start hour included, end hour not,
// wrapping at midnight: "22-07" is from 22:00 to 07:00.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace chimora {

struct QuietHours {
    int startHour = 0; // 0..23, the first silent hour
    int endHour = 0;   // 0..23, the first hour that sounds again; never equal to startHour

    // Whether a signal that announces this hour (0..23) is silenced.
    bool silences(int hour) const;
};

// "HH-HH" with hours 00..23 (one digit is taken too) and different start and end; anything
// else, the empty text included, gives nothing.
std::optional<QuietHours> parseQuietHours(std::string_view text);

// "22-07", or "none" for no quiet hours.
std::string quietHoursText(const std::optional<QuietHours>& quiet);

// The hour a signal at this time announces: a signal in minute 59 (the melody at second 30,
// the hour signal from second 57) belongs to the coming hour, every other to its own.
int announcedHour(int hour, int minute);

} // namespace chimora
