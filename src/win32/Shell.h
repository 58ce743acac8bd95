// Opening addresses and documents with the user's chosen program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win32/Types.h"

namespace win32 {

// Results of ShellExecute at or below 32 are errors.
inline constexpr int32_t SE_ERR_FNF = 2;       // nothing to open, or a name that would read as an option
inline constexpr int32_t SE_ERR_NOASSOC = 31;  // no program to open it with, or a verb other than "open"
inline constexpr int32_t kShellExecuteOk = 42;

// Opens file (an address or a document path) with xdg-open through System().launcher; the address is handed
// over as one argument and no shell ever sees it. The verb must be empty or "open"; parameters, directory
// and the show command do not apply to documents and are not used. The owner window is not used either.
int32_t ShellExecute(HWND owner, std::string_view verb, std::string_view file,
                     std::string_view parameters = {}, std::string_view directory = {}, int32_t showCmd = 1);

// The default launcher: starts argv[0] (searched on PATH) with the arguments, detached from this process
// and without waiting for it to end. False when the program could not be started.
bool LaunchDetached(const std::vector<std::string>& argv);

}  // namespace win32
