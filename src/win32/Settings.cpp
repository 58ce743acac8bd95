// Per-user settings over the process registry.
#include "win32/Settings.h"

#include "runtime/Error.h"
#include "win32/Registry.h"

namespace win32 {
namespace {

// App and section become key names in the path SettingsKey builds: an empty one would be skipped
// and a "\" would split it into two keys, so both are refused. The key is only a value name, so it
// need only be non-empty.
void CheckNames(std::string_view app, std::string_view section, std::string_view key) {
    auto bad = [](std::string_view name) {
        return name.empty() || name.find('\\') != std::string_view::npos;
    };
    if (bad(app) || bad(section) || key.empty())
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, "QAV.Settings",
                        "Invalid setting \"" + std::string(app) + "\", \"" + std::string(section) + "\", \"" +
                            std::string(key) + "\"");
}

}  // namespace

std::string SettingsKey(std::string_view app, std::string_view section) {
    return "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\" + std::string(app) + '\\' +
           std::string(section);
}

std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
    CheckNames(app, section, key);
    // A missing key or value gives defaultValue.
    return ProcessRegistry().GetValue(SettingsKey(app, section), key).value_or(std::string(defaultValue));
}

void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                 std::string_view value) {
    CheckNames(app, section, key);
    // Creates the settings key and any missing keys above it; store write errors or a read-only
    // refusal propagate to the caller.
    ProcessRegistry().SetValue(SettingsKey(app, section), key, value);
}

}  // namespace win32
