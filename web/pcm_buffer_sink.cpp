// The WAV bytes in memory, laid out exactly as the renderer's WAV file sink writes them.
#include "pcm_buffer_sink.h"

#include "pcm_bytes.h"
#include "wav_header.h"

#include <algorithm>
#include <utility>

namespace chimora {

// The header's bytes are reserved as zeros here and overwritten by finish() once the data size is
// known.
PcmBufferSink::PcmBufferSink(bool withWavHeader) : withWavHeader_(withWavHeader) {
    if (withWavHeader_) bytes_.assign(WAV_HEADER_BYTES, 0);
}

bool PcmBufferSink::writeBlock(const std::int16_t* samples, int frames) {
    // Two samples per frame and two bytes per sample: 1024 frames make 2048 samples and 4096
    // bytes.
    const std::size_t sampleCount = 2 * static_cast<std::size_t>(frames);
    const std::size_t dataBytes = bytes_.size() - (withWavHeader_ ? WAV_HEADER_BYTES : 0);
    // Only a buffer with a header is capped; a refused block leaves the bytes unchanged and the
    // reason in failure().
    if (withWavHeader_ && dataBytes + 2 * sampleCount > WAV_MAX_DATA_BYTES) {
        failure_ = "a WAV file holds no more";
        return false;
    }
    const std::size_t start = bytes_.size();
    bytes_.resize(start + 2 * sampleCount);
    encodeLittleEndian(samples, sampleCount, bytes_.data() + start);
    return true;
}

bool PcmBufferSink::finish() {
    if (!withWavHeader_) return true;
    // The data size counts everything after the header, which the check in writeBlock keeps within
    // WAV_MAX_DATA_BYTES.
    const auto header = wavHeader(static_cast<std::uint32_t>(bytes_.size() - WAV_HEADER_BYTES));
    std::copy(header.begin(), header.end(), bytes_.begin());
    return true;
}

std::vector<std::uint8_t> PcmBufferSink::takeBytes() {
    // Clearing the flag stops a later finish() from copying a header into the emptied buffer and
    // makes later writes headerless.
    withWavHeader_ = false;
    return std::exchange(bytes_, {});
}

} // namespace chimora
