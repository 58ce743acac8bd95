// The operation log.
#include "suite/oplog/LogServer.h"

#include <fstream>

#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/Format.h"
#include "suite/common/Session.h"
#include "win32/Paths.h"

namespace suite::oplog {

namespace {

// Bytes below 0x20 and DEL become blanks, so a tab or line break in a value cannot add a column or
// split the line; bytes of 0x80 and up are kept.
std::string Clean(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

class LogServer final : public com::Dispatch {
public:
    LogServer() {
        Method("WriteLog", [](com::Args& a) {
            const std::string user = common::PropsItem(vb::CStr(a[0]), "UserName").value_or("");
            std::error_code ignored;
            // A failure to make the folder is ignored here; it shows up when the stream fails and
            // raises error PathFileAccess.
            std::filesystem::create_directories(LogFile().parent_path(), ignored);
            std::ofstream out(LogFile(), std::ios::app);
            // Column order differs from argument order: the user from the context sits between
            // title a[3] and machine a[4].
            out << vb::Format(vb::Clock::Now(), "yyyy-mm-dd hh:nn:ss") << '\t' << Clean(vb::CStr(a[1]))
                << '\t' << vb::CLng(a[2]) << '\t' << Clean(vb::CStr(a[3])) << '\t' << Clean(user) << '\t'
                << Clean(vb::CStr(a[4])) << '\t' << Clean(vb::CStr(a[5])) << '\n';
            if (!out) throw vb::Error(vb::ErrNum::PathFileAccess, "QAVNQSBase.LogServer");
            return vb::Variant();
        });
    }
    std::string ClassName() const override { return "LogServer"; }
};

}  // namespace

std::filesystem::path LogFile() {
    return win32::paths::StateDir() / "QAVOperationLog.txt";
}

void Register(com::Registry& registry) {
    registry.Register<LogServer>("QAVNQSBase.LogServer");
}

}  // namespace suite::oplog
