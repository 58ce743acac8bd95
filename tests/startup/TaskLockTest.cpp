// Network task locks through the console's helper: this station, this session's context, errors reported.
#include "startup/HVLoginHelper.h"
#include "startup/MMTS.h"
#include "startup/StartupFixture.h"

namespace startuptest {
namespace {

class TaskLockTest : public StartupTest {
protected:
    TaskLockTest() { suite::propsmgr::PropertyTable::Process().Set(4242, "PropsString", kPropsString); }
    HVLoginHelper& Helper() { return *MMTS::GetLoginHelper(); }
};

// The station name in every lock is this machine's name in capitals with the session id in
// brackets ("ledger-pc" in session 2 gives "LEDGER-PC[2]"), because the session is marked remote.
TEST_F(TaskLockTest, LocksAreTakenUnderThisStationWithTheRowIdOnlyWhenGiven) {
    win32::System().remoteSession = true;
    win32::System().sessionId = 2;
    qavtest::FakeComponent mutex("QAVNetControl.Mutex");
    mutex->Returns("TaskExec", 31).Returns("CommitTask", true).Returns("KillTaskByUserID", true);

    // The station passed in is not used: the recorded call carries this station's name instead of
    // "SOMEONE-ELSE".
    EXPECT_EQ(Helper().TaskExec(3, "F01", "SOMEONE-ELSE", 1), 31);
    // Year, period and row id are optional. Without them the lock gets Integer 0 for year and
    // period and no eighth argument, so the first call has seven arguments and this one eight.
    EXPECT_EQ(Helper().TaskExec(3, "F01", "", 1, 2026, 4, 900), 31);
    EXPECT_TRUE(Helper().CommitTask(31));
    EXPECT_TRUE(Helper().KillTaskByUserID());

    auto locks = mutex->CallsTo("TaskExec");
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[0].args, (std::vector<vb::Variant>{kPropsString, 3, "F01", "LEDGER-PC[2]", vb::Integer(1),
                                                       vb::Integer(0), vb::Integer(0)}));
    EXPECT_EQ(locks[1].args, (std::vector<vb::Variant>{kPropsString, 3, "F01", "LEDGER-PC[2]", vb::Integer(1),
                                                       vb::Integer(2026), vb::Integer(4), 900}));
    // Committing passes the login context and the handle 31 that TaskExec returned.
    EXPECT_EQ(mutex->CallsTo("CommitTask").at(0).args, (std::vector<vb::Variant>{kPropsString, 31}));
    // Clearing goes by machine, without the session.
    EXPECT_EQ(mutex->CallsTo("KillTaskByUserID").at(0).args,
              (std::vector<vb::Variant>{kPropsString, "LEDGER-PC"}));
}

// The helper published under "QAVLogin" is called late-bound. The member name matches in any case
// ("taskexec"), and the optional arguments are passed on to the lock component as the typed helper
// passes them.
TEST_F(TaskLockTest, ComponentsReachTheHelperPublishedInTheSharedProperties) {
    qavtest::FakeComponent mutex("QAVNetControl.Mutex");
    mutex->Returns("TaskExec", 8);
    // Publishing the properties from the context string is what makes the helper object readable
    // as the "QAVLogin" shared property.
    MMTS::PublishPropsFromString(kPropsString, 7, 0, "演示账套", 0);

    com::Object helper(MMTS::GetShareProp("QAVLogin"));
    EXPECT_EQ(helper.call("TaskExec", 3, "F01", "X", vb::Integer(1)), vb::Variant(8));
    // vb::Missing in the period's place reaches the lock as Integer 0, and the row id "r9" still
    // goes as the eighth argument.
    EXPECT_EQ(helper.call("taskexec", 3, "F01", "X", vb::Integer(1), vb::Integer(2026), vb::Missing, "r9"),
              vb::Variant(8));
    auto locks = mutex->CallsTo("TaskExec");
    EXPECT_EQ(locks[0].args.size(), 7u);
    EXPECT_EQ(locks[1].args.size(), 8u);
    EXPECT_EQ(locks[1].args[6], vb::Variant(vb::Integer(0)));
}

// With no QAVNetControl.Mutex registered, each call fails to create the component, shows one box
// (three OK answers are queued for three calls) and gives 0 or false instead of raising.
TEST_F(TaskLockTest, MissingComponentIsReportedOncePerCallAndGivesZeroOrFalse) {
    for (int i = 0; i < 3; ++i) Script().Answer(forms::vbOK);
    EXPECT_EQ(Helper().TaskExec(3, "F01", "", 1), 0);
    EXPECT_FALSE(Helper().CommitTask(31));
    EXPECT_FALSE(Helper().KillTaskByUserID());

    // Each report carries CantCreateObject and the ProgID suffix that component creation adds to
    // the description, with no extra items.
    const auto& reports = common::MessageService::Instance()->Reports();
    ASSERT_EQ(reports.size(), 3u);
    for (const auto& r : reports) {
        EXPECT_EQ(r.error.Number(), vb::ErrNum::CantCreateObject);
        EXPECT_TRUE(r.extras.empty());
        EXPECT_TRUE(r.error.Description().ends_with(" - QAVNetControl.Mutex"));
    }
}

}  // namespace
}  // namespace startuptest
