// "QAVAboutLib.About": the suite's about box.
#pragma once

#include "com/Registry.h"

namespace suite::about {

inline constexpr const char* kSuiteVersion = "1.0";

// Late-bound member: Show(app) shows the application's title (app.Title) with the suite's version in an
// information box titled "关于".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::about
