// UTF-16 to UTF-8 and back. Lone surrogates are written as three-byte sequences (as UTF-8 would
// write any code point of their range), which the way back turns into the same code unit.
#include "ini_encoding.h"

#include <cstdint>

namespace chimora {
namespace {

// Only the two UTF-16 marks are looked for; any other start, a UTF-8 mark included, leaves the
// file in Bytes mode.
constexpr std::string_view LITTLE_ENDIAN_MARK = "\xFF\xFE";
constexpr std::string_view BIG_ENDIAN_MARK = "\xFE\xFF";

std::uint32_t unitAt(std::string_view bytes, std::size_t at, IniEncoding encoding) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    // Callers keep at + 1 inside the bytes; bytes 41 00 give 0x0041 little-endian and 0x4100
    // big-endian.
    return encoding == IniEncoding::Utf16Little ? first | second << 8 : first << 8 | second;
}

// Picks one to four bytes by the value's range: 0xE9 gives C3 A9, since 0xC0 | 0xE9 >> 6 is 0xC3
// and 0x80 | 0x29 is 0xA9.
void appendUtf8(std::string& text, std::uint32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | point >> 6);
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | point >> 12);
        text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | point >> 18);
        text += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

void appendUnit(std::string& bytes, std::uint32_t unit, IniEncoding encoding) {
    const auto high = static_cast<char>(unit >> 8 & 0xFF);
    const auto low = static_cast<char>(unit & 0xFF);
    if (encoding == IniEncoding::Utf16Little) {
        bytes += low;
        bytes += high;
    } else {
        bytes += high;
        bytes += low;
    }
}

// The code point of the UTF-8 sequence at `at`, and its length. A byte that starts no complete
// sequence stands for itself, so that text from elsewhere still gets through.
std::uint32_t pointAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // A stray continuation byte (0x80 to 0xBF) counts as a lead of length 1 and passes through as
    // itself.
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || at + length > text.size()) {
        length = 1;
        return lead;
    }
    // The lead keeps 0x7F >> length of its bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    std::uint32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            length = 1;
            return lead;
        }
        point = point << 6 | (next & 0x3F);
    }
    return point;
}

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

IniFileText decodeIniFile(std::string_view bytes) {
    IniFileText file;
    if (bytes.starts_with(LITTLE_ENDIAN_MARK)) file.encoding = IniEncoding::Utf16Little;
    if (bytes.starts_with(BIG_ENDIAN_MARK)) file.encoding = IniEncoding::Utf16Big;
    if (file.encoding == IniEncoding::Bytes) {
        file.text = bytes;
        return file;
    }
    // Units start after the two-byte mark, and the loop stops once fewer than two bytes remain.
    std::size_t at = 2;
    for (; at + 1 < bytes.size(); at += 2) {
        const std::uint32_t unit = unitAt(bytes, at, file.encoding);
        // A high surrogate is paired only when a whole next unit follows and is a low surrogate;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (isHighSurrogate(unit) && at + 3 < bytes.size()) {
            const std::uint32_t next = unitAt(bytes, at + 2, file.encoding);
            if (isLowSurrogate(next)) {
                appendUtf8(file.text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                at += 2;
                continue;
            }
        }
        appendUtf8(file.text, unit);
    }
    // A trailing single byte is kept apart so that encodeIniFile can append it unchanged.
    if (at < bytes.size()) file.oddByte = bytes.substr(at);
    return file;
}

std::string encodeIniFile(const IniFileText& file) {
    if (file.encoding == IniEncoding::Bytes) return file.text + file.oddByte;
    std::string bytes(file.encoding == IniEncoding::Utf16Little ? LITTLE_ENDIAN_MARK
                                                                : BIG_ENDIAN_MARK);
    // pointAt sets length on every step, so the loop advances by the sequence just read.
    for (std::size_t at = 0, length = 1; at < file.text.size(); at += length) {
        const std::uint32_t point = pointAt(file.text, at, length);
        // Splits the value back into a pair: 0x1F600 - 0x10000 = 0xF600, whose top ten bits 0x3D
        // give D83D and whose low ten bits 0x200 give DE00.
        if (point >= 0x10000) {
            appendUnit(bytes, 0xD800 + ((point - 0x10000) >> 10), file.encoding);
            appendUnit(bytes, 0xDC00 + ((point - 0x10000) & 0x3FF), file.encoding);
        } else {
            appendUnit(bytes, point, file.encoding);
        }
    }
    return bytes + file.oddByte;
}

} // namespace chimora
