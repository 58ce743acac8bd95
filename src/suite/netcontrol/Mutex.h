// "QAVNetControl.Mutex": task locks that keep a function of the suite from running twice at once for the
// same books, across every workstation working in one account set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ado/Connection.h"
#include "com/Dispatch.h"
#include "com/Registry.h"

namespace suite::netcontrol {

// The table the locks live in, in the account database; made on first use.
inline constexpr const char* kLockTable = "t_NetTaskLock";
// A lock of this type may be held together with other shared locks; every other type is exclusive.
inline constexpr int16_t kSharedLock = 2;

// One lock as the table keeps it.
struct TaskLock {
    int32_t taskId = 0;
    int32_t subSysId = 0;
    std::string funcId;
    std::string station;
    std::string machine;  // the station without its remote-session suffix
    int32_t userId = 0;
    std::string userName;
    int16_t lockType = 0;
    int16_t year = 0;
    int16_t period = 0;
    std::optional<std::string> rowId;
};

// The lock rule. Two locks clash when they are held by different stations for the same subsystem and
// function (function ids compared without regard to case), their years meet (equal, or either is 0, which
// stands for every year), their periods meet (the same way), their rows meet (either lock is for the whole
// function, having no row id, or both name the same row), and they are not both shared. A station never
// clashes with itself: it may take the same lock again and gets a task of its own each time. A lock lasts
// until its station commits the task, or its user's locks on that machine are killed.
//
// Late-bound members, each taking the login context (PropsString) first; it names the account database and
// the user (items UserID, UserName):
//   TaskExec(props, subSysID, funcID, station, lockType, year, period[, rowID])
//       the new task's id (> 0), or 0 when a clashing lock is held (LastConflict tells by whom)
//   CommitTask(props, taskID)        True when the task's lock was released; False when there is no such task
//                                    or it belongs to another station
//   KillTaskByUserID(props, machine) releases every lock of the context's user held from that machine (any
//                                    of its sessions); True
//   LastConflict                     "station/user" of the lock that refused the last TaskExec, else ""
class Mutex final : public com::Dispatch {
public:
    Mutex();
    std::string ClassName() const override { return "Mutex"; }

    int32_t TaskExec(std::string_view propsString, int32_t subSysId, std::string_view funcId,
                     std::string_view station, int16_t lockType, int16_t year, int16_t period,
                     std::optional<std::string> rowId = std::nullopt);
    bool CommitTask(std::string_view propsString, int32_t taskId);
    bool KillTaskByUserID(std::string_view propsString, std::string_view machineName);

    const std::optional<TaskLock>& LastConflict() const { return lastConflict_; }

    // Every lock held in the context's account set, oldest first.
    static std::vector<TaskLock> Locks(std::string_view propsString);

private:
    std::optional<TaskLock> lastConflict_;
};

// Registers "QAVNetControl.Mutex".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::netcontrol
