// The running processes of the machine and ending one of them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "win32/System.h"

namespace win32 {

// Through the process facts (System().processSource / terminator), so tests can give a list of their own.
std::vector<ProcessInfo> ListProcesses();
// The processes whose executable name equals name without regard to case, as a management query by name finds
// them.
std::vector<ProcessInfo> FindProcesses(std::string_view name);
// Asks the process to end; false when it could not be asked (gone, not ours, or not a single process id).
bool TerminateProcess(uint32_t pid);

// The default source and terminator: /proc of this machine, and SIGTERM.
std::vector<ProcessInfo> ReadProcFs();
bool SendTerminate(uint32_t pid);

}  // namespace win32
