// The installation's environment: the base-scheme INI (edition, OEM, industry), the process dictionary on the
// desktop window, the screen scale, and the end of the suite's client-cache processes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "win32/Types.h"

namespace QAVPublic {

struct EditionInfo {
    int32_t AppType = 0;
    std::string AppName;
    bool OEM = false;
    std::string IconPath;
};

// The system folder of the suite: $QAV_SYSTEM_DIR, else "system" in the user's data folder.
inline constexpr const char* kSystemDirVariable = "QAV_SYSTEM_DIR";
// The base-scheme INI in the Common folder of the system folder.
inline constexpr const char* kBaseSchemeIni = "QAVBaseScheme.ini";

// The edition number; the edition record is read on the first call that succeeds.
int32_t QAV_GetAppType();
EditionInfo GetEditionInfo();
std::string GetEditionName(int32_t appType);
int32_t QAV_HangYeType();
// The industry variant; a value that cannot be read keeps what the caller passed in.
void QAV_industryType(int16_t& industryID, std::string& industryName, int16_t& Demo);

std::string GetSystemDir();
// The system folder followed by "Common" and a separator.
std::string GetCommonDir();
std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// The process dictionary, published on the desktop window under the decimal process id.
void PublishProcessDictionary();
void ReleaseProcessDictionary();

// 96 divided by the device's pixels per inch, across (horizontal) or down; kept for the process.
double GetDpiScale(win32::HDC hdc, bool horizontal);

// Ends every process of the suite's client cache service.
void KillClientCacheProcesses();

}  // namespace QAVPublic
