// The published service object and the current subsystem of the login context.
#include "shell/CallFunc.h"

#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "shell/ShellState.h"
#include "startup/MdlMain.h"
#include "win32/System.h"

namespace CallFunc {

namespace {

inline constexpr const char* kSharePropsProgID = "QAVPropsMgr.ShareProps";

// The shared properties are keyed by this value, so every call in one process reads and writes the
// same set.
int32_t ProcessId() {
    return static_cast<int32_t>(win32::GetCurrentProcessId());
}

}  // namespace

// Made once per shell state and published under the process id as HVMainApp, wrapped as a
// com::Object, for other components to find; later calls return the same object.
std::shared_ptr<HVMainService> GetMainService() {
    auto& state = shell::Shell();
    if (state.g_MainService) return state.g_MainService;
    state.g_MainService = com::New<HVMainService>();
    const int32_t pid = ProcessId();
    com::Object props = MdlMain::CreateObj(kSharePropsProgID);
    props.call("addproperty", pid, "HVMainApp", com::Object(state.g_MainService));
    props.reset();
    return state.g_MainService;
}

// Example: with PropsString User=x;SubID=12;Lang=1, "SubID=" starts at 8, Left(s, 13) keeps
// User=x;SubID=, the next ";" is at 16, and SubID 99 gives User=x;SubID=99;Lang=1. Without a later
// ";" one is appended.
void ChangeSubID(const std::string& newSubID) {
    const int32_t pid = ProcessId();
    com::Object props = MdlMain::CreateObj(kSharePropsProgID);
    const std::string s = vb::CStr(props.call("GetProperty", pid, "PropsString"));
    std::string text = s;
    const int32_t i = vb::InStr(s, "SubID=");
    // A context without the item keeps its text; the shared "SubID" still follows.
    if (i > 0) {
        const int32_t j = vb::InStr(i + 5, s, ";");
        text = vb::Left(s, i + 5) + newSubID + (j > 0 ? vb::Mid(s, j) : std::string(";"));
    }
    // Each property is deleted before it is added again.
    props.call("delproperty", pid, "PropsString");
    props.call("addproperty", pid, "PropsString", text);
    props.call("delproperty", pid, "SubID");
    props.call("addproperty", pid, "SubID", newSubID);
}

std::string GetSubID() {
    com::Object props = MdlMain::CreateObj(kSharePropsProgID);
    const std::string s = vb::CStr(props.call("GetProperty", ProcessId(), "PropsString"));
    const int32_t i = vb::InStr(s, "SubID=");
    if (i == 0) return {};
    // i + 6 is the first character of the value; for the text above it reads 2 characters, giving
    // 12.
    const int32_t j = vb::InStr(i + 6, s, ";");
    return j > 0 ? vb::Mid(s, i + 6, j - i - 6) : vb::Mid(s, i + 6);
}

}  // namespace CallFunc
