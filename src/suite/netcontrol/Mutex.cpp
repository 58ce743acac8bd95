// Task locks in the account database.
#include "suite/netcontrol/Mutex.h"

#include "ado/Recordset.h"
#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "suite/common/Session.h"

namespace suite::netcontrol {
namespace {

// Run on every Open, so the first call in an account set makes the table; FFuncID, FStation and
// FMachine compare without regard to case, and FTaskID numbers the locks.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS t_NetTaskLock ("
    " FTaskID   INTEGER PRIMARY KEY AUTOINCREMENT,"
    " FSubSysID int           NOT NULL,"
    " FFuncID   nvarchar(50)  NOT NULL COLLATE NOCASE,"
    " FStation  nvarchar(160) NOT NULL COLLATE NOCASE,"
    " FMachine  nvarchar(128) NOT NULL COLLATE NOCASE,"
    " FUserID   int           NOT NULL,"
    " FUserName nvarchar(50)  NOT NULL,"
    " FLockType smallint      NOT NULL,"
    " FYear     smallint      NOT NULL,"
    " FPeriod   smallint      NOT NULL,"
    " FRowID    nvarchar(100) NULL,"
    " FLockTime datetime      NOT NULL)";

// The locks that clash with a new one; its values are bound in the order of ClashValues.
constexpr const char* kClash =
    "FSubSysID = ? AND FFuncID = ? AND FStation <> ?"
    " AND (FYear = ? OR FYear = 0 OR ? = 0) AND (FPeriod = ? OR FPeriod = 0 OR ? = 0)"
    " AND (FRowID IS NULL OR ? IS NULL OR FRowID = ?) AND NOT (FLockType = 2 AND ? = 2)";

// The column list ReadLock expects, shared by the conflict lookup and Locks.
constexpr const char* kColumns =
    "FTaskID, FSubSysID, FFuncID, FStation, FMachine, FUserID, FUserName, FLockType, FYear, FPeriod, FRowID";

struct Context {
    ado::ConnectionPtr db;
    int32_t userId = 0;
    std::string userName;
};

// Each call opens its own connection; UserID parses through Val, so a missing or non-numeric item
// gives user 0, and a missing UserName gives an empty name.
Context Open(std::string_view propsString) {
    Context c;
    c.db = common::OpenAccountDatabase(propsString);
    c.db->Execute(kCreateTable);
    c.userId = static_cast<int32_t>(vb::Val(common::PropsItem(propsString, "UserID").value_or("0")));
    c.userName = common::PropsItem(propsString, "UserName").value_or("");
    return c;
}

// A missing row id binds as SQL Null, which the clash text reads as a lock on the whole function.
vb::Variant RowArg(const std::optional<std::string>& rowId) {
    return rowId ? vb::Variant(*rowId) : vb::Variant(vb::Null);
}

// The text before the first '[', trimmed: "PC1 [2]" gives "PC1", and a station without '[' is kept
// whole.
std::string MachineOf(std::string_view station) {
    return vb::Trim(station.substr(0, station.find('[')));
}

TaskLock ReadLock(ado::Recordset& rs) {
    auto& f = rs.Fields();
    TaskLock lock;
    lock.taskId = vb::CLng(f["FTaskID"].Value());
    lock.subSysId = vb::CLng(f["FSubSysID"].Value());
    lock.funcId = vb::CStr(f["FFuncID"].Value());
    lock.station = vb::CStr(f["FStation"].Value());
    lock.machine = vb::CStr(f["FMachine"].Value());
    lock.userId = vb::CLng(f["FUserID"].Value());
    lock.userName = vb::CStr(f["FUserName"].Value());
    lock.lockType = vb::CInt(f["FLockType"].Value());
    lock.year = vb::CInt(f["FYear"].Value());
    lock.period = vb::CInt(f["FPeriod"].Value());
    // A Null FRowID leaves rowId empty, the whole-function case.
    if (vb::Variant row = f["FRowID"].Value(); !vb::IsNull(row)) lock.rowId = vb::CStr(row);
    return lock;
}

std::optional<std::string> RowIdArg(const com::Args& a) {
    // The optional eighth argument; missing, Null or Empty all mean no row id.
    if (!a.given(7) || vb::IsNull(a[7]) || vb::IsEmpty(a[7])) return std::nullopt;
    return vb::CStr(a[7]);
}

}  // namespace

Mutex::Mutex() {
    // Arguments 4 to 6 default to 0, so an omitted year or period meets every other one.
    Method("TaskExec", [this](com::Args& a) {
        return vb::Variant(TaskExec(vb::CStr(a[0]), vb::CLng(a[1]), vb::CStr(a[2]), vb::CStr(a[3]),
                                    vb::CInt(a.valueOr(4, 0)), vb::CInt(a.valueOr(5, 0)),
                                    vb::CInt(a.valueOr(6, 0)), RowIdArg(a)));
    });
    Method("CommitTask",
           [this](com::Args& a) { return vb::Variant(CommitTask(vb::CStr(a[0]), vb::CLng(a[1]))); });
    Method("KillTaskByUserID",
           [this](com::Args& a) { return vb::Variant(KillTaskByUserID(vb::CStr(a[0]), vb::CStr(a[1]))); });
    Property("LastConflict", [this](com::Args&) {
        return vb::Variant(lastConflict_ ? lastConflict_->station + "/" + lastConflict_->userName
                                         : std::string());
    });
}

int32_t Mutex::TaskExec(std::string_view propsString, int32_t subSysId, std::string_view funcId,
                        std::string_view station, int16_t lockType, int16_t year, int16_t period,
                        std::optional<std::string> rowId) {
    // Cleared first, so LastConflict never describes an earlier call.
    lastConflict_.reset();
    Context c = Open(propsString);
    const std::string stationText = vb::Trim(station);
    // Ten values in the order of kClash's placeholders: year, period and row are each bound twice
    // because each appears twice in the text.
    const std::vector<vb::Variant> clash = {
        subSysId,          std::string(funcId),  stationText,         vb::Integer(year),
        vb::Integer(year), vb::Integer(period),  vb::Integer(period), RowArg(rowId),
        RowArg(rowId),     vb::Integer(lockType)};
    // One statement checks and takes the lock, so that two stations asking at once cannot both get it.
    std::vector<vb::Variant> insert = {
        subSysId,   std::string(funcId),   stationText,       MachineOf(stationText), c.userId,
        c.userName, vb::Integer(lockType), vb::Integer(year), vb::Integer(period),    RowArg(rowId),
        vb::Now()};
    // The clash values follow the eleven insert values, matching the placeholders of the SELECT
    // list and then of the NOT EXISTS clause.
    insert.insert(insert.end(), clash.begin(), clash.end());
    int32_t inserted = 0;
    c.db->Execute(
        std::string("INSERT INTO t_NetTaskLock (FSubSysID, FFuncID, FStation, FMachine, FUserID, FUserName,"
                    " FLockType, FYear, FPeriod, FRowID, FLockTime)"
                    " SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?"
                    " WHERE NOT EXISTS (SELECT 1 FROM t_NetTaskLock WHERE ") +
            kClash + ")",
        insert, &inserted);
    // One inserted row means the lock was taken; last_insert_rowid gives its FTaskID on this
    // connection.
    if (inserted == 1) return vb::CLng(c.db->Execute("SELECT last_insert_rowid()")->Fields()[0].Value());
    // Otherwise the holders are looked up with the same rule and the oldest is reported; if it was
    // released in between, nothing is found and LastConflict stays empty.
    auto rs = c.db->Execute(
        std::string("SELECT ") + kColumns + " FROM t_NetTaskLock WHERE " + kClash + " ORDER BY FTaskID",
        clash);
    if (!rs->Eof()) lastConflict_ = ReadLock(*rs);
    return 0;
}

bool Mutex::CommitTask(std::string_view propsString, int32_t taskId) {
    Context c = Open(propsString);
    int32_t deleted = 0;
    // Only the station given by common::StationName can release a task; another station's task id
    // deletes nothing and gives False.
    c.db->Execute("DELETE FROM t_NetTaskLock WHERE FTaskID = ? AND FStation = ?",
                  {taskId, common::StationName()}, &deleted);
    return deleted > 0;
}

bool Mutex::KillTaskByUserID(std::string_view propsString, std::string_view machineName) {
    Context c = Open(propsString);
    // The machine argument is cut at '[' too, so every session of that machine matches; the user
    // comes from the context, not from an argument.
    c.db->Execute("DELETE FROM t_NetTaskLock WHERE FMachine = ? AND FUserID = ?",
                  {MachineOf(machineName), c.userId});
    return true;
}

std::vector<TaskLock> Mutex::Locks(std::string_view propsString) {
    Context c = Open(propsString);
    auto rs = c.db->Execute(std::string("SELECT ") + kColumns + " FROM t_NetTaskLock ORDER BY FTaskID");
    std::vector<TaskLock> locks;
    for (; !rs->Eof(); rs->MoveNext()) locks.push_back(ReadLock(*rs));
    return locks;
}

void Register(com::Registry& registry) {
    registry.Register<Mutex>("QAVNetControl.Mutex");
}

}  // namespace suite::netcontrol
