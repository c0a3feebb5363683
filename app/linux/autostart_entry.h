// Starting the clock when the user logs in to a desktop: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/chimora.desktop (~/.config/autostart/chimora.desktop), which the
// desktop's session manager reads at login. Window thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace chimora {

// Where the entry lives, or nothing when neither XDG_CONFIG_HOME nor HOME is an absolute path.
std::optional<std::filesystem::path> autostartEntryPath();

// Whether the clock starts at login: the entry exists and is not hidden (Hidden=true is how a
// desktop's settings turn an entry off without removing it).
bool autostartEnabled();

// The entry's text for a program started with `command` (the program's path, then its
// arguments), each part quoted and escaped as desktop entries require.
std::string autostartEntryText(const std::vector<std::string>& command);

// Writes the entry (making its folder) or removes it. Returns a message for the user on
// failure, naming the file and the reason; nothing on success.
std::optional<std::string> enableAutostart(const std::vector<std::string>& command);
std::optional<std::string> disableAutostart();

} // namespace chimora
