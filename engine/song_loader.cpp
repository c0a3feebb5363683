// A song file's bytes split into channel texts, compiled and started on all eight channels.
#include "engine.h"
#include "song_lines.h"

#include <algorithm>
#include <cstring>

namespace chimora {

namespace {

constexpr std::size_t TEXT_PIECE_BYTES = 128;

// Appends a line's text in pieces of 128 bytes; each piece ends early at a NUL byte.
void appendLineText(Engine& engine, int channel, const std::uint8_t* text,
                    std::size_t lengthBytes) {
    char piece[TEXT_PIECE_BYTES + 1];
    for (std::size_t offset = 0; offset < lengthBytes; offset += TEXT_PIECE_BYTES) {
        const std::size_t pieceBytes = std::min(TEXT_PIECE_BYTES, lengthBytes - offset);
        std::memcpy(piece, text + offset, pieceBytes);
        piece[pieceBytes] = '\0';
        engine.appendChannelText(channel, piece);
    }
}

} // namespace

void Engine::compileAndStartAll() {
    if (countActiveChannels() != 0) return;
    clearAllEvents();
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        compileChannel(channel, channelText[channel].c_str());
    }
    startAllChannels();
}

void Engine::loadSong(const std::uint8_t* data, std::size_t length) {
    stopAllChannels();
    makeAllTextsEmpty();
    forEachChannelLine(data, length,
                       [this, data](int channel, std::size_t start, std::size_t bytes) {
                           appendLineText(*this, channel, data + start, bytes);
                       });
    compileAndStartAll();
    releaseAllTexts();
}

} // namespace chimora
