// Where the program keeps its per-user files: one place decides, tests and QAV_HOME redirect it.
#pragma once

#include <filesystem>
#include <optional>

namespace win32::paths {

// With QAV_HOME set (or a home set by a test) every folder lies under it: <home>/config, <home>/data,
// <home>/state. Otherwise the XDG folders: $XDG_CONFIG_HOME/qav, $XDG_DATA_HOME/qav, $XDG_STATE_HOME/qav
// (defaults ~/.config, ~/.local/share, ~/.local/state).
std::filesystem::path ConfigDir();  // registry store and per-user settings
std::filesystem::path DataDir();    // account sets and their catalogue, the base-scheme system folder
std::filesystem::path StateDir();   // logs

// Redirects every folder under one home (tests); std::nullopt returns to the environment's choice.
void SetHome(std::optional<std::filesystem::path> home);

}  // namespace win32::paths
