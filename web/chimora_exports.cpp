// The functions the page's worker calls in the WebAssembly module. Each leaves its answer (WAV
// or PCM bytes, or UTF-8 text) in one buffer that chimora_result and chimora_result_size show
// until the next call, and returns 0 when it worked; otherwise 1 and the buffer holds the
// message. Song bytes come in through memory the worker took with malloc.
#include "page_render.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> result;
chimora::web::StreamedRender stream;
std::string lastSummary; // of the last render to WAV

std::vector<std::uint8_t> bytesAt(const std::uint8_t* data, std::size_t length) {
    return {data, data + length};
}

int answer(std::vector<std::uint8_t> bytes) {
    result = std::move(bytes);
    return 0;
}

int answerText(const std::string& text) {
    result.assign(text.begin(), text.end());
    return 0;
}

int fail(const std::string& message) {
    answerText(message);
    return 1;
}

int renderTo(const chimora::StartInput& start, double seconds) {
    std::vector<std::uint8_t> wav;
    std::string error;
    if (!chimora::web::renderWav(start, seconds, wav, lastSummary, error)) return fail(error);
    return answer(std::move(wav));
}

int streamFrom(const chimora::StartInput& start, double seconds) {
    std::string error;
    if (!stream.begin(start, seconds, error)) return fail(error);
    return answer({});
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const std::uint8_t* chimora_result() { return result.data(); }

EMSCRIPTEN_KEEPALIVE std::size_t chimora_result_size() { return result.size(); }

// Lets the memory of a large answer go once the worker has copied it.
EMSCRIPTEN_KEEPALIVE void chimora_release_result() { std::vector<std::uint8_t>().swap(result); }

// The WAV file of the song: seconds > 0 as --seconds, 0 until the song ends.
EMSCRIPTEN_KEEPALIVE int chimora_render_song(const std::uint8_t* song, std::size_t length,
                                             double seconds) {
    return renderTo(chimora::web::songStart(bytesAt(song, length)), seconds);
}

EMSCRIPTEN_KEEPALIVE int chimora_render_chime(const char* name, double seconds) {
    chimora::StartInput start;
    std::string error;
    if (!chimora::web::chimeStart(name, start, error)) return fail(error);
    return renderTo(start, seconds);
}

// Starts a render to play, handed out by chimora_stream_next.
EMSCRIPTEN_KEEPALIVE int chimora_stream_song(const std::uint8_t* song, std::size_t length,
                                             double seconds) {
    return streamFrom(chimora::web::songStart(bytesAt(song, length)), seconds);
}

EMSCRIPTEN_KEEPALIVE int chimora_stream_chime(const char* name, double seconds) {
    chimora::StartInput start;
    std::string error;
    if (!chimora::web::chimeStart(name, start, error)) return fail(error);
    return streamFrom(start, seconds);
}

// The next blocks of PCM (at most maxBlocks); returns 1 while more follow, 0 at the end.
EMSCRIPTEN_KEEPALIVE int chimora_stream_next(int maxBlocks) {
    result = stream.next(maxBlocks);
    return stream.ended() ? 0 : 1;
}

// The renderer's summary line of the last render to WAV (which = 0) or of the stream (1).
EMSCRIPTEN_KEEPALIVE int chimora_summary(int which) {
    return answerText(which == 0 ? lastSummary : stream.summary());
}

// The warning lines, each ended by a line feed.
EMSCRIPTEN_KEEPALIVE int chimora_warnings(const std::uint8_t* song, std::size_t length,
                                          const char* songName) {
    std::string text;
    for (const std::string& line :
         chimora::web::songWarningLines(bytesAt(song, length), songName)) {
        text += line + '\n';
    }
    return answerText(text);
}

EMSCRIPTEN_KEEPALIVE int chimora_events(const std::uint8_t* song, std::size_t length) {
    return answerText(chimora::web::readableEvents(bytesAt(song, length)));
}

} // extern "C"
