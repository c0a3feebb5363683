// Profile strings on Linux: the settings file read and written with the INI text rules of
// ini_text.h, in the encoding it was saved in (ini_encoding.h). Nothing is cached, so every read
// parses the file afresh and flushing has nothing to do; every write replaces the file whole
// and atomically, following a link to its target.
#include "system_services.h"

#include "ini_encoding.h"
#include "ini_text.h"
#include "text_file.h"

#include <optional>

namespace chimora {

std::string SystemProfileStrings::readString(const char* path, const char* section, const char* key,
                                             const char* defaultValue, std::size_t bufferChars) {
    const std::optional<std::string> bytes = readTextFile(path);
    std::optional<std::string> value;
    if (bytes) value = findIniValue(decodeIniFile(*bytes).text, section, key, bufferChars);
    if (value) return *value;
    // The default as it fits a buffer of bufferChars characters with its terminator.
    const std::string fallback = defaultValue;
    return fallback.substr(0, bufferChars == 0 ? 0 : bufferChars - 1);
}

void SystemProfileStrings::writeString(const char* path, const char* section, const char* key,
                                       const char* value) {
    const std::optional<std::string> target = linkTargetOf(path);
    if (!target) return;
    // Two windows on one folder each read, change and replace the file: holding the lock from
    // the read to the rename makes each write start from the other's, so no choice is lost.
    const FolderLock lock(*target);
    // A file that exists but cannot be read is left alone rather than replaced by one key.
    const std::optional<std::string> bytes = readTextFile(*target);
    if (!bytes) return;
    IniFileText file = decodeIniFile(*bytes);
    file.text = setIniValue(file.text, section, key, value);
    replaceFileAtomically(*target, encodeIniFile(file));
}

void SystemProfileStrings::flush(const char*) {}

} // namespace chimora
