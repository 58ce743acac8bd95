// What a run without a desktop view shows of the console once it stands: the main window's title and status
// bar, today's figures of the information board and the first analysis.
#pragma once

#include <ostream>

namespace app {

void WriteSessionReport(std::ostream& out);

}  // namespace app
