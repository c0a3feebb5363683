// The summary's numbers: the peak is the largest magnitude of any sample, in dB below full scale.
#include "measuring_sink.h"

#include "engine.h"
#include "sample_peak.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace chimora {

// The peak is taken over 2 * frames values, two per frame, and both counts grow before the block
// is passed on, so a block that the target then fails to write is counted too.
bool MeasuringSink::writeBlock(const std::int16_t* samples, int frames) {
    peak_ = std::max(peak_, samplePeak(samples, 2 * frames));
    frames_ += static_cast<std::uint64_t>(frames);
    return target_.writeBlock(samples, frames);
}

std::string MeasuringSink::summary(std::uint64_t wrappedSamples) const {
    char text[160];
    // The length comes from the frame count alone, divided by SAMPLE_RATE; a block's contents do
    // not change it.
    const double seconds = static_cast<double>(frames_) / SAMPLE_RATE;
    const auto frames = static_cast<unsigned long long>(frames_);
    // A peak of 0 would make the logarithm below minus infinity, so a silent render gets its own
    // wording in place of a level.
    if (peak_ == 0) {
        std::snprintf(text, sizeof text, "rendered %.2f s (%llu frames), silent", seconds, frames);
    } else {
        // The level is relative to 32768: a peak of 16384 gives 20 * log10(0.5), printed as -6.0
        // dBFS.
        std::snprintf(text, sizeof text, "rendered %.2f s (%llu frames), peak %.1f dBFS", seconds,
                      frames, 20.0 * std::log10(peak_ / 32768.0));
    }
    std::string line = text;
    // A silent render that wrapped nothing ends at "silent", because "no sample wrapped around"
    // would add nothing to it.
    if (wrappedSamples == 0) return peak_ == 0 ? line : line + ", no sample wrapped around";
    line += ", " + std::to_string(wrappedSamples);
    return line + (wrappedSamples == 1 ? " sample" : " samples") + " wrapped around";
}

} // namespace chimora
