// The entry is replaced atomically like the settings file, so that a session manager never
// reads half of one.
#include "autostart_entry.h"

#include "text_file.h"
#include "working_folder.h"

#include <string_view>
#include <system_error>

namespace chimora {
namespace {

namespace fs = std::filesystem;

// Characters that oblige an argument of an Exec line to be quoted.
constexpr std::string_view RESERVED = " \t\n\"'\\><~|&;$*?#()`";

// One argument of an Exec line: quoted when it holds a reserved character, with '"', '`', '$'
// and '\' escaped inside the quotes, and '%' doubled since it starts a field code.
std::string execArgument(const std::string& argument) {
    std::string quoted;
    const bool needsQuotes =
        argument.empty() || argument.find_first_of(RESERVED) != std::string::npos;
    for (char c : argument) {
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
        quoted += c;
        if (c == '%') quoted += '%';
    }
    return needsQuotes ? '"' + quoted + '"' : quoted;
}

// A value of a desktop entry: backslashes and control characters escaped.
std::string entryValue(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::optional<fs::path> autostartEntryPath() {
    std::optional<fs::path> configHome;
    if (const auto xdg = absolutePathVariable("XDG_CONFIG_HOME")) {
        configHome = fs::path(*xdg);
    } else if (const auto home = absolutePathVariable("HOME")) {
        configHome = fs::path(*home) / ".config";
    }
    if (!configHome) return std::nullopt;
    return *configHome / "autostart" / "chimora.desktop";
}

bool autostartEnabled() {
    const auto path = autostartEntryPath();
    std::error_code error;
    if (!path || !fs::exists(*path, error)) return false;
    // An entry that cannot be read still exists.
    const std::optional<std::string> text = readTextFile(path->string());
    return !text || text->find("\nHidden=true") == std::string::npos;
}

std::string autostartEntryText(const std::vector<std::string>& command) {
    std::string exec;
    for (const std::string& part : command) exec += (exec.empty() ? "" : " ") + execArgument(part);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=CHIMORA\n"
           "Comment=The time-signal clock, started at login\n"
           "Exec=" +
           entryValue(exec) +
           "\n"
           "Icon=chimora\n"
           "Terminal=false\n";
}

std::optional<std::string> enableAutostart(const std::vector<std::string>& command) {
    const auto path = autostartEntryPath();
    if (!path) return "neither XDG_CONFIG_HOME nor HOME names a folder";
    std::error_code error;
    fs::create_directories(path->parent_path(), error);
    if (error) return path->parent_path().string() + ": " + error.message();
    if (!replaceFileAtomically(path->string(), autostartEntryText(command))) {
        return path->string() + ": cannot be written";
    }
    return std::nullopt;
}

std::optional<std::string> disableAutostart() {
    const auto path = autostartEntryPath();
    if (!path) return std::nullopt; // no such folder, so no entry either
    std::error_code error;
    fs::remove(*path, error);
    if (error) return path->string() + ": " + error.message();
    return std::nullopt;
}

} // namespace chimora
