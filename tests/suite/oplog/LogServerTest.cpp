// The operation log: one clean line per entry, without the login context.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runtime/Clock.h"
#include "runtime/Date.h"
#include "suite/oplog/LogServer.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"

namespace {

// The fixed clock supplies the timestamp that opens the line. The newline in the message becomes a
// space. The connect string and user id are left out of the line, and only the user name is
// written.
TEST(LogServer, WritesOneCleanLinePerEntry) {
    qavtest::TempHome home;
    vb::FixedClock clock(vb::Date(vb::DateSerial(2026, 1, 31).serial + vb::TimeSerial(9, 15, 2).serial));
    suite::oplog::Register();
    com::Object log = com::CreateObject("QAVNQSBase.LogServer");
    log.call("WriteLog", "ConnectString={Data Source=/x.db};UserName=李秀兰;UserID=2;", "H810009", 1,
             "币别\n伪造", "LEDGER-PC", "10.0.0.8");
    // The log file is read back once WriteLog has returned.
    std::ifstream in(suite::oplog::LogFile());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "2026-01-31 09:15:02\tH810009\t1\t币别 伪造\t李秀兰\tLEDGER-PC\t10.0.0.8\n");
}

TEST(LogServer, AnUnwritableLogIsAnErrorOfTheCall) {
    qavtest::TempHome home;
    // A plain file where the log's folder belongs.
    std::ofstream(home.path() / "state") << "x";
    suite::oplog::Register();
    com::Object log = com::CreateObject("QAVNQSBase.LogServer");
    const vb::Error e = qavtest::ErrorOf(
        [&] { log.call("WriteLog", "UserName=李秀兰;", "H810009", 1, "币别", "LEDGER-PC", "10.0.0.8"); });
    EXPECT_EQ(e.Number(), vb::ErrNum::PathFileAccess);
}

}  // namespace
