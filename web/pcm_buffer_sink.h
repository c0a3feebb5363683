// A sink that keeps the mixed blocks in memory as the little-endian bytes of a WAV file's data,
// optionally behind the file's 44-byte header: what the page downloads and plays.
#pragma once

#include "block_sink.h"

#include <cstdint>
#include <string>
#include <vector>

namespace chimora {

class PcmBufferSink final : public BlockSink {
public:
    // With withWavHeader the bytes start with a WAV header whose sizes finish() fills in.
    explicit PcmBufferSink(bool withWavHeader);

    bool writeBlock(const std::int16_t* samples, int frames) override;
    bool finish() override;
    std::string failure() const override { return failure_; }

    // The bytes so far; takes them out of the sink, which starts again empty (and headerless).
    std::vector<std::uint8_t> takeBytes();

private:
    bool withWavHeader_;
    std::vector<std::uint8_t> bytes_;
    std::string failure_;
};

} // namespace chimora
