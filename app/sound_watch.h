// Follows whether the program has sound, for the Linux program's reports, and asks the sound
// output to try its device again in the last seconds before a signal, so that the first signal
// after a sound server comes back is heard. Window thread only.
#pragma once

#include "local_time_source.h"
#include "settings.h"

#include <string>

namespace chimora {

// The sound output as the watch sees it.
class SoundStatus {
public:
    virtual ~SoundStatus() = default;
    // Empty while sound streams, else why it does not.
    virtual std::string soundProblem() const = 0;
    // Try the device now rather than at the end of the back-off.
    virtual void retrySoundNow() = 0;
};

// Hears when the sound goes and when it comes back.
class SoundObserver {
public:
    virtual ~SoundObserver() = default;
    virtual void soundLost(const std::string& problem) = 0;
    virtual void soundBack() = 0;
};

class SoundWatch {
public:
    // How many seconds before a signal the device is tried, once a second.
    static constexpr int RETRY_SECONDS_BEFORE_SIGNAL = 3;

    explicit SoundWatch(SoundStatus& status) : status_(status) {}

    // Tells `observer` (or nobody, when null) of each change from the next check on; a
    // program that starts without sound is reported at its first check.
    void setObserver(SoundObserver* observer) { observer_ = observer; }
    // Compares the output's state with the one seen last and reports a change.
    void check();
    // After each tick: in the seconds just before a signal, with no sound, try the device.
    void beforeSignals(const LocalTime& now, const Settings& settings);

    // As of the last check.
    bool hasSound() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

private:
    SoundStatus& status_;
    SoundObserver* observer_ = nullptr;
    std::string problem_;
    int lastRetrySecond_ = -1; // second of the hour of the last retry
};

} // namespace chimora
