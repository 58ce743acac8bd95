// Per-user settings (application, section, key -> text), kept in the process registry like the runtime's.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// The key holding one section of an application's settings:
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>.
std::string SettingsKey(std::string_view app, std::string_view section);

// The stored text, or the default when the setting is missing. An empty application, section or key, or an
// application or section holding "\" (which would reach into another application's settings), is error 5.
std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue = {});
// Stores the text; a store that cannot be written raises error 70 or 75 and keeps the previous value.
void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                 std::string_view value);

}  // namespace win32
