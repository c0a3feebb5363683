// A sink in front of another that measures what passes for the renderer's summary line: the
// length and the peak level.
#pragma once

#include "block_sink.h"

#include <cstdint>
#include <string>

namespace chimora {

class MeasuringSink final : public BlockSink {
public:
    explicit MeasuringSink(BlockSink& target) : target_(target) {}
    bool writeBlock(const std::int16_t* samples, int frames) override;
    bool finish() override { return target_.finish(); }
    std::string failure() const override { return target_.failure(); }

    // "rendered 2.04 s (90000 frames), peak -6.0 dBFS, no sample wrapped around", or
    // "..., 312 samples wrapped around", or "..., silent". wrappedSamples is the render's count.
    // A render can be silent because its samples wrapped around to 0 (a gain of 65536), and
    // then says so: "..., silent, 176388 samples wrapped around".
    std::string summary(std::uint64_t wrappedSamples) const;

private:
    BlockSink& target_;
    int peak_ = 0;
    std::uint64_t frames_ = 0;
};

} // namespace chimora
