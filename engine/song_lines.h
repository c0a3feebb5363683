// How a song file's bytes are read as channel lines, for the song loader and for tools that
// judge a song as the loader will read it.
#pragma once

#include "channel_state.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace chimora {

constexpr std::uint8_t CARRIAGE_RETURN = 13;

// True for the bytes '0'..'7': a line that starts with one gives its text to that channel.
constexpr bool isChannelDigit(std::uint8_t byte) {
    return byte >= '0' && byte < '0' + CHANNEL_COUNT;
}

// Calls channelLine(channel, textStart, textBytes) for each line of data[0, length) that starts
// with a channel digit, with the line's text after the digit. A line runs up to a CR; the byte
// after the CR is skipped too, whatever it is. Every other line is a comment.
template <typename ChannelLine>
void forEachChannelLine(const std::uint8_t* data, std::size_t length, ChannelLine&& channelLine) {
    std::size_t lineStart = 0;
    while (lineStart < length) {
        const void* found = std::memchr(data + lineStart, CARRIAGE_RETURN, length - lineStart);
        const std::size_t lineEnd =
            found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - data)
                  : length;
        const std::uint8_t first = data[lineStart];
        if (isChannelDigit(first)) channelLine(first - '0', lineStart + 1, lineEnd - lineStart - 1);
        if (lineEnd >= length) break;
        lineStart = lineEnd + 2;
    }
}

} // namespace chimora
