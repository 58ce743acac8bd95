// Network task locks taken, released and cleared for the components that run in the console.
#include "startup/HVLoginHelper.h"

#include <exception>

#include "com/Object.h"
#include "runtime/Conversion.h"
#include "startup/MMTS.h"
#include "startup/MdlMain.h"
#include "suite/common/MessageService.h"

namespace {

// ProgID of the suite's task-lock component. A new instance is created for each call, and the name
// is also the error source when a standard exception is reported.
constexpr const char* kMutex = "QAVNetControl.Mutex";

// Read from the shared store on every call, so the PropsString published by a later login reaches
// the next lock call.
std::string SessionPropsString() {
    return vb::CStr(MMTS::GetShareProp("PropsString"));
}

// Runs one call of the task-lock component; an error goes to the suite's error report and gives fallback.
template <class R, class F>
R Guarded(R fallback, F&& call) {
    try {
        return call();
    } catch (const vb::Error& e) {
        common::MessageService::Instance()->ReportError(e, {});
    } catch (const std::exception& e) {
        common::MessageService::Instance()->ReportError(vb::Error(vb::ErrNum::ObjectError, kMutex, e.what()),
                                                        {});
    }
    // Reached only after an error was reported. The caller then gets the fallback: 0 for TaskExec
    // and False for the other two.
    return fallback;
}

}  // namespace

HVLoginHelper::HVLoginHelper() {
    // Arguments 0 to 3 are converted directly. Arguments 4 and 5 default to 0 and argument 6 to
    // Missing, which matches the defaults of the C++ method.
    Method("TaskExec", [this](com::Args& a) -> vb::Variant {
        return TaskExec(vb::CLng(a[0]), vb::CStr(a[1]), vb::CStr(a[2]), vb::CInt(a[3]),
                        vb::CInt(a.valueOr(4, 0)), vb::CInt(a.valueOr(5, 0)), a.valueOr(6, vb::Missing));
    });
    Method("CommitTask", [this](com::Args& a) -> vb::Variant { return CommitTask(vb::CLng(a[0])); });
    Method("KillTaskByUserID", [this](com::Args&) -> vb::Variant { return KillTaskByUserID(); });
}

int32_t HVLoginHelper::TaskExec(int32_t lSubSysID, std::string_view cFuncId, std::string_view /*cStation*/,
                                int16_t iLockType, int16_t iYear, int16_t iPeriod,
                                const vb::Variant& lRowID) {
    return Guarded<int32_t>(0, [&] {
        std::string station = MdlMain::GetStationName();
        std::string props = SessionPropsString();
        com::Object mutex = MdlMain::CreateObj(kMutex);
        std::string funcId(cFuncId);
        // With lRowID Missing the component gets seven arguments, otherwise eight. The station is
        // always the one GetStationName returns, whatever cStation the caller passed.
        vb::Variant task =
            vb::IsMissing(lRowID)
                ? mutex.call("TaskExec", props, lSubSysID, funcId, station, vb::Integer(iLockType),
                             vb::Integer(iYear), vb::Integer(iPeriod))
                : mutex.call("TaskExec", props, lSubSysID, funcId, station, vb::Integer(iLockType),
                             vb::Integer(iYear), vb::Integer(iPeriod), lRowID);
        // A result that cannot convert to a Long is reported by Guarded like any other error and
        // gives 0.
        return vb::CLng(task);
    });
}

bool HVLoginHelper::CommitTask(int32_t lTaskID) {
    return Guarded<bool>(false, [&] {
        com::Object mutex = MdlMain::CreateObj(kMutex);
        return vb::CBool(mutex.call("CommitTask", SessionPropsString(), lTaskID));
    });
}

bool HVLoginHelper::KillTaskByUserID() {
    return Guarded<bool>(false, [&] {
        com::Object mutex = MdlMain::CreateObj(kMutex);
        // The caller is identified by PropsString and the machine name from GetMachineName,
        // whereas TaskExec passes the station name.
        return vb::CBool(mutex.call("KillTaskByUserID", SessionPropsString(), MdlMain::GetMachineName()));
    });
}
