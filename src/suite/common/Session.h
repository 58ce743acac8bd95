// What the suite's components share about a session: this workstation's names and the account database
// named by a login context.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ado/Connection.h"

namespace common {

// The error raised for a login context that names no account database.
inline constexpr int32_t kNoAccountDatabase = vb::ErrNum::ObjectError + 0x101;

// The computer's name in upper case; empty when it cannot be read.
std::string MachineName();
// The machine name, and in a remote-desktop session "[" session id "]" after it: every session of a
// terminal server is a workstation of its own.
std::string StationName();

// One item of a login context ("ConnectString={...};UserName=...;..."), the braces of the connection
// string taken off; nothing when the item is not there. Keys compare without regard to case.
std::optional<std::string> PropsItem(std::string_view propsString, std::string_view key);

// A connection to the account database of a login context (client-side cursors). Error kNoAccountDatabase
// when the context holds no connection string; the data layer's error when the database cannot be opened.
ado::ConnectionPtr OpenAccountDatabase(std::string_view propsString);
// The same for a bare connection string.
ado::ConnectionPtr OpenConnection(std::string_view connectionString);

// A setting of the account set (t_SystemProfile), trimmed; nothing when the row is missing or Null.
std::optional<std::string> ProfileValue(ado::Connection& db, std::string_view category, std::string_view key);

}  // namespace common
