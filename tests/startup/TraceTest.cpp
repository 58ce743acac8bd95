// Tracing through the log component: on when enabled, silent otherwise, never disturbing the caller's error.
#include <fstream>
#include <sstream>

#include "runtime/Clock.h"
#include "runtime/Date.h"
#include "startup/StartupFixture.h"
#include "startup/modHVLogMsg.h"
#include "suite/log/Log.h"

namespace startuptest {
namespace {

// Each test starts with a log component that says tracing is on, hands out handle 17 from LogStart
// and returns nothing from LogEnd. Tests override these replies where they need other behaviour.
class TraceTest : public StartupTest {
protected:
    TraceTest() { log_->Returns("IsEnabled", true).Returns("LogStart", 17).Returns("LogEnd", vb::Variant()); }
    qavtest::FakeComponent log_{"QAVLogMsg.Log"};
};

TEST_F(TraceTest, EnabledLogRecordsStartAndEndWithTheResult) {
    int32_t handle = modHVLogMsg::LogMsgStart("HvMainNew.frmSub.LoadSubApp");
    EXPECT_EQ(handle, 17);
    // kFailed reaches the component as 1 and kSuccess as 0, as the recorded LogEnd arguments {17,
    // 1} and {0, 0} show.
    modHVLogMsg::LogMsgEnd(handle, modHVLogMsg::kFailed);
    // A handle of 0 is still closed while tracing is on: the component decides what it means.
    modHVLogMsg::LogMsgEnd(0, modHVLogMsg::kSuccess);

    EXPECT_EQ(log_->CallsTo("LogStart").at(0).args, std::vector<vb::Variant>{"HvMainNew.frmSub.LoadSubApp"});
    auto ends = log_->CallsTo("LogEnd");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].args, (std::vector<vb::Variant>{17, 1}));
    EXPECT_EQ(ends[1].args, (std::vector<vb::Variant>{0, 0}));
    // Two ends and one start create the component only once, so the trace module keeps the object
    // between calls.
    EXPECT_EQ(log_.Created(), 1);
}

// When IsEnabled is false, LogMsgStart gives 0 without calling LogStart. LogMsgEnd then makes no
// call either, even for handle 0.
TEST_F(TraceTest, DisabledOrFailingLogTracesNothingAndRaisesNothing) {
    log_->Returns("IsEnabled", false);
    EXPECT_EQ(modHVLogMsg::LogMsgStart("HvMainNew.frmSub.Form_Activate"), 0);
    modHVLogMsg::LogMsgEnd(0, 0);
    EXPECT_TRUE(log_->CallsTo("LogStart").empty());
    EXPECT_TRUE(log_->CallsTo("LogEnd").empty());

    // Errors the component raises are swallowed: a failing start gives handle 0, and a failing end
    // lets nothing escape to the caller.
    log_->Returns("IsEnabled", true).Raises("LogStart", vb::Error(vb::ErrNum::PathFileAccess));
    log_->Raises("LogEnd", vb::Error(vb::ErrNum::PathFileAccess));
    EXPECT_EQ(modHVLogMsg::LogMsgStart("HvMainNew.frmSub.Form_Activate"), 0);
    EXPECT_NO_THROW(modHVLogMsg::LogMsgEnd(5, 1));
}

// LogEnd raising while a caller's error is being handled must not disturb that error. Its number,
// source, description, help file and context must all survive.
TEST_F(TraceTest, EndInsideAnErrorHandlerLeavesThePendingErrorAsItWas) {
    log_->Raises("LogEnd", vb::Error(vb::ErrNum::PathFileAccess, "QAVLogMsg.Log", "写日志失败"));
    int32_t handle = modHVLogMsg::LogMsgStart("HvMainNew::HVMainService::DoCallFunc::QAVLedger.Ledger");
    const vb::Error callers(vb::ErrNum::InvalidProcedureCall, "HVMain.HVMainService", "组件类型错误", "h.chm",
                            3);
    try {
        throw callers;
    } catch (const vb::Error&) {
        modHVLogMsg::LogMsgEnd(handle, modHVLogMsg::kFailed);
        try {
            // A bare throw rethrows the exception under handling, so catching it here shows what
            // LogMsgEnd left in place.
            throw;
        } catch (const vb::Error& pending) {
            EXPECT_EQ(pending, callers);
        }
    }
}

// A creation failure at the first trace is remembered. A component registered later is never
// created, and starts keep giving 0.
TEST_F(TraceTest, LogMissingAtTheFirstTraceIsNeverLookedForAgain) {
    log_.FailsToCreate(vb::Error(vb::ErrNum::CantCreateObject));
    EXPECT_EQ(modHVLogMsg::LogMsgStart("a"), 0);
    qavtest::FakeComponent later("QAVLogMsg.Log");
    later->Returns("IsEnabled", true).Returns("LogStart", 3);
    EXPECT_EQ(modHVLogMsg::LogMsgStart("b"), 0);
    EXPECT_EQ(later.Created(), 0);
}

// The pattern is passed through translation first, then %1, %2 and so on are replaced in order by
// their arguments written as plain text. A long, an Integer and a string all appear without
// padding.
TEST_F(TraceTest, FormatTextTranslatesThenFillsThePlaceholders) {
    EXPECT_EQ(modHVLogMsg::FormatText("%1年第%2期", 2026, vb::Integer(3)), "2026年第3期");
    EXPECT_EQ(modHVLogMsg::FormatText("出纳管理：%1年第%2期", "2025", 12), "出纳管理：2025年第12期");
}

TEST_F(TraceTest, TheSuitesLogComponentWritesTheTracedStepWhenEnabled) {
    qavtest::FakeComponent none("QAVLogMsg.Log");  // replaced by the real component below
    // Dropping the fake's registration lets Register install the suite's real log component under
    // the same ProgID.
    com::Registry::Process().Unregister("QAVLogMsg.Log");
    suite::log::Register();
    // The registry setting "1" is what turns the real component's tracing on.
    win32::ProcessRegistry().SetValue(suite::log::kSettingKey, suite::log::kSettingValue, "1");
    // A fixed clock makes Now, and so the log file that LogFileFor names for it, known to the test
    // when it reads the file back.
    vb::FixedClock clock(vb::Date(vb::DateSerial(2026, 1, 31).serial + vb::TimeSerial(9, 15, 2).serial));

    int32_t handle = modHVLogMsg::LogMsgStart("HvMainNew.frmSub.LoadSubApp");
    ASSERT_NE(handle, 0);
    clock.Advance(0.5);
    modHVLogMsg::LogMsgEnd(handle, modHVLogMsg::kSuccess);

    std::ifstream in(suite::log::LogFileFor(vb::Clock::Now()));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("START"), std::string::npos);
    // The end line carries the traced step, a tab and result=0, the number kSuccess is written as.
    EXPECT_NE(text.str().find("HvMainNew.frmSub.LoadSubApp\tresult=0"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace startuptest
