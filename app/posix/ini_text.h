// The INI text rules the settings rely on, on text in memory: "[section]" lines, "key=value"
// lines and ";" comments; a line with neither "=" nor brackets is a key with an empty value.
// Names compare without regard to case; blanks around names and values are trimmed and a value
// in matching quotes loses them. Only the first section of a name counts.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace chimora {

// The key's value in the section as a profile read gives it into a buffer of bufferChars
// characters (its terminator included), or nothing when the section or the key is missing.
// The value is cut to the buffer before its quotes are dropped, as Windows does: "123...14"
// quoted, 14 characters, comes back from a 15-character buffer as its first 13.
std::optional<std::string>
findIniValue(std::string_view text, std::string_view section, std::string_view key,
             std::size_t bufferChars = std::numeric_limits<std::size_t>::max());

// The text with the key set to the value. An existing key line (with or without "=") is
// rewritten in place as "key=value"; a missing key is added after the last non-blank line of its
// section and a missing section at the end. Every other line keeps its bytes and its line end.
std::string setIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace chimora
