// The headless loop waits for the stop signals with sigtimedwait, which doubles as the clock's
// timer: a signal ends the wait at once, and no handler runs on an arbitrary thread.
#include "headless_mode.h"

#include "audio_output_timed_starter.h"
#include "clock_program.h"
#include "clock_sync.h"
#include "look_ahead_clock.h"
#include "status_lines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

namespace chimora {
namespace {

using Clock = std::chrono::steady_clock;

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

// Standard output: signal lines, and on a terminal the clock text on a line of its own that
// each tick rewrites. Lines are flushed at once, so a service's log shows them as they happen.
class ConsoleLog final : public SignalObserver,
                         public SoundObserver,
                         public RepaintRequest,
                         public MenuCheckMarks,
                         public MessageBoxes {
public:
    explicit ConsoleLog(LocalTimeSource& localTime)
        : localTime_(localTime), onTerminal_(::isatty(STDOUT_FILENO) == 1) {}

    // The sound's state as the lines have told it, for the signal lines; set once the program
    // exists.
    void watchSound(const SoundWatch* watch) { soundWatch_ = watch; }

    void printLine(const std::string& line) {
        clearClock();
        std::cout << line << std::endl;
        checkWritten();
    }
    void clearClock() {
        if (clockShown_) std::cout << "\r\033[K";
        clockShown_ = false;
    }

    void signalStarted(const StartedSignal& signal) override {
        printLine(signalLine(signal, soundWatch_ == nullptr || soundWatch_->hasSound()));
    }
    void soundLost(const std::string& problem) override {
        printLine(soundLostLine(localTime_.readLocalTime(), problem));
    }
    void soundBack() override { printLine(soundBackLine(localTime_.readLocalTime())); }
    void showClock(const std::string& text) {
        if (!onTerminal_ || (clockShown_ && text == shownText_)) return;
        shownText_ = text;
        std::cout << "\r\033[K" << text << std::flush;
        clockShown_ = true;
        checkWritten();
    }
    // The clock is shown after each tick instead.
    void requestRepaint() override {}
    // There is no menu: the settings are read but no mark is shown.
    bool isItemChecked(int, int) override { return false; }
    void setItemChecked(int, int, bool) override {}
    void redrawMenuBar() override {}
    // No command shows a message without a window; should one come, it goes to stderr.
    void showNotice(const std::string& text, const std::string& caption) override {
        clearClock();
        std::cerr << caption << ": " << text << std::endl;
    }

private:
    // A log that cannot be written (standard output on a full disk) is said once on standard
    // error; the clock plays on, and each later line is tried again.
    void checkWritten() {
        if (std::cout.good()) return;
        const int error = errno;
        std::cout.clear();
        if (logFailureReported_) return;
        logFailureReported_ = true;
        std::cerr << "chimora: cannot write the log to standard output (" << std::strerror(error)
                  << "); the clock plays on without it" << std::endl;
    }

    LocalTimeSource& localTime_;
    const SoundWatch* soundWatch_ = nullptr;
    const bool onTerminal_;
    bool clockShown_ = false;
    bool logFailureReported_ = false;
    std::string shownText_;
};

// Waits until `deadline` or a stop signal; true when a stop signal came.
bool stopSignalBefore(Clock::time_point deadline) {
    const sigset_t signals = stopSignals();
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) return false;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
        const auto nanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
        const timespec timeout{static_cast<time_t>(seconds.count()),
                               static_cast<long>(nanoseconds.count())};
        const int received = sigtimedwait(&signals, nullptr, &timeout);
        if (received >= 0) return true;
        if (errno == EAGAIN) return false;
        // EINTR: another signal interrupted the wait; go on waiting.
    }
}

} // namespace

void blockStopSignals() {
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

int runHeadless(const std::string& folder, WallClock& wall) {
    DecidedLocalTime decidedTime{wall};
    ConsoleLog console(decidedTime);
    ClockProgram program({decidedTime, console, console, console});
    AudioOutputTimedStarter starter(program.audioOutput());
    LookAheadClock clock(
        {wall, decidedTime, program.engine(), starter, [&] { program.onTimerTick(); }});
    program.scheduler().setSignalObserver(&clock.schedulerObserver());
    clock.setSignalObserver(&console);
    program.soundWatch().setObserver(&console);
    console.watchSound(&program.soundWatch());
    program.loadSettings();
    console.printLine(settingsSummary(program.settings()) + "; folder " + folder);
    console.printLine(clockSyncLine(systemClockSync()));
    for (;;) {
        const Clock::time_point next = clock.runDue();
        console.showClock(clock.displayText());
        if (stopSignalBefore(next)) break;
    }
    console.clearClock();
    clock.setSignalObserver(nullptr);
    program.scheduler().setSignalObserver(nullptr);
    program.soundWatch().setObserver(nullptr);
    return 0;
}

} // namespace chimora
