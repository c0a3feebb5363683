/*
 * Turns quiet-hours text "HH-HH" into a start and end hour, tests whether an announced hour falls
 * in that span, writes the span back as text, and maps a signal's time to the hour it announces.
 */
#include "quiet_hours.h"

#include <cstdio>

namespace chimora {
namespace {

constexpr int HOURS_PER_DAY = 24;

// One or two digits making an hour 0..23, or -1.
int hourField(std::string_view text) {
    if (text.empty() || text.size() > 2) return -1;
    int value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9') return -1;
        value = value * 10 + (digit - '0');
    }
    // Two digits can reach 99, so 24 and above are refused.
    return value < HOURS_PER_DAY ? value : -1;
}

} // namespace

bool QuietHours::silences(int hour) const {
    // Plain span: for 09-17 the hours 9 through 16 are silent.
    if (startHour < endHour) return hour >= startHour && hour < endHour;
    return hour >= startHour || hour < endHour; // the span wraps past midnight
}

std::optional<QuietHours> parseQuietHours(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const int start = hourField(text.substr(0, dash));
    const int end = hourField(text.substr(dash + 1));
    // Equal hours are refused; the wrapping test would silence every hour for them.
    if (start < 0 || end < 0 || start == end) return std::nullopt;
    return QuietHours{start, end};
}

std::string quietHoursText(const std::optional<QuietHours>& quiet) {
    if (!quiet) return "none";
    char text[16]; // two hours of at most two digits each
    std::snprintf(text, sizeof text, "%02d-%02d", quiet->startHour, quiet->endHour);
    return text;
}

// Minute 59 rolls over to the next hour modulo 24: 13:59 announces 14, and 23:59 announces 0.
int announcedHour(int hour, int minute) { return minute == 59 ? (hour + 1) % HOURS_PER_DAY : hour; }

} // namespace chimora
