// Workstation names, login-context items and the account database of a session.
#include "suite/common/Session.h"

#include <memory>

#include "ado/ConnectionString.h"
#include "ado/Recordset.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "win32/System.h"

namespace common {

std::string MachineName() {
    return vb::UCase(win32::GetComputerName());
}

// On a console the result is, for example, "WS01"; in remote session 2 it is "WS01[2]". This gives
// two sessions on one terminal server different names.
std::string StationName() {
    std::string machine = MachineName();
    if (win32::GetSystemMetrics(win32::SM_REMOTESESSION) != 0)
        machine += "[" + std::to_string(win32::GetCurrentSessionId()) + "]";
    return machine;
}

std::optional<std::string> PropsItem(std::string_view propsString, std::string_view key) {
    return ado::ConnectionString::Parse(propsString).Get(key);
}

// The cursor location is set before Open, so the connection opens with client-side cursors.
ado::ConnectionPtr OpenConnection(std::string_view connectionString) {
    auto cn = std::make_shared<ado::Connection>();
    cn->CursorLocation(ado::adUseClient);
    cn->Open(connectionString);
    return cn;
}

ado::ConnectionPtr OpenAccountDatabase(std::string_view propsString) {
    // Every report opens the account set from the same login context: the last one read is kept.
    thread_local std::string lastProps;
    thread_local std::optional<std::string> lastConnect;
    // The context is parsed again when it changes or when the cached one is empty, which is also
    // its starting value. A context without ConnectString is cached as nothing, so every later
    // call with it raises again.
    if (lastProps != propsString || lastProps.empty()) {
        lastConnect = PropsItem(propsString, "ConnectString");
        lastProps = propsString;
    }
    const std::optional<std::string>& connect = lastConnect;
    // A connection string that is missing or all blank raises kNoAccountDatabase before any open
    // is tried.
    if (!connect || vb::Trim(*connect).empty())
        throw vb::Error(kNoAccountDatabase, "QAVCommon.Session", "登录信息中没有账套数据库的连接");
    return OpenConnection(*connect);
}

std::optional<std::string> ProfileValue(ado::Connection& db, std::string_view category,
                                        std::string_view key) {
    // Category and key are bound as parameters. No row, or a Null value, gives nothing; any other
    // value is converted to text and trimmed.
    const std::optional<vb::Variant> value =
        db.ExecuteValue("SELECT FValue FROM t_SystemProfile WHERE FCategory = ? AND FKey = ?",
                        {vb::Variant(category), vb::Variant(key)});
    if (!value || vb::IsNull(*value)) return std::nullopt;
    return vb::Trim(vb::CStr(*value));
}

}  // namespace common
