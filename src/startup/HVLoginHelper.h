// The task-lock object the console gives the components it runs: network task locks under this session.
#pragma once

#include <cstdint>
#include <string_view>

#include "com/Dispatch.h"

// Published in the shared properties as "QAVLogin". It adds the session's PropsString and this machine's
// identity to each call of the suite's task-lock component; an error is reported and never reaches the
// calling component. Late-bound members:
//   TaskExec(lSubSysID, cFuncId, cStation, iLockType[, iYear][, iPeriod][, lRowID])   the task id, 0 on error
//   CommitTask(lTaskID)                                                                False on error
//   KillTaskByUserID()                                                                 False on error
class HVLoginHelper final : public com::Dispatch {
public:
    HVLoginHelper();
    std::string ClassName() const override { return "HVLoginHelper"; }

    // The station is always this process's: cStation is not used. lRowID goes to the component only when
    // given (not Missing).
    int32_t TaskExec(int32_t lSubSysID, std::string_view cFuncId, std::string_view cStation,
                     int16_t iLockType, int16_t iYear = 0, int16_t iPeriod = 0,
                     const vb::Variant& lRowID = vb::Missing);
    bool CommitTask(int32_t lTaskID);
    bool KillTaskByUserID();
};
