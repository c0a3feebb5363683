// The WAV file sink: the header goes first, written for a stream of unknown length, and the
// blocks follow it in order. A song's length is known only at its end, so the sizes are filled
// in then where the output is a file; a pipe or a device keeps the header for an unknown
// length, which is what readers expect from a stream.
#include "wav_file_sink.h"

#include "pcm_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace chimora {

WavFileSink::WavFileSink(const std::string& path) : path_(path), file_(path) {
    if (!file_.isOpen()) {
        failure_ = file_.failure();
        return;
    }
    const auto header = wavHeaderForUnknownLength();
    if (!writeAll(header.data(), header.size())) fail("cannot write");
}

WavFileSink::~WavFileSink() = default;

bool WavFileSink::writeAll(const std::uint8_t* bytes, std::size_t count) {
    const int fd = file_.descriptor();
    std::size_t written = 0;
    while (written < count) {
        const auto result = ::write(fd, bytes + written, static_cast<unsigned>(count - written));
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return false;
        written += static_cast<std::size_t>(result);
    }
    return true;
}

bool WavFileSink::writeBlock(const std::int16_t* samples, int frames) {
    if (!failure_.empty() || !file_.isOpen()) return false;
    const auto bytes = static_cast<std::uint32_t>(4 * frames);
    if (dataBytes_ > WAV_MAX_DATA_BYTES - bytes) {
        failure_ = path_ + ": a WAV file holds at most " + std::to_string(WAV_MAX_FRAMES) +
                   " frames; use .flac, or -o - for longer output";
        return false;
    }
    encodeLittleEndian(samples, 2 * static_cast<std::size_t>(frames), blockBytes_);
    if (!writeAll(blockBytes_, bytes)) return fail("cannot write");
    dataBytes_ += bytes;
    return true;
}

bool WavFileSink::finish() {
    if (!failure_.empty() || !file_.isOpen()) return false;
    if (file_.isRegularFile()) {
        const auto header = wavHeader(dataBytes_);
        if (::lseek(file_.descriptor(), 0, SEEK_SET) != 0 ||
            !writeAll(header.data(), header.size())) {
            return fail("cannot complete the header of");
        }
    }
    if (!file_.commit()) {
        failure_ = file_.failure();
        return false;
    }
    return true;
}

bool WavFileSink::fail(const char* action) {
    failure_ = std::string(action) + " '" + path_ + "': " + std::strerror(errno);
    return false;
}

} // namespace chimora
