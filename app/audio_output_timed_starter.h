// The sound output as the Linux clock's timed starter.
#pragma once

#include "audio_output.h"
#include "timed_starter.h"

namespace chimora {

class AudioOutputTimedStarter final : public TimedStarter {
public:
    explicit AudioOutputTimedStarter(AudioOutput& output) : output_(output) {}
    void startAt(std::chrono::steady_clock::time_point target, std::function<void(Engine&)> change,
                 std::uint64_t notice) override {
        // The change and its notice go through to the output unchanged, so a later report can be
        // matched to this call by that number.
        output_.startAt(target, std::move(change), notice);
    }
    // Each notice that the output hands over becomes a StartReport with the notice given to
    // startAt and its late value, kept in the output's order.
    std::vector<StartReport> takeStartReports() override {
        std::vector<StartReport> reports;
        for (const StartedNotice& started : output_.takeStartedNotices()) {
            reports.push_back({started.notice, started.late});
        }
        return reports;
    }

private:
    AudioOutput& output_;
};

} // namespace chimora
