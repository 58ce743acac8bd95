// The console on the desktop: Qt's application, the view over the model, the start-up, the loop.
#pragma once

#include <functional>

namespace app {

// Runs start (the model's start-up; false when it started no session) with the desktop view in place, then
// the desktop until the program ends. Returns the exit status: 0 after a session, 1 when none started.
int RunDesktop(int argc, char** argv, const std::function<bool()>& start);

}  // namespace app
