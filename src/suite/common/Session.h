// What the suite's components share about a session: this workstation's names and the account database
// named by a login context.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// The account database of the last login context asked about, kept open for the next question: a
// component asked again and again would otherwise open it every time, and an open costs more than a lookup.
// It serves only the login context it was opened for, and only while it is open. A question that fails on
// the kept connection (the server may have ended its session since) is asked again on a fresh one, and
// what fails there is what the caller sees.
class KeptAccountDatabase {
public:
    template <class Question>
    auto Ask(std::string_view propsString, Question&& question) {
        if (db_ && db_->State() == ado::adStateOpen && props_ == propsString) {
            try {
                return question(*db_);
            } catch (...) {
            }
        }
        db_.reset();
        props_.clear();
        auto db = OpenAccountDatabase(propsString);
        auto answer = question(*db);
        db_ = std::move(db);
        props_ = propsString;
        return answer;
    }

private:
    ado::ConnectionPtr db_;
    std::string props_;
};

// A setting of the account set (t_SystemProfile), trimmed; nothing when the row is missing or Null.
std::optional<std::string> ProfileValue(ado::Connection& db, std::string_view category, std::string_view key);

}  // namespace common
