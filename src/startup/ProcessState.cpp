// The console's process-wide state.
#include "startup/ProcessState.h"

#include <utility>

#include "startup/HVLoginHelper.h"

namespace startup {
namespace {

std::unique_ptr<ProcessState>& Holder() {
    static std::unique_ptr<ProcessState> state = std::make_unique<ProcessState>();
    return state;
}

}  // namespace

ProcessState& Process() {
    return *Holder();
}

void ResetProcess() {
    // The old state goes only after the new one is in place: releasing a component may call back into it.
    auto old = std::exchange(Holder(), std::make_unique<ProcessState>());
}

}  // namespace startup
