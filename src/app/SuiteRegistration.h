// The suite's components that live in the console's process, registered by ProgID.
#pragma once

namespace app {

void RegisterSuite();

}  // namespace app
