// The session hook's two points.
#include "suite/common/SessionHook.h"

#include "suite/common/Common.h"

namespace common {

std::shared_ptr<SessionHook> SessionHook::Instance() {
    // The hook is made on the first call and kept in the process's shared store.
    auto& hook = Process().sessionHook;
    if (!hook) hook = std::make_shared<SessionHook>();
    return hook;
}

SessionHook::SessionHook() {
    // The late-bound points take no arguments and return Empty.
    Method("OnLoginStart", [this](com::Args&) {
        OnLoginStart();
        return vb::Variant();
    });
    Method("OnReloginFailed", [this](com::Args&) {
        OnReloginFailed();
        return vb::Variant();
    });
}

void SessionHook::OnLoginStart() {
    // The count rises before the event is raised, so handlers already see this call counted.
    ++loginStarts_;
    LoginStarting();
}

void SessionHook::OnReloginFailed() {
    ++reloginFailures_;
    ReloginFailed();
}

}  // namespace common
