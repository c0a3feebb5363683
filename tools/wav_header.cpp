// Builds the canonical RIFF/fmt/data header, every field little-endian.
#include "wav_header.h"

#include "engine.h"

#include <cstring>

namespace chimora {

namespace {

// Format tag 1 is integer PCM. FRAME_BYTES is 2 × 16 / 8 = 4, the size of one stereo frame.
constexpr std::uint16_t PCM_FORMAT = 1;
constexpr std::uint16_t CHANNELS = 2;
constexpr std::uint16_t BITS_PER_SAMPLE = 16;
constexpr std::uint16_t FRAME_BYTES = CHANNELS * BITS_PER_SAMPLE / 8;

// Writes through a bare pointer with no bounds check, so the caller must give room for every
// field. u32 writes its low half first and u16 its low byte first, so u32(16) gives the bytes 10
// 00 00 00.
class HeaderWriter {
public:
    explicit HeaderWriter(std::uint8_t* out) : out_(out) {}
    void tag(const char (&fourCharacters)[5]) {
        std::memcpy(out_, fourCharacters, 4);
        out_ += 4;
    }
    void u16(std::uint16_t value) {
        *out_++ = static_cast<std::uint8_t>(value & 0xFF);
        *out_++ = static_cast<std::uint8_t>(value >> 8);
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value & 0xFFFF));
        u16(static_cast<std::uint16_t>(value >> 16));
    }

private:
    std::uint8_t* out_;
};

// The 44 bytes are 12 of RIFF head, 24 of fmt chunk and 8 of data head.
std::array<std::uint8_t, WAV_HEADER_BYTES> headerWithSizes(std::uint32_t riffBytes,
                                                           std::uint32_t dataBytes) {
    std::array<std::uint8_t, WAV_HEADER_BYTES> header{};
    HeaderWriter writer(header.data());
    writer.tag("RIFF");
    writer.u32(riffBytes);
    writer.tag("WAVE");
    writer.tag("fmt ");
    writer.u32(16);
    writer.u16(PCM_FORMAT);
    writer.u16(CHANNELS);
    writer.u32(SAMPLE_RATE);
    writer.u32(SAMPLE_RATE * FRAME_BYTES); // bytes per second
    writer.u16(FRAME_BYTES);
    writer.u16(BITS_PER_SAMPLE);
    writer.tag("data");
    writer.u32(dataBytes);
    return header;
}

} // namespace

std::array<std::uint8_t, WAV_HEADER_BYTES> wavHeader(std::uint32_t dataBytes) {
    // 36 is the 44 header bytes less the RIFF tag and its size field, so 4000 data bytes give
    // 4036. dataBytes must stay at most WAV_MAX_DATA_BYTES for the sum to fit.
    return headerWithSizes(dataBytes + 36, dataBytes); // RIFF: everything after its size field
}

std::array<std::uint8_t, WAV_HEADER_BYTES> wavHeaderForUnknownLength() {
    return headerWithSizes(0xFFFFFFFFu, 0xFFFFFFFFu);
}

} // namespace chimora
