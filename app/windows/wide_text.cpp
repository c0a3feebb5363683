/*
 * Converts UTF-8 to UTF-16 by calling MultiByteToWideChar twice.
 */
#include "wide_text.h"

#include <windows.h>

namespace chimora {

std::wstring wideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int bytes = static_cast<int>(text.size());
    // With no buffer, this call returns the units needed. The length is passed explicitly, so no
    // terminator is counted.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, wide.data(), units);
    return wide;
}

} // namespace chimora
