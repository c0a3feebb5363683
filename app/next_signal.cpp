/*
 * Checks each fixed row's second of the hour against now, and keeps the smallest wrap-around
 * distance among the rows whose switch is on.
 */
#include "next_signal.h"

#include <algorithm>

namespace chimora {
namespace {

constexpr int SECONDS_PER_HOUR = 3600;

struct SignalRow {
    int switchIndex;
    int secondOfHour;
};

constexpr SignalRow SIGNAL_ROWS[] = {
    {SWITCH_QUARTER, 15 * 60},     {SWITCH_HALF, 30 * 60},      {SWITCH_QUARTER, 45 * 60},
    {SWITCH_MELODY, 59 * 60 + 30}, {SWITCH_HOUR, 59 * 60 + 57},
};

} // namespace

std::optional<int> secondsUntilNextSignal(const LocalTime& now, const Settings& settings) {
    const int secondOfHour = now.minute * 60 + now.second;
    std::optional<int> soonest;
    for (const SignalRow& row : SIGNAL_ROWS) {
        if (!settings.featureFlags[row.switchIndex]) continue;
        // Adding an hour before the modulo keeps a row already passed positive: at 50:00 the 15:00
        // quarter gives (900 - 3000 + 3600) % 3600 = 1500.
        const int seconds = (row.secondOfHour - secondOfHour + SECONDS_PER_HOUR) % SECONDS_PER_HOUR;
        soonest = std::min(soonest.value_or(seconds), seconds);
    }
    return soonest;
}

} // namespace chimora
