// Quiet hours: the "HH-HH" text, the hours a span covers, which signals the scheduler silences
// (each belongs to the hour it announces), and the key in the settings file.
#include "quiet_hours.h"
#include "quiet_hours_setting.h"
#include "scheduler_rig.h"
#include "status_lines.h"
#include "system_services.h"
#include "temp_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace chimora {
namespace {

using namespace chimora::testing;

TEST(QuietHoursTest, ReadsTwoDifferentHoursAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> hours;
    };
    const Case cases[] = {
        {"22-07", std::pair{22, 7}}, {"7-22", std::pair{7, 22}}, {"00-23", std::pair{0, 23}},
        {"23-0", std::pair{23, 0}},  {"22-22", std::nullopt},    {"24-07", std::nullopt},
        {"22-", std::nullopt},       {"-07", std::nullopt},      {"22:07", std::nullopt},
        {"", std::nullopt},          {"none", std::nullopt},     {"022-07", std::nullopt},
        {"22-07-01", std::nullopt},  {"+2-07", std::nullopt},    {"22 - 07", std::nullopt},
    };
    for (const Case& item : cases) {
        const std::optional<QuietHours> quiet = parseQuietHours(item.text);
        ASSERT_EQ(quiet.has_value(), item.hours.has_value()) << item.text;
        if (!quiet) continue;
        EXPECT_EQ(std::pair(quiet->startHour, quiet->endHour), *item.hours) << item.text;
    }
    EXPECT_EQ(quietHoursText(parseQuietHours("7-9")), "07-09");
    EXPECT_EQ(quietHoursText(std::nullopt), "none");
}

TEST(QuietHoursTest, SpanRunsFromTheStartHourUpToTheEndHourAcrossMidnight) {
    const auto silenced = [](const char* span) {
        std::string hours;
        for (int hour = 0; hour < 24; ++hour)
            hours += parseQuietHours(span)->silences(hour) ? 'q' : '.';
        return hours;
    };
    //                          0         1         2
    //                          012345678901234567890123
    EXPECT_EQ(silenced("22-07"), "qqqqqqq...............qq");
    EXPECT_EQ(silenced("13-15"), ".............qq.........");
    EXPECT_EQ(silenced("23-00"), ".......................q");
    EXPECT_EQ(silenced("00-01"), "q.......................");
}

// --- The scheduler ----------------------------------------------------------------------------

class SignalLines final : public SignalObserver {
public:
    void signalStarted(const StartedSignal& signal) override {
        lines.push_back(signalLine(signal));
    }
    std::vector<std::string> lines;
};

struct QuietCase {
    const char* span; // "none" for no quiet hours
    int hour, minute, second;
    bool silenced;
};

void PrintTo(const QuietCase& item, std::ostream* out) {
    *out << item.span << " at " << item.hour << ":" << item.minute << ":" << item.second;
}

class QuietSchedulerTest : public SchedulerTest, public ::testing::WithParamInterface<QuietCase> {
protected:
    void SetUp() override {
        for (int hour = 0; hour < 24; ++hour) {
            char prefix[16]; // room for any int, so the compiler sees no truncation
            std::snprintf(prefix, sizeof prefix, "%02d", hour);
            addSongs(prefix + std::string("*.mml"), {prefix + std::string("a.mml")});
        }
        scheduler.setSignalObserver(&log);
    }
    SignalLines log;
};

// A tick in the second before, then one at the time: the row fires on the change.
TEST_P(QuietSchedulerTest, SignalIsSilencedWhenTheHourItAnnouncesIsQuiet) {
    const QuietCase& item = GetParam();
    scheduler.setQuietHours(parseQuietHours(item.span));
    tickAt(item.hour, item.minute, item.second - 1);
    tickAt(item.hour, item.minute, item.second);
    ASSERT_EQ(log.lines.size(), 1u);
    const bool saysQuiet = log.lines[0].ends_with(" (quiet hours)");
    EXPECT_EQ(saysQuiet, item.silenced) << log.lines[0];
    EXPECT_EQ(isRunning(0), !item.silenced) << log.lines[0];
    EXPECT_EQ(files.reads.empty(), item.silenced || item.minute != 59 || item.second != 30);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, QuietSchedulerTest, ::testing::Values(
    QuietCase{"22-07", 21, 45, 0, false},
    QuietCase{"22-07", 21, 59, 30, true},  // the melody before 22:00
    QuietCase{"22-07", 21, 59, 57, true},  // the hour signal of 22:00
    QuietCase{"22-07", 22, 15, 0, true},
    QuietCase{"22-07", 0, 30, 0, true},    // past midnight
    QuietCase{"22-07", 6, 45, 0, true},
    QuietCase{"22-07", 6, 59, 30, false},  // the melody before 07:00
    QuietCase{"22-07", 6, 59, 57, false},  // the hour signal of 07:00
    QuietCase{"13-15", 12, 59, 57, true},
    QuietCase{"13-15", 14, 30, 0, true},
    QuietCase{"13-15", 14, 59, 30, false},
    QuietCase{"none", 21, 59, 30, false}));
// clang-format on

TEST_F(SchedulerTest, RandomSongAskedForInQuietHoursPlays) {
    addSongs("*.mml", {"7.mml"});
    scheduler.setQuietHours(parseQuietHours("22-07"));
    listenAt(23, 10, 0);
    EXPECT_TRUE(isRunning(0));
    EXPECT_EQ(files.reads, std::vector<std::string>{songFolderPath("7.mml")});
}

// A silenced melody still picks (and draws for) its song, so the night changes no later pick:
// the pick at 06:59:30 is the sixth number drawn, as on a clock without quiet hours.
TEST_F(SchedulerTest, SilencedMelodyStillDrawsSoLaterPicksAreUnchanged) {
    const std::vector<std::string> songs = {"06a.mml", "06b.mml", "06c.mml", "06d.mml",
                                            "06e.mml", "06f.mml", "06g.mml"};
    addSongs("05*.mml", {"05a.mml", "05b.mml"});
    addSongs("06*.mml", songs);
    scheduler.setQuietHours(parseQuietHours("22-07"));
    for (int hour : {5, 6}) {
        tickAt(hour, 59, 29); // one draw for the second
        tickAt(hour, 59, 30); // one for the second, one for the pick
    }
    const std::size_t pick = static_cast<std::size_t>(nthRandom(6)) % songs.size();
    EXPECT_EQ(files.reads, std::vector<std::string>{songFolderPath(songs[pick])})
        << "the melody before 06:00 is silent and reads nothing; the one before 07:00 plays";
}

// --- The settings file ------------------------------------------------------------------------

TEST(QuietHoursSettingTest, KeyInSectionChimoraWrittenAtOnceAndReadBack) {
    TempDirectory folder;
    WorkingDirectory inFolder{folder.path()};
    SystemProfileStrings profile;
    EXPECT_FALSE(loadQuietHours(profile).quiet) << "missing file";
    writeFile("switch.ini", "[kinou]\r\nmenu0=0\r\n");
    saveQuietHours(profile, QuietHours{22, 7});
    EXPECT_EQ(quietHoursText(loadQuietHours(profile).quiet), "22-07");
    EXPECT_EQ(profile.readString(settingsFilePath().c_str(), "chimora", "quiet", "", 64), "22-07");
    EXPECT_EQ(profile.readString(settingsFilePath().c_str(), "kinou", "menu0", "", 64), "0");
    saveQuietHours(profile, std::nullopt);
    EXPECT_EQ(profile.readString(settingsFilePath().c_str(), "chimora", "quiet", "x", 64), "");
    const QuietHoursSetting none = loadQuietHours(profile);
    EXPECT_FALSE(none.quiet);
    EXPECT_EQ(none.malformedValue, "");
    profile.writeString(settingsFilePath().c_str(), "chimora", "quiet", "22-24");
    const QuietHoursSetting malformed = loadQuietHours(profile);
    EXPECT_FALSE(malformed.quiet);
    EXPECT_EQ(malformed.malformedValue, "22-24");
}

} // namespace
} // namespace chimora
