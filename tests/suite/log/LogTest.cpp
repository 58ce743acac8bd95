// The trace log: the setting that turns it on, the lines of one day's file, masking, and failures to write.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "suite/log/Log.h"
#include "suite/log/SecretMask.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"
#include "win32/Registry.h"
#include "win32/System.h"

namespace suite::log {
namespace {

using vb::Variant;

// Reads the file one line at a time; getline drops each line's '\n'. A file that does not exist
// opens as a failed stream, so the loop never runs and the result is empty.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each test gets its own home folder, its own registry holding the Log class, and a fixed clock.
// The timestamps expected in the tests are counted from that clock's starting time.
class LogTest : public ::testing::Test {
protected:
    // OpenEntries::Process() belongs to the whole process, so it is emptied here and again in the
    // destructor. Otherwise entries a test left open would show up in the next test.
    LogTest() {
        OpenEntries::Process().Reset();
        Register(registry_);
    }
    ~LogTest() override { OpenEntries::Process().Reset(); }

    // Writes the value the log reads as its on/off setting; the default "1" turns tracing on.
    static void Enable(const char* value = "1") {
        win32::ProcessRegistry().SetValue(kSettingKey, kSettingValue, value);
    }
    com::Object NewLog() const { return registry_.Create("QAVLogMsg.Log"); }
    static std::string Pid() { return std::to_string(win32::GetCurrentProcessId()); }

    qavtest::TempHome home_;
    com::Registry registry_;
    // 2026-01-31 09:15:02.250
    vb::FixedClock clock_{vb::Date(vb::DateSerial(2026, 1, 31).serial + (9 * 3600 + 15 * 60 + 2.25) / 86400)};
};

// Spacing and case are ignored and "-1" counts as on, but "2" does not. Only the listed words and
// numbers turn tracing on, not every nonzero number.
TEST_F(LogTest, TheSettingTurnsTracingOn) {
    const std::pair<const char*, bool> cases[] = {{"1", true},  {" True ", true}, {"yes", true},
                                                  {"ON", true}, {"-1", true},     {"0", false},
                                                  {"", false},  {"no", false},    {"2", false}};
    for (auto [value, on] : cases) {
        Enable(value);
        EXPECT_EQ(NewLog().get("IsEnabled"), Variant(on)) << value;
    }
}

// Switched off, LogStart still returns a Long handle, but it is 0. The closing LogEnd writes
// nothing, so no file for today is ever created.
TEST_F(LogTest, WithoutTheSettingNothingIsTracedOrWritten) {
    com::Object log = NewLog();
    EXPECT_EQ(log.get("IsEnabled"), Variant(false));
    EXPECT_EQ(log.call("LogStart", "HvMainNew.frmSub.LoadSubApp"), vb::Long(0));
    log.call("LogEnd", 0, 1);
    EXPECT_FALSE(std::filesystem::exists(LogFileFor(vb::Clock::Now())));
}

// Each line holds tab-separated fields: time, process id, START or END, handle, name, then for END
// the result and duration. Inner: started at +0.5 s and ended at +1.5 s, so 1000ms. Outer: 0 to
// 1.625 s, so 1625ms.
TEST_F(LogTest, NestedEntriesAreWrittenWithResultAndDuration) {
    Enable();
    com::Object log = NewLog();
    Variant outer = log.call("LogStart", "HvMainNew::HVMainService::DoCallFunc::QAVGL.Voucher");
    clock_.Advance(0.5);
    Variant inner = log.call("LogStart", "HvMainNew.frmSub.LoadSubApp");
    clock_.Advance(1.0);
    log.call("LogEnd", inner, 1);
    clock_.Advance(0.125);
    // The result is passed as an Integer here and as a plain int at 76; both are written as
    // result=N.
    log.call("LogEnd", outer, vb::Integer(0));

    EXPECT_EQ(vb::VarType(outer), vb::vbLong);
    EXPECT_NE(outer, inner);
    const std::string o = vb::CStr(outer), i = vb::CStr(inner), p = Pid();
    EXPECT_EQ(Lines(home_.path() / "state" / "QAVLogMsg-20260131.log"),
              (std::vector<std::string>{
                  "2026-01-31 09:15:02.250\t" + p + "\tSTART\t" + o +
                      "\tHvMainNew::HVMainService::DoCallFunc::QAVGL.Voucher",
                  "2026-01-31 09:15:02.750\t" + p + "\tSTART\t" + i + "\tHvMainNew.frmSub.LoadSubApp",
                  "2026-01-31 09:15:03.750\t" + p + "\tEND\t" + i +
                      "\tHvMainNew.frmSub.LoadSubApp\tresult=1\tduration=1000ms",
                  "2026-01-31 09:15:03.875\t" + p + "\tEND\t" + o +
                      "\tHvMainNew::HVMainService::DoCallFunc::QAVGL.Voucher\tresult=0\tduration=1625ms",
              }));
    // LogFile gives the path of the file being written for the clock's current day.
    EXPECT_EQ(log.get("LogFile"), Variant((home_.path() / "state" / "QAVLogMsg-20260131.log").string()));
}

// The file gets four lines: one START and three ENDs. An END for a handle that is already closed,
// or was never opened, is still written. It has "?" instead of the name and no duration field,
// because no start time is known.
TEST_F(LogTest, AnEndWithoutAnOpenEntryIsStillWritten) {
    Enable();
    Log log;
    int32_t handle = log.LogStart("HvMainNew.frmSub.Form_Activate");
    log.LogEnd(handle, 0);
    log.LogEnd(handle, 0);  // closed twice
    log.LogEnd(0, 1);       // a step whose start was not traced
    auto lines = Lines(LogFileFor(vb::Clock::Now()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].ends_with("\tEND\t" + std::to_string(handle) + "\t?\tresult=0")) << lines[2];
    EXPECT_TRUE(lines[3].ends_with("\tEND\t0\t?\tresult=1")) << lines[3];
}

// The clock starts 0.5 s before midnight, and one second later it is 00:00:00.500 on the next day.
// START goes to the 31st's file and END to the 1st's, and the duration still spans both days:
// 1000ms.
TEST_F(LogTest, AnEntryOverMidnightEndsInTheNextDaysFile) {
    Enable();
    clock_.Set(vb::Date(vb::DateSerial(2026, 2, 1).serial - 0.5 / 86400));  // 23:59:59.500
    Log log;
    int32_t handle = log.LogStart("HvMainNew.frmSub.LoadSubApp");
    clock_.Advance(1);
    log.LogEnd(handle, 0);
    EXPECT_EQ(Lines(home_.path() / "state" / "QAVLogMsg-20260131.log").size(), 1u);
    auto next = Lines(home_.path() / "state" / "QAVLogMsg-20260201.log");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0].starts_with("2026-02-01 00:00:00.500\t"));
    EXPECT_TRUE(next[0].ends_with("\tresult=0\tduration=1000ms"));
}

// Three lines: START and END of the login, then the forged START. The newline and tabs in the name
// become spaces, so the injected text stays inside one line. The value after "pwd:" is masked as
// well.
TEST_F(LogTest, NoPasswordAndNoForgedLineReachesTheFile) {
    Enable();
    Log log;
    log.LogEnd(log.LogStart("QAVLogin.NoUILogin Username=admin;Password=s3cret;AcctID=1"), 0);
    log.LogStart("HvMainNew.frmSub\nSTART\t99\tforged pwd: hunter2");
    auto lines = Lines(LogFileFor(vb::Clock::Now()));
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
    EXPECT_TRUE(lines[0].ends_with("Username=admin;Password=***;AcctID=1"));
    EXPECT_TRUE(lines[2].ends_with("\tHvMainNew.frmSub START 99 forged pwd: ***")) << lines[2];
}

// A plain file now sits where the state folder should be, so the log file cannot be created.
// LogStart raises PathFileAccess with the log's class as source, and the failed start leaves no
// entry open.
TEST_F(LogTest, AFileThatCannotBeWrittenRaisesAndLeavesNothingOpen) {
    Enable();
    Log log;
    std::filesystem::remove_all(home_.path() / "state");
    std::ofstream(home_.path() / "state") << "a file where the folder should be";
    vb::Error e = qavtest::ErrorOf([&] { log.LogStart("HvMainNew.frmSub.LoadSubApp"); });
    EXPECT_EQ(e.Number(), vb::ErrNum::PathFileAccess);
    EXPECT_EQ(e.Source(), "QAVLogMsg.Log");
    EXPECT_EQ(OpenEntries::Process().Count(), 0u);
}

// The key may be in any case, have a prefix or suffix (NewPassword2), or be one of the Chinese
// keys with a full-width colon. The masked value runs up to ';', '&' or a line break. "PWD=p;w"
// hides only "p". An empty value, a key without a separator, or the bare word is left as it is.
TEST(MaskSecrets, HidesEveryPasswordValueAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"Password=abc;User=x", "Password=***;User=x"},
        {"Provider=SQLOLEDB;User ID=sa;PWD=p;w;Initial Catalog=A",
         "Provider=SQLOLEDB;User ID=sa;PWD=***;w;Initial Catalog=A"},
        {"login?user=a&passwd=x y&next=1", "login?user=a&passwd=***&next=1"},
        {"NewPassword2 = abc", "NewPassword2 = ***"},
        {"密码：秘密的话;用户：张三", "密码：***;用户：张三"},
        {"口令=1\r\nnext", "口令=***\r\nnext"},
        {"Passwd=;AcctID=1", "Passwd=;AcctID=1"},  // nothing to hide
        {"HvMainNew.frmChangePassword.Show", "HvMainNew.frmChangePassword.Show"},
        {"pwd", "pwd"},
    };
    for (auto [text, masked] : cases) EXPECT_EQ(MaskSecrets(text), masked) << text;
}

}  // namespace
}  // namespace suite::log
