// Every second is decided exactly once, in order, at `lead` before it begins; the changes the
// scheduler makes meanwhile go to the sound output with the second's start as their time.
#include "look_ahead_clock.h"

#include <algorithm>

namespace chimora {
namespace {

using Clock = std::chrono::steady_clock;

std::string clockText(const LocalTime& time) {
    return std::to_string(time.minute) + ":" + std::to_string(time.second);
}

} // namespace

LookAheadClock::LookAheadClock(LookAheadParts parts, std::chrono::milliseconds lead)
    : parts_(std::move(parts)), lead_(lead) {}

LookAheadClock::~LookAheadClock() { parts_.engine.deferChangesTo(nullptr); }

Clock::time_point LookAheadClock::runDue() {
    const WallReading now = parts_.wall.read();
    if (!started_) {
        // The second in progress at start is decided at once, as the first timer tick does.
        started_ = true;
        nextToDecide_ = now.localSecond + 1;
        decide(now.localSecond, now.steady);
    }
    const std::int64_t aheadSecond =
        now.localSecond + std::chrono::floor<std::chrono::seconds>(now.intoSecond + lead_).count();
    decideUpTo(now, aheadSecond);
    if (displayText_ == " " || now.localSecond != shownSecond_) {
        shownSecond_ = now.localSecond;
        displayText_ = clockText(localTimeOf(now.localSecond));
    }
    passOnStartedSignals();
    return std::min(now.steadyAt(nextToDecide_) - lead_, now.steadyAt(now.localSecond + 1));
}

void LookAheadClock::decideUpTo(const WallReading& now, std::int64_t aheadSecond) {
    // A clock set back by a few seconds waits for the seconds it has decided already (never
    // twice); set further, or forward, or after a sleep, deciding goes on from now.
    const bool jumped = aheadSecond >= nextToDecide_ + CATCH_UP_SECONDS ||
                        aheadSecond < nextToDecide_ - 1 - CATCH_UP_SECONDS;
    if (jumped) nextToDecide_ = aheadSecond;
    for (; nextToDecide_ <= aheadSecond; ++nextToDecide_) {
        decide(nextToDecide_, now.steadyAt(nextToDecide_));
    }
}

void LookAheadClock::decide(std::int64_t second, Clock::time_point target) {
    parts_.decidedTime.decide(localTimeOf(second));
    target_ = target;
    deciding_ = true;
    parts_.engine.deferChangesTo(this);
    parts_.tick();
    parts_.engine.deferChangesTo(nullptr);
    deciding_ = false;
    parts_.decidedTime.endDecision();
}

void LookAheadClock::defer(std::function<void(Engine&)> change) {
    parts_.starter.startAt(target_, std::move(change), 0);
}

// A signal decided ahead is told once its first sample has started; one started by a command
// (the random song) plays at once and is told at once.
void LookAheadClock::signalStarted(const StartedSignal& signal) {
    if (!deciding_) {
        if (observer_ != nullptr) observer_->signalStarted(signal);
        return;
    }
    const std::uint64_t notice = ++lastNotice_;
    waitingSignals_.emplace(notice, signal);
    parts_.starter.startAt(target_, {}, notice);
}

void LookAheadClock::passOnStartedSignals() {
    for (const StartReport& report : parts_.starter.takeStartReports()) {
        const auto waiting = waitingSignals_.find(report.notice);
        if (waiting == waitingSignals_.end()) continue;
        StartedSignal signal = waiting->second;
        waitingSignals_.erase(waiting);
        if (report.late > LATE_TOLERANCE) {
            signal.late = std::chrono::round<std::chrono::milliseconds>(report.late);
        }
        if (observer_ != nullptr) observer_->signalStarted(signal);
    }
}

} // namespace chimora
