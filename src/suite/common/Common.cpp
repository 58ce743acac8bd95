// The common library's process state and registration.
#include "suite/common/Common.h"

#include <utility>

namespace common {

ProcessState& Process() {
    static ProcessState state;
    return state;
}

void ResetProcess() {
    // Moved out first: releasing an object may run a handler that uses the library again.
    ProcessState gone = std::exchange(Process(), ProcessState{});
}

void Register(com::Registry& registry) {
    registry.Register("QAVCommon.MessageService", [] { return com::Object(MessageService::Instance()); });
    registry.Register("QAVCommon.ObjectFactory", [] { return com::Object(ObjectFactory::Instance()); });
    registry.Register("QAVCommon.ObjectCreator", [] { return com::Object(ObjectCreator::Instance()); });
    registry.Register("QAVCommon.SessionHook", [] { return com::Object(SessionHook::Instance()); });
}

}  // namespace common
