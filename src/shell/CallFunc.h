// The process's one service object, published for the suite's components, and the current subsystem of the
// login context.
#pragma once

#include <memory>
#include <string>

#include "shell/HVMainService.h"

namespace CallFunc {

// The published service object, made and published as "HVMainApp" on first use.
std::shared_ptr<HVMainService> GetMainService();
// Makes newSubID the current subsystem in the shared PropsString and the shared property "SubID".
void ChangeSubID(const std::string& newSubID);
// The current subsystem of the shared PropsString.
std::string GetSubID();

}  // namespace CallFunc
