// Where the Linux clock hands the engine changes of a signal decided ahead of its second: the
// sound output, which starts each at the frame played at its time. Window thread only.
#pragma once

#include "engine.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace chimora {

struct StartReport {
    std::uint64_t notice = 0;
    std::chrono::nanoseconds late{}; // 0 when the change started at its time
};

class TimedStarter {
public:
    virtual ~TimedStarter() = default;
    // Starts `change` (which may be empty) at `target`, in the order handed over; a `notice`
    // other than 0 comes back from takeStartReports once it has started.
    virtual void startAt(std::chrono::steady_clock::time_point target,
                         std::function<void(Engine&)> change, std::uint64_t notice) = 0;
    virtual std::vector<StartReport> takeStartReports() = 0;
};

} // namespace chimora
