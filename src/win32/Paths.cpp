// Per-user folder locations.
#include "win32/Paths.h"

#include <cstdlib>

namespace win32::paths {
namespace {

std::optional<std::filesystem::path>& Override() {
    static std::optional<std::filesystem::path> home;
    return home;
}

// A test's SetHome wins over QAV_HOME. An empty QAV_HOME counts as unset.
std::optional<std::filesystem::path> Home() {
    if (Override()) return Override();
    if (const char* h = std::getenv("QAV_HOME"); h && *h) return std::filesystem::path(h);
    return std::nullopt;
}

// With $XDG_CONFIG_HOME unset and HOME=/home/u, ConfigDir gives /home/u/.config/qav. Without HOME
// the temporary directory stands in as the base.
std::filesystem::path Xdg(const char* var, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(var); v && *v) return std::filesystem::path(v) / "qav";
    const char* user = std::getenv("HOME");
    std::filesystem::path base =
        user && *user ? std::filesystem::path(user) : std::filesystem::temp_directory_path();
    return base / fallbackUnderHome / "qav";
}

}  // namespace

std::filesystem::path ConfigDir() {
    if (auto h = Home()) return *h / "config";
    return Xdg("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path DataDir() {
    if (auto h = Home()) return *h / "data";
    return Xdg("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path StateDir() {
    if (auto h = Home()) return *h / "state";
    return Xdg("XDG_STATE_HOME", ".local/state");
}

// Takes effect for every later ConfigDir, DataDir and StateDir call.
void SetHome(std::optional<std::filesystem::path> home) {
    Override() = std::move(home);
}

}  // namespace win32::paths
