// Every stand-in of the suite's components registered by ProgID in one call, for the program and for tests
// that run the console against the whole suite.
#pragma once

#include "com/Registry.h"

namespace suite {

void RegisterAll(com::Registry& registry = com::Registry::Process());

}  // namespace suite
