/*
 * Tests for ClockCommands on a real engine and scheduler. The fixture makes a fresh working
 * folder, so the settings file the commands write is "switch.ini" there. Each test calls
 * runCommand and then checks four things: the outcome, the settings fields, the fake menu's marks
 * and the file's text. The message boxes and the audio re-acquire write into one shared log, so a
 * test can check the order in which they happen. The MainMenuTest cases check that the static menu
 * tables line up with the command id tables.
 */
#include "clock_commands.h"
#include "scheduler_rig.h"
#include "system_services.h"
#include "temp_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chimora {
namespace {

using namespace chimora::testing;

// The device, logging into the list of the message boxes so that their order shows.
class LoggingAudio final : public AudioReacquire {
public:
    explicit LoggingAudio(std::vector<std::string>& log) : log_(log) {}
    // This writes into the same list as the message boxes. That lets the silent re-acquire test
    // see the device reopened between its two notices.
    void reacquireAudio() override { log_.push_back("reacquire"); }

private:
    std::vector<std::string>& log_;
};

// The commands on a real engine and scheduler, with the real settings file in a fresh folder.
class ClockCommandsTest : public SchedulerTest {
protected:
    // The file's lines joined with "|", whatever their line ends.
    std::string settingsFile() const {
        std::string lines;
        // Carriage returns are dropped and newlines become "|", so CRLF and LF files read the
        // same. For example, "[kinou]\r\nmenu0=1\r\n" becomes "[kinou]|menu0=1|".
        for (char c : readFile(folder.file("switch.ini"))) {
            if (c == '\n')
                lines += '|';
            else if (c != '\r')
                lines += c;
        }
        return lines;
    }

    TempDirectory folder;
    // This relies on member order: folder is declared above, so it exists before the working
    // directory moves into it.
    WorkingDirectory inFolder{folder.path()};
    SystemProfileStrings profile;
    FakeMenu menu;
    std::vector<std::string> log;
    LoggingMessages messages{log};
    LoggingAudio audio{log};
    // profile, menu, messages and audio are declared above this member, so they are built before
    // the commands take references to them.
    ClockCommands commands{lockedEngine, settings, scheduler, {profile, menu, messages, audio}};
};

TEST(MainMenuTest, CommandTablesFollowTheMenuOrder) {
    ASSERT_EQ(std::size(MAIN_MENU), 4u);
    const auto& switches = MAIN_MENU[SWITCH_MENU_POSITION].items;
    const auto& volumes = MAIN_MENU[VOLUME_MENU_POSITION].items;
    ASSERT_EQ(switches.size(), std::size_t{SWITCH_COUNT});
    ASSERT_EQ(volumes.size(), std::size_t{VOLUME_STEP_COUNT});
    for (int i = 0; i < SWITCH_COUNT; ++i) EXPECT_EQ(switches[i].commandId, SWITCH_COMMANDS[i]);
    for (int s = 0; s < VOLUME_STEP_COUNT; ++s) {
        EXPECT_EQ(volumes[s].commandId, VOLUME_COMMANDS[s]);
        // The menu starts as a file-less start-up leaves it.
        EXPECT_EQ(volumes[s].state == MenuItemState::checked, s == DEFAULT_VOLUME_STEP);
    }
}

TEST(MainMenuTest, AboutBoxNamesThePackagesVersion) {
    EXPECT_STREQ(ABOUT_TEXT, "CHIMORA Version " CHIMORA_VERSION);
}

TEST_F(ClockCommandsTest, ToggleWritesTheFileAtOnceAndFlipsFlagAndMark) {
    writeFile("switch.ini", "[kinou]\r\nmenu0=0\r\nmenu3=yes\r\n");
    commands.loadSettings();
    // The expected marks "0110" come from this file: menu0=0 clears item 0, "yes" in menu3 leaves
    // item 3 unchecked, and the missing menu1 and menu2 leave items 1 and 2 checked.
    ASSERT_EQ(menu.marks(SWITCH_MENU_POSITION), "0110");

    EXPECT_EQ(commands.runCommand(CMD_SWITCH_HALF), CommandOutcome::done);
    EXPECT_EQ(settings.featureFlags[SWITCH_HALF], 0);
    EXPECT_EQ(menu.marks(SWITCH_MENU_POSITION), "0100");
    EXPECT_NE(settingsFile().find("menu2=0"), std::string::npos) << settingsFile();

    EXPECT_EQ(commands.runCommand(CMD_SWITCH_MELODY), CommandOutcome::done);
    EXPECT_EQ(commands.runCommand(CMD_SWITCH_HALF), CommandOutcome::done);
    EXPECT_EQ(menu.marks(SWITCH_MENU_POSITION), "1110");
    EXPECT_EQ(settings.featureFlags[SWITCH_MELODY], 1);
    // After the writes, menu0 was rewritten in place and menu3 was left alone. menu2 was added
    // after the section's last line.
    EXPECT_EQ(settingsFile(), "[kinou]|menu0=1|menu3=yes|menu2=1|");
}

TEST_F(ClockCommandsTest, VolumeStepMovesTheSingleMarkAndSetsTheGain) {
    commands.loadSettings();
    const double gains[] = {1.41, 1.0, 0.705, 0.5}; // +3, 0, -3 and -6 dB
    for (int step : {3, 0, 2}) {
        EXPECT_EQ(commands.runCommand(VOLUME_COMMANDS[step]), CommandOutcome::done);
        // The exact comparison works because the gain is looked up per step from a table, not
        // computed.
        EXPECT_EQ(settings.melodyGain, gains[step]);
        std::string expected = "0000";
        expected[static_cast<std::size_t>(step)] = '1';
        EXPECT_EQ(menu.marks(VOLUME_MENU_POSITION), expected);
        // The folder started empty, so the file holds only the volume section.
        EXPECT_EQ(settingsFile(), "[onryo]|vol=" + std::to_string(step) + "|");
    }
}

TEST_F(ClockCommandsTest, ReacquireShowsOnlyTheWarningWhileAChannelPlays) {
    engine.compileChannel(5, "c1");
    engine.startChannel(5);
    EXPECT_EQ(commands.runCommand(CMD_REACQUIRE), CommandOutcome::done);
    EXPECT_EQ(log, std::vector<std::string>{"注意: 内部では演奏中になってるみたいです。"});
}

TEST_F(ClockCommandsTest, ReacquireWhenSilentRunsBetweenTwoNotices) {
    EXPECT_EQ(commands.runCommand(CMD_REACQUIRE), CommandOutcome::done);
    EXPECT_EQ(log, (std::vector<std::string>{"注意: デバイスを取得し直します。", "reacquire",
                                             "注意: デバイスを取得し直しました。"}));
}

TEST_F(ClockCommandsTest, WindowCommandsAndUnknownIdsTouchNothing) {
    commands.loadSettings();
    const int redraws = menu.redraws;
    EXPECT_EQ(commands.runCommand(CMD_ABOUT), CommandOutcome::showAbout);
    EXPECT_EQ(commands.runCommand(CMD_EXIT), CommandOutcome::exitProgram);
    for (int id : {0, 1, 2, 103, 106, 32770, 32778, 32782, 65535}) {
        EXPECT_EQ(commands.runCommand(id), CommandOutcome::notACommand) << id;
    }
    EXPECT_EQ(menu.redraws, redraws);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(directory.searches.empty());
    // The folder is still empty, so none of these commands created the settings file.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(ClockCommandsTest, ListenPlaysARandomSongFile) {
    addSongs("*.mml", {"a.mml"}, "3");
    clock.set(10, 20, 30);
    EXPECT_EQ(commands.runCommand(CMD_LISTEN), CommandOutcome::done);
    // Listen read exactly one file: the only song the search found.
    EXPECT_EQ(files.reads, std::vector<std::string>{songFolderPath("a.mml")});
    EXPECT_TRUE(isRunning(3));
}

} // namespace
} // namespace chimora
