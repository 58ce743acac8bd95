// The console as a server for other programs on the session bus: class registration, the "-Embedding" run,
// and the one running console per user.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace app {

// The options the server adds to the command line, for --help (one line each).
std::string ServerOptionsHelp();

// Before start-up: -RegServer and -UnregServer do their work; a second start asks the running console to
// bring its main window to the front; otherwise the console takes its name on the session bus and serves its
// classes (a console without a session bus runs without serving, unless it was started with "-Embedding").
// Returns the exit status when the process ends here.
std::optional<int> StartServer();

// Whether the command line holds "-Embedding" (any case, anywhere).
bool Embedding();

// The headless "-Embedding" run: serves clients until none holds a reference any more, then closes the
// console's windows as their user would. Returns the exit status (1 when no client came).
int ServeEmbedding();

// How long a console the bus started waits for its first client: QAV_CLIENT_WAIT_SECONDS, else 60 s.
std::chrono::milliseconds ClientWait();
// Whether the "-Embedding" run still serves: a client holds a reference, or none came yet and the wait
// since started is not over.
bool ClientsKeepServing(std::chrono::steady_clock::time_point started);
// Whether any client has held a reference since the console went on the bus.
bool ClientCame();

}  // namespace app
