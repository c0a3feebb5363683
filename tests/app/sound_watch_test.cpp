// The Linux program's watch over its sound: the reports when it goes and comes back, the tries
// just before a signal, and the lines the headless mode prints for them.
#include "next_signal.h"
#include "sound_watch.h"
#include "status_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chimora {
namespace {

struct FakeSound final : SoundStatus, SoundObserver {
    std::string soundProblem() const override { return problem; }
    void retrySoundNow() override { ++retries; }
    void soundLost(const std::string& why) override { reports.push_back("lost: " + why); }
    void soundBack() override { reports.push_back("back"); }

    std::string problem;
    int retries = 0;
    std::vector<std::string> reports;
};

TEST(SoundWatchTest, ReportsEachLossWithItsReasonAndEachReturnOnce) {
    FakeSound sound;
    SoundWatch watch(sound);
    watch.setObserver(&sound);
    sound.problem = "no server";
    watch.check(); // a start without sound is a loss too
    watch.check();
    sound.problem = "still no server"; // a new reason alone is no change
    watch.check();
    EXPECT_FALSE(watch.hasSound());
    sound.problem.clear();
    watch.check();
    watch.check();
    EXPECT_TRUE(watch.hasSound());
    EXPECT_EQ(sound.reports, (std::vector<std::string>{"lost: no server", "back"}));
}

TEST(SoundWatchTest, TriesTheDeviceOnceASecondInTheThreeSecondsBeforeASignalOnly) {
    FakeSound sound;
    SoundWatch watch(sound);
    Settings settings;
    sound.problem = "gone";
    watch.check();
    // Ticks three times a second from 14:55 to 15:01: tries at 14:57, 14:58 and 14:59.
    for (int second = 55; second < 60; ++second) {
        for (int tick = 0; tick < 3; ++tick)
            watch.beforeSignals({14, 14, std::uint16_t(second)}, settings);
    }
    for (int tick = 0; tick < 3; ++tick) watch.beforeSignals({14, 15, 0}, settings);
    EXPECT_EQ(sound.retries, 3);

    // With sound, or with the quarter switch off, nothing is tried.
    sound.problem.clear();
    watch.check();
    watch.beforeSignals({14, 44, 58}, settings);
    sound.problem = "gone";
    watch.check();
    settings.featureFlags[SWITCH_QUARTER] = 0;
    watch.beforeSignals({14, 44, 58}, settings);
    EXPECT_EQ(sound.retries, 3);
}

TEST(NextSignalTest, CountsToTheNextSignalTheSwitchesAllow) {
    struct Case {
        LocalTime now;
        std::uint8_t flags[SWITCH_COUNT]; // melody, hour, half, quarter
        std::optional<int> seconds;
    };
    const Case cases[] = {
        {{13, 14, 57}, {1, 1, 1, 1}, 3},           {{13, 15, 0}, {1, 1, 1, 1}, 0},
        {{13, 15, 1}, {1, 1, 1, 1}, 899},          // the half-hour chime
        {{13, 15, 1}, {1, 1, 0, 1}, 1799},         // then the quarter at 45
        {{13, 59, 31}, {1, 1, 1, 1}, 26},          // the hour signal at 59:57
        {{13, 59, 58}, {0, 1, 0, 0}, 3599},        // next hour's
        {{13, 59, 58}, {0, 0, 0, 1}, 15 * 60 + 2}, // over the hour
        {{13, 0, 0}, {0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        Settings settings;
        std::copy(std::begin(c.flags), std::end(c.flags), settings.featureFlags);
        EXPECT_EQ(secondsUntilNextSignal(c.now, settings), c.seconds)
            << c.now.minute << ":" << c.now.second;
    }
}

TEST(StatusLinesTest, SoundLinesAndSignalsNobodyHeard) {
    EXPECT_EQ(soundLostLine({14, 14, 48}, "ALSA device \"default\" failed"),
              "14:14:48 sound lost: ALSA device \"default\" failed");
    EXPECT_EQ(soundBackLine({14, 14, 50}), "14:14:50 sound back");
    EXPECT_EQ(signalLine({{14, 15, 0}, SignalKind::quarter, ""}, false),
              "14:15:00 quarter (no sound)");
    EXPECT_EQ(signalLine({{13, 59, 30}, SignalKind::melody, "13a.mml"}, true),
              "13:59:30 melody 13a.mml");
}

} // namespace
} // namespace chimora
