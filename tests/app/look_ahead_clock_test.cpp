// The Linux clock that decides each second ahead: the same decisions as the 300 ms timer, each
// change handed over with its second's start as its time, late signals told as late, and the
// clock text changed on the second.
#include "app_fakes.h"
#include "app_paths.h"
#include "look_ahead_clock.h"
#include "status_lines.h"
#include "time_signal_scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace chimora::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A wall clock whose steady clock runs with it, both set by the test.
class FakeWallClock final : public WallClock {
public:
    WallReading read() override {
        return {nowMs / 1000, std::chrono::milliseconds(nowMs % 1000), steadyAt(nowMs)};
    }
    static Clock::time_point steadyAt(long long ms) {
        return Clock::time_point{} + std::chrono::milliseconds(ms) + 1000h;
    }
    static long long msOf(int hour, int minute, int second, int milliseconds = 0) {
        return ((hour * 60LL + minute) * 60 + second) * 1000 + milliseconds;
    }
    long long nowMs = 0;
};

// Carries every change out at once on its own engine and remembers each one's time; reports
// each notice as late by whatever the test says.
class FakeStarter final : public TimedStarter {
public:
    explicit FakeStarter(LockedEngine& engine) : engine_(engine) {}
    void startAt(Clock::time_point target, std::function<void(Engine&)> change,
                 std::uint64_t notice) override {
        targets.push_back(target);
        if (change) engine_.apply(change);
        if (notice != 0) reports_.push_back({notice, lateBy});
    }
    std::vector<StartReport> takeStartReports() override { return std::exchange(reports_, {}); }

    std::vector<Clock::time_point> targets;
    std::chrono::nanoseconds lateBy{};

private:
    LockedEngine& engine_;
    std::vector<StartReport> reports_;
};

class SignalLog final : public SignalObserver {
public:
    void signalStarted(const StartedSignal& signal) override {
        lines.push_back(signalLine(signal));
    }
    std::vector<std::string> lines;
};

// A scheduler with its engine and fakes; the same songs everywhere, several to each pattern, so
// that the picks follow the random draws.
struct SchedulerParts {
    explicit SchedulerParts(LocalTimeSource& time)
        : scheduler(lockedEngine, settings, {time, directory, files, priority, repaint}) {
        const std::vector<std::string> names = {"13a.mml", "13b.mml", "13c.mml", "13d.mml",
                                                "13e.mml", "13f.mml", "13g.mml"};
        for (const char* pattern : {"13*.mml", "*.mml"}) {
            directory.folders[songFolderPath(pattern)] = names;
        }
        for (const std::string& name : names) files.files[songFolderPath(name)] = "0c\r\n";
        scheduler.setSignalObserver(&log);
    }
    Engine engine;
    LockedEngine lockedEngine{engine};
    Settings settings;
    FakeDirectorySearch directory;
    FakeFileReader files;
    FakeRenderPriority priority{lockedEngine};
    CountingRepaint repaint;
    SignalLog log;
    TimeSignalScheduler scheduler;
};

class LookAheadClockTest : public ::testing::Test {
protected:
    LookAheadClockTest() {
        clock.setSignalObserver(&ahead.log);
        ahead.scheduler.setSignalObserver(&clock.schedulerObserver());
    }

    // Runs the clock from `fromMs` to `toMs`, calling it exactly when it asks to be.
    void runClock(long long fromMs, long long toMs) {
        wall.nowMs = fromMs;
        while (wall.nowMs < toMs) {
            const Clock::time_point next = clock.runDue();
            textAtSecondStart.push_back({wall.nowMs, clock.displayText()});
            wall.nowMs += std::max<long long>(
                1, std::chrono::ceil<std::chrono::milliseconds>(next - wall.read().steady).count());
        }
    }

    FakeWallClock wall;
    DecidedLocalTime decided{wall};
    SchedulerParts ahead{decided};
    FakeStarter starter{ahead.lockedEngine};
    LookAheadClock clock{
        {wall, decided, ahead.lockedEngine, starter, [this] { ahead.scheduler.onTimerTick(); }},
        500ms};
    std::vector<std::pair<long long, std::string>> textAtSecondStart;
};

TEST_F(LookAheadClockTest, DecidesTheSameSignalsDrawsAndFilesAsTheTimerTicks) {
    // From a random phase of 13:59:20 to past 14:00:01, then across the quarter.
    runClock(FakeWallClock::msOf(13, 59, 20, 137), FakeWallClock::msOf(14, 0, 2));
    runClock(FakeWallClock::msOf(14, 14, 58, 611), FakeWallClock::msOf(14, 15, 1));
    // Seen by both up to here: 14:15:01 (the clock has decided it ahead).
    const long long end = FakeWallClock::msOf(14, 15, 1, 200);

    VirtualClock time;
    SchedulerParts timer{time};
    for (long long ms = FakeWallClock::msOf(13, 59, 20, 137); ms < FakeWallClock::msOf(14, 0, 2);
         ms += 300) {
        time.nowMs = ms;
        timer.scheduler.onTimerTick();
    }
    for (long long ms = FakeWallClock::msOf(14, 14, 58, 611); ms < end; ms += 300) {
        time.nowMs = ms;
        timer.scheduler.onTimerTick();
    }
    ASSERT_EQ(timer.log.lines.size(), 3u); // melody, hour, quarter
    EXPECT_EQ(ahead.log.lines, timer.log.lines);
    // The same number of draws: the next picks are the same files.
    wall.nowMs = time.nowMs = end;
    for (int pick = 0; pick < 4; ++pick) {
        for (SchedulerParts* parts : {&timer, &ahead}) {
            parts->lockedEngine.apply([](Engine& engine) { engine.stopAllChannels(); });
            parts->scheduler.listenRandom();
        }
    }
    EXPECT_EQ(ahead.log.lines, timer.log.lines);
}

TEST_F(LookAheadClockTest, HandsEachChangeOverAheadWithItsSecondsStartAsItsTime) {
    runClock(FakeWallClock::msOf(14, 14, 59, 0), FakeWallClock::msOf(14, 14, 59, 600));
    // Decided at 14:14:59.500 for 14:15:00.000: the chime, then its signal's notice.
    ASSERT_EQ(starter.targets.size(), 2u);
    for (const Clock::time_point target : starter.targets) {
        EXPECT_EQ(target, FakeWallClock::steadyAt(FakeWallClock::msOf(14, 15, 0)));
    }
    EXPECT_EQ(ahead.engine.countActiveChannels(), 1);
}

TEST_F(LookAheadClockTest, AStalledClockDecidesTheSecondOnceLateAndSaysHowLate) {
    wall.nowMs = FakeWallClock::msOf(14, 14, 58, 900);
    clock.runDue();
    // The window thread wakes again only 420 ms after the quarter's second began.
    starter.lateBy = 420ms;
    wall.nowMs = FakeWallClock::msOf(14, 15, 0, 420);
    clock.runDue();
    clock.runDue();
    ASSERT_EQ(ahead.log.lines.size(), 1u);
    EXPECT_EQ(ahead.log.lines[0], "14:15:00 quarter (late 420 ms)");
    EXPECT_LT(starter.targets.front(), wall.read().steady);
}

TEST_F(LookAheadClockTest, AfterAStallOrAClockSetBackASignalPlaysOnceNeverSkippedNorTwice) {
    wall.nowMs = FakeWallClock::msOf(14, 14, 57, 900);
    clock.runDue();
    // Four seconds without a wake: every missed second is decided, late, in order.
    starter.lateBy = 2300ms;
    wall.nowMs = FakeWallClock::msOf(14, 15, 2, 300);
    clock.runDue();
    // The clock is set back three seconds: the seconds it decided already are not again.
    wall.nowMs = FakeWallClock::msOf(14, 14, 59, 300);
    runClock(wall.nowMs, FakeWallClock::msOf(14, 15, 3));
    EXPECT_EQ(ahead.log.lines, std::vector<std::string>{"14:15:00 quarter (late 2300 ms)"});
    // Set back by an hour (daylight saving time ends): deciding goes on from the new time.
    runClock(FakeWallClock::msOf(13, 14, 58, 0), FakeWallClock::msOf(13, 15, 1));
    EXPECT_EQ(ahead.log.lines.size(), 2u);
}

TEST_F(LookAheadClockTest, ChangesTheClockTextOnTheSecond) {
    runClock(FakeWallClock::msOf(10, 5, 6, 730), FakeWallClock::msOf(10, 5, 9, 500));
    // Every wake at a second's start shows that second; none shows it before.
    std::vector<long long> changes;
    std::string shown;
    for (const auto& [ms, text] : textAtSecondStart) {
        if (text != shown) changes.push_back(ms);
        shown = text;
    }
    const std::vector<long long> seconds = {
        FakeWallClock::msOf(10, 5, 6, 730), FakeWallClock::msOf(10, 5, 7),
        FakeWallClock::msOf(10, 5, 8), FakeWallClock::msOf(10, 5, 9)};
    EXPECT_EQ(changes, seconds);
    EXPECT_EQ(clock.displayText(), "5:9");
}

} // namespace
} // namespace chimora::testing
