#include "sound_watch.h"

#include "next_signal.h"

namespace chimora {

void SoundWatch::check() {
    std::string problem = status_.soundProblem();
    const bool changed = problem.empty() != problem_.empty();
    problem_ = std::move(problem);
    if (!changed || observer_ == nullptr) return;
    if (problem_.empty()) {
        observer_->soundBack();
    } else {
        observer_->soundLost(problem_);
    }
}

// Ticks come about three times a second; one try per clock second is enough and costs
// nothing worth measuring.
void SoundWatch::beforeSignals(const LocalTime& now, const Settings& settings) {
    if (hasSound()) return;
    const auto seconds = secondsUntilNextSignal(now, settings);
    if (!seconds || *seconds == 0 || *seconds > RETRY_SECONDS_BEFORE_SIGNAL) return;
    const int secondOfHour = now.minute * 60 + now.second;
    if (secondOfHour == lastRetrySecond_) return;
    lastRetrySecond_ = secondOfHour;
    status_.retrySoundNow();
}

} // namespace chimora
