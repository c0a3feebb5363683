// The Linux program's clock: it decides each second's signals ahead of the second, by as much
// as the tick and the sound device's queue need, and has the sound output start them on the
// second itself; and it changes the clock text on the second. The decisions are the
// scheduler's own, made once for every second in order, so the same signals fire with the
// same random draws and files as on the 300 ms timer.
//
// Window thread only: runDue is called again at the time it returns.
#pragma once

#include "local_time_source.h"
#include "locked_engine.h"
#include "signal_observer.h"
#include "timed_starter.h"
#include "wall_clock.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace chimora {

// The time the scheduler reads: while the look-ahead clock decides a second, that second;
// otherwise (a command such as the random song) the wall clock's.
class DecidedLocalTime final : public LocalTimeSource {
public:
    explicit DecidedLocalTime(WallClock& wall) : wall_(wall) {}
    LocalTime readLocalTime() override {
        return deciding_ ? decided_ : localTimeOf(wall_.read().localSecond);
    }
    void decide(const LocalTime& time) {
        decided_ = time;
        deciding_ = true;
    }
    void endDecision() { deciding_ = false; }

private:
    WallClock& wall_;
    LocalTime decided_;
    bool deciding_ = false;
};

struct LookAheadParts {
    WallClock& wall;
    DecidedLocalTime& decidedTime; // the scheduler's clock, reading `wall`
    LockedEngine& engine;          // the engine the scheduler changes
    TimedStarter& starter;
    std::function<void()> tick; // the scheduler's tick, reading decidedTime
};

class LookAheadClock final : private ChangeDeferral, private SignalObserver {
public:
    // How far ahead a second is decided: a 300 ms tick's worth of slack for the window thread,
    // plus the sound device's queue (two blocks, and a sound server's own).
    static constexpr std::chrono::milliseconds DEFAULT_LEAD{500};
    // Missed seconds (the window thread stalled) are decided late, up to this many; past that
    // the clock was set or the machine slept, and deciding goes on from the time it reads now.
    static constexpr std::int64_t CATCH_UP_SECONDS = 5;
    // A signal that starts later than this after its second is reported as late.
    static constexpr std::chrono::milliseconds LATE_TOLERANCE{5};

    explicit LookAheadClock(LookAheadParts parts, std::chrono::milliseconds lead = DEFAULT_LEAD);
    ~LookAheadClock() override;
    LookAheadClock(const LookAheadClock&) = delete;
    LookAheadClock& operator=(const LookAheadClock&) = delete;

    // The signal observer the scheduler must report to (the clock tells `observer` each signal
    // once its first sample has started, with how late).
    SignalObserver& schedulerObserver() { return *this; }
    void setSignalObserver(SignalObserver* observer) { observer_ = observer; }

    // Decides the seconds whose time has come, updates the clock text when a second has
    // begun, passes on the signals that have started. Returns when to be called again.
    std::chrono::steady_clock::time_point runDue();

    // "%d:%d" of the current minute and second; a single space until the first runDue.
    const std::string& displayText() const { return displayText_; }

private:
    void decideUpTo(const WallReading& now, std::int64_t aheadSecond);
    void decide(std::int64_t second, std::chrono::steady_clock::time_point target);
    void passOnStartedSignals();
    void defer(std::function<void(Engine&)> change) override;
    void signalStarted(const StartedSignal& signal) override;

    LookAheadParts parts_;
    const std::chrono::milliseconds lead_;
    SignalObserver* observer_ = nullptr;
    bool started_ = false;
    std::int64_t nextToDecide_ = 0;
    std::int64_t shownSecond_ = 0;
    std::string displayText_ = " ";
    bool deciding_ = false;
    std::chrono::steady_clock::time_point target_; // the start of the second being decided
    std::uint64_t lastNotice_ = 0;
    std::map<std::uint64_t, StartedSignal> waitingSignals_;
};

} // namespace chimora
