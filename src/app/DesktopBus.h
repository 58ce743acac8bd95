// The session bus under the desktop view: Qt's loop watches the bus's sockets and serves its calls.
#pragma once

namespace app {

// Serves the bus from the desktop's loop while the desktop view runs (call with the view in place; does
// nothing when the console is not on the bus).
void WatchBusOnDesktop();

}  // namespace app
