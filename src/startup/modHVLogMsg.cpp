// Trace entries through the suite's log component, silent when it is missing or disabled.
#include "startup/modHVLogMsg.h"

#include <iostream>

#include "runtime/Conversion.h"
#include "startup/MdlMain.h"
#include "startup/ProcessState.h"
#include "startup/mdlLanguage.h"
#include "suite/zpl/ZPLGlobal.h"

namespace modHVLogMsg {
namespace {

// The log object when it exists and tracing is enabled.
com::Object EnabledLog() {
    com::Object log = startup::Process().logObject;
    if (log && vb::CBool(log.get("IsEnabled"))) return log;
    return nullptr;
}

}  // namespace

void EnsureLogObject() {
    auto& state = startup::Process();
    if (state.logObjectTried) return;
    state.logObjectTried = true;
    vb::Step([&] { state.logObject = MdlMain::CreateObj("QAVLogMsg.Log"); });
}

int32_t LogMsgStart(std::string_view source) {
    int32_t handle = 0;
    vb::Step([&] {
        EnsureLogObject();
        if (com::Object log = EnabledLog()) handle = vb::CLng(log.call("LogStart", std::string(source)));
    });
    return handle;
}

void LogMsgEnd(int32_t handle, int32_t result) {
    // The caller's error is the exception it is handling; nothing raised here reaches it.
    vb::Step([&] {
        if (com::Object log = EnabledLog()) log.call("LogEnd", handle, result);
    });
}

void LogFailure(std::string_view what, std::string_view why) {
    try {
        std::cerr << "qav-console: " << what << ": " << why << std::endl;
    } catch (...) {  // a closed terminal changes nothing for the caller
    }
    const int32_t handle = LogMsgStart(std::string(what) + ": " + std::string(why));
    LogMsgEnd(handle, kFailed);
}

std::string FormatText(std::string_view message, std::span<const vb::Variant> args) {
    return zpl::ZPLGlobal::FormatString(mdlLanguage::LoadText(message), args);
}

}  // namespace modHVLogMsg
