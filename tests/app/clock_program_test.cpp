// The clock as both programs build it: one ClockProgram on a test device, with fakes of what
// only a window has (clock, repaint, menu marks, message boxes). The same object runs here on
// Linux and, in the Windows tree, under Wine.
#include "app_fakes.h"
#include "clock_program.h"
#include "main_menu.h"
#include "temp_directory.h"
#include "test_wave_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace chimora {
namespace {

using namespace chimora::testing;

class ClockProgramTest : public ::testing::Test {
protected:
    ClockProgramTest() {
        auto ownDevice = std::make_unique<TestWaveDevice>();
        device = ownDevice.get();
        clock.set(12, 14, 59, 500);
        program = std::make_unique<ClockProgram>(ProgramSeams{clock, repaint, menu, messages},
                                                 std::move(ownDevice));
    }

    // Plays the device's blocks until one holds a sound, at most `limit` of them.
    bool deviceSounds(int limit) {
        for (int i = 0; i < limit; ++i) {
            if (!device->playBlock()) return false;
            const Block block = device->playedBlocks().back();
            if (std::any_of(block.begin(), block.end(), [](std::int16_t s) { return s != 0; })) {
                return true;
            }
        }
        return false;
    }
    int opens() const {
        const auto calls = device->calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "open"));
    }

    TempDirectory folder;
    WorkingDirectory inFolder{folder.path()};
    VirtualClock clock;
    CountingRepaint repaint;
    FakeMenu menu;
    std::vector<std::string> notices;
    LoggingMessages messages{notices};
    TestWaveDevice* device = nullptr; // the program's own
    std::unique_ptr<ClockProgram> program;
};

// Settings, scheduler, engine and sound output are wired to each other and to the window's
// seams: the menu gets its marks, a tick reads the given clock and asks for a repaint, and the
// chime it starts reaches the device.
TEST_F(ClockProgramTest, TickPlaysTheChimeThroughTheProgramsOwnDevice) {
    program->loadSettings();
    EXPECT_EQ(menu.marks(SWITCH_MENU_POSITION), "1111");
    EXPECT_EQ(menu.marks(VOLUME_MENU_POSITION), "0100");

    program->scheduler().onTimerTick();
    clock.set(12, 15, 0);
    program->scheduler().onTimerTick();
    EXPECT_EQ(program->scheduler().displayText(), "15:0");
    EXPECT_GT(repaint.requests, 0);
    EXPECT_GT(program->engine().countActiveChannels(), 0);
    EXPECT_TRUE(deviceSounds(20));
}

// The re-acquire command tells the user through the window's message boxes and reopens the
// device the program streams to; while a tune plays it only tells.
TEST_F(ClockProgramTest, ReacquireReopensTheProgramsDeviceBetweenItsNotices) {
    program->engine().startChime(ChimeName::quarter);
    EXPECT_EQ(program->commands().runCommand(CMD_REACQUIRE), CommandOutcome::done);
    EXPECT_EQ(notices,
              std::vector<std::string>{std::string(NOTICE_CAPTION) + ": " + MESSAGE_STILL_PLAYING});
    EXPECT_EQ(opens(), 1);

    program->engine().stopAllChannels();
    notices.clear();
    program->commands().runCommand(CMD_REACQUIRE);
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(opens(), 2);
    const auto calls = device->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "close"), calls.end());
}

} // namespace
} // namespace chimora
