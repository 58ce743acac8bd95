// "QAVNQSBase.LogServer": the suite's operation log, which records who opened which function window, where
// and when.
#pragma once

#include <filesystem>

#include "com/Registry.h"

namespace suite::oplog {

// One line per entry in <state folder>/QAVOperationLog.txt, tab-separated:
//   2026-01-31 09:15:02  H810009  1  币别  Administrator  LEDGER-PC  10.0.0.8
// (time from the process clock, code, state, title, the user of the login context, machine, address).
// The login context itself is never written. Control characters in the values become blanks.
std::filesystem::path LogFile();

// Late-bound member: WriteLog(propsString, code, state, title, machineName, ipAddress); error 75 when the
// line cannot be written.
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::oplog
