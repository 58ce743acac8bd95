// The session bus under the desktop view: Qt's loop watches the bus's sockets and serves its calls.
#pragma once

namespace app {

// Serves the bus from the desktop's loop while the desktop view runs (call with the view in place; does
// nothing when the console is not on the bus).
void WatchBusOnDesktop();

// The "-Embedding" run on the desktop (call with the view in place): nothing shows until a client enters;
// the desktop serves the bus and runs on while a client holds a reference or a window is open, and ends
// when neither is left (or when no client came within the wait). False when the console is not on the bus.
bool ServeEmbeddingOnDesktop();

}  // namespace app
