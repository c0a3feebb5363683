// The settings file's encoding. An editor may save it as UTF-16 with a byte-order mark; the
// Windows profile calls read such a file and write it back as UTF-16, and so does the Linux
// writer: the INI rules work on UTF-8 text, and the file keeps the encoding it had.
#pragma once

#include <string>
#include <string_view>

namespace chimora {

enum class IniEncoding {
    Bytes,       // no UTF-16 byte-order mark: the bytes are the text
    Utf16Little, // starts with FF FE
    Utf16Big,    // starts with FE FF
};

struct IniFileText {
    IniEncoding encoding = IniEncoding::Bytes;
    std::string text;    // UTF-8, without the UTF-16 byte-order mark
    std::string oddByte; // a last byte that completes no UTF-16 code unit, kept as it was
};

// The file's bytes as text. UTF-16 that is not well-formed (a lone surrogate) is carried
// through unchanged, so that decoding and encoding again gives the very same bytes.
IniFileText decodeIniFile(std::string_view bytes);

// The bytes of the file for the text: the inverse of decodeIniFile.
std::string encodeIniFile(const IniFileText& file);

} // namespace chimora
