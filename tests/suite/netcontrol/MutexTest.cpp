// Task locks: the lock rule between stations, release by the holder, and clearing a user's locks, on a set in
// a file and on a set on a server.
#include "suite/netcontrol/Mutex.h"

#include <gtest/gtest.h>

#include <memory>

#include "../common/DemoAccountSet.h"
#include "../common/ServerAccountSet.h"
#include "runtime/Conversion.h"
#include "suite/common/Session.h"
#include "support/ErrorOf.h"
#include "win32/System.h"

namespace suite::netcontrol {
namespace {

using vb::Variant;

// Picks the account set for each run of the suite. With File, server_ stays null and Props reads
// the demo set. With Server, a server set is built and its props strings are used instead.
enum class Engine { File, Server };

// Members are initialized in declaration order, so demo_ and server_ already exist when props_
// calls Props(2, ...) and console_ opens its connection. Moving props_ above server_ would make
// Props read a pointer that has not been set yet.
class MutexTest : public ::testing::TestWithParam<Engine> {
protected:
    MutexTest() {
        // Resetting before setting the computer name keeps facts from an earlier test out of this
        // one. The destructor resets again so "pc1" does not carry over to the next test.
        win32::ResetSystemFacts();
        win32::System().computerName = "pc1";
        Register(registry_);
    }
    ~MutexTest() override { win32::ResetSystemFacts(); }

    com::Object New() const { return registry_.Create("QAVNetControl.Mutex"); }
    // Deletes every row of t_NetTaskLock through a new account connection. This lets each case of
    // the table test start with no locks held.
    void ClearLocks() { common::OpenAccountDatabase(props_)->Execute("DELETE FROM t_NetTaskLock"); }
    std::string Props(int userId, const std::string& userName) const {
        return server_ ? server_->PropsString(userId, userName) : demo_.PropsString(userId, userName);
    }

    qavtest::DemoAccountSet demo_;
    std::unique_ptr<qavtest::ServerAccountSet> server_ =
        GetParam() == Engine::Server ? std::make_unique<qavtest::ServerAccountSet>() : nullptr;
    com::Registry registry_;
    const std::string props_ = Props(2, "李秀兰");
    // The console's own account connection, which keeps the session the components' connections share.
    const ado::ConnectionPtr console_ = common::OpenAccountDatabase(props_);
};

// The arguments of one TaskExec call. An empty row asks for the whole function. In the cases, type
// 2 is used for the shared locks and 1 for the exclusive ones, and a year or period of 0 is used
// for every year or period.
struct Request {
    const char* station;
    int subSys;
    const char* func;
    int16_t type, year, period;
    std::optional<std::string> row;
};

// Each case takes a first lock, then a second one, and checks whether the second is granted. A
// station with a bracketed suffix such as "PC1[2]" counts as a different station from "PC1".
TEST_P(MutexTest, LocksClashOnlyAcrossStationsOnTheSameBooks) {
    const Request held{"PC1", 3, "F100", 1, 2025, 6, std::nullopt};
    struct Case {
        const char* what;
        Request first;
        Request second;
        bool granted;
    };
    const Case cases[] = {
        {"the same lock from another station", held, {"PC2", 3, "F100", 1, 2025, 6, {}}, false},
        {"the same lock from the same station", held, {"PC1", 3, "F100", 1, 2025, 6, {}}, true},
        {"another remote session of the machine", held, {"PC1[2]", 3, "F100", 1, 2025, 6, {}}, false},
        {"function id in another case", held, {"PC2", 3, "f100", 1, 2025, 6, {}}, false},
        {"another period", held, {"PC2", 3, "F100", 1, 2025, 7, {}}, true},
        {"another year", held, {"PC2", 3, "F100", 1, 2024, 6, {}}, true},
        {"every period against one", held, {"PC2", 3, "F100", 1, 2025, 0, {}}, false},
        {"every year against one",
         {"PC1", 3, "F100", 1, 0, 0, {}},
         {"PC2", 3, "F100", 1, 2025, 6, {}},
         false},
        {"another function", held, {"PC2", 3, "F101", 1, 2025, 6, {}}, true},
        {"another subsystem", held, {"PC2", 4, "F100", 1, 2025, 6, {}}, true},
        {"two different rows",
         {"PC1", 3, "F100", 1, 2025, 6, "17"},
         {"PC2", 3, "F100", 1, 2025, 6, "18"},
         true},
        {"the same row", {"PC1", 3, "F100", 1, 2025, 6, "17"}, {"PC2", 3, "F100", 1, 2025, 6, "17"}, false},
        {"a row under a whole-function lock", held, {"PC2", 3, "F100", 1, 2025, 6, "17"}, false},
        {"two shared locks", {"PC1", 3, "F100", 2, 2025, 6, {}}, {"PC2", 3, "F100", 2, 2025, 6, {}}, true},
        {"exclusive after shared",
         {"PC1", 3, "F100", 2, 2025, 6, {}},
         {"PC2", 3, "F100", 1, 2025, 6, {}},
         false},
        {"shared after exclusive", held, {"PC2", 3, "F100", 2, 2025, 6, {}}, false},
    };
    Mutex mutex;
    for (const Case& c : cases) {
        auto take = [&](const Request& r) {
            return mutex.TaskExec(props_, r.subSys, r.func, r.station, r.type, r.year, r.period, r.row);
        };
        int32_t first = take(c.first);
        // ASSERT stops the test here, because a refused first lock means locks were left over from
        // an earlier case.
        ASSERT_GT(first, 0) << c.what;
        int32_t second = take(c.second);
        EXPECT_EQ(second > 0, c.granted) << c.what;
        if (c.granted) {
            // A granted second lock gets an id of its own, even when the same station asks again.
            EXPECT_NE(second, first) << c.what;
        } else {
            EXPECT_EQ(second, 0) << c.what;
            // A refusal records the lock that blocked it, and its taskId must be the first lock's
            // id.
            ASSERT_TRUE(mutex.LastConflict()) << c.what;
            EXPECT_EQ(mutex.LastConflict()->taskId, first) << c.what;
        }
        // Without this, locks from this case would still be held during the next case and change
        // its outcome.
        ClearLocks();
    }
}

// Calls go through the late-bound object. An integral row id (vb::Long 42) is stored as the text
// "42".
TEST_P(MutexTest, TheConsolesCallsWithAndWithoutARowId) {
    com::Object mutex = New();
    // Seven arguments: the whole function; eight: one row (any type, kept as text).
    Variant whole =
        mutex.call("TaskExec", props_, 3, "F100", "PC2", vb::Integer(1), vb::Integer(2025), vb::Integer(6));
    Variant row = mutex.call("TaskExec", props_, 3, "F200", "PC2", vb::Integer(1), vb::Integer(2025),
                             vb::Integer(6), vb::Long(42));
    ASSERT_GT(vb::CLng(whole), 0);
    ASSERT_GT(vb::CLng(row), 0);
    auto locks = Mutex::Locks(props_);
    ASSERT_EQ(locks.size(), 2u);
    // The test expects Locks to list the locks in the order they were taken: the whole-function
    // lock first, then the row lock.
    EXPECT_EQ(locks[0].rowId, std::nullopt);
    EXPECT_EQ(locks[1].rowId, "42");
    // The user id and name on the lock come from props_, that is, user 2.
    EXPECT_EQ(locks[1].userId, 2);
    EXPECT_EQ(locks[1].userName, "李秀兰");
    EXPECT_EQ(locks[1].machine, "PC2");

    EXPECT_EQ(
        mutex.call("TaskExec", props_, 3, "F100", "PC1", vb::Integer(1), vb::Integer(2025), vb::Integer(6)),
        Variant(0));
    // When a call is refused, the LastConflict property holds the holder's machine and user name
    // joined by "/".
    EXPECT_EQ(mutex.get("LastConflict"), Variant("PC2/李秀兰"));
    // A props string with only a user id raises an error with a nonzero number rather than
    // returning 0.
    EXPECT_NE(
        qavtest::ErrorOf([&] { mutex.call("TaskExec", "UserID=2;", 3, "F100", "PC1", 1, 2025, 6); }).Number(),
        0);
}

// CommitTask is given no station. With the fixture's computer name "pc1", releasing the lock taken
// as "PC1" succeeds, and releasing the one taken as "PC2" fails.
TEST_P(MutexTest, OnlyTheHoldingStationCommitsItsTask) {
    Mutex mutex;
    int32_t mine = mutex.TaskExec(props_, 3, "F100", "PC1", 1, 2025, 6);
    int32_t theirs = mutex.TaskExec(props_, 3, "F101", "PC2", 1, 2025, 6);
    EXPECT_FALSE(mutex.CommitTask(props_, theirs));
    EXPECT_TRUE(mutex.CommitTask(props_, mine));
    EXPECT_FALSE(mutex.CommitTask(props_, mine));  // already released
    // Once F100 is released, PC2 can take it. F101 is still held by PC2, so PC1 is refused.
    EXPECT_GT(mutex.TaskExec(props_, 3, "F100", "PC2", 1, 2025, 6), 0);
    EXPECT_EQ(mutex.TaskExec(props_, 3, "F101", "PC1", 1, 2025, 6), 0);
}

// Killing the locks of props_' user on "pc1" removes those taken as "PC1" and "PC1[3]". The lock
// on PC2 and the other user's lock on PC1 stay.
TEST_P(MutexTest, KillingAUsersLocksOnAMachineLeavesEveryoneElses) {
    Mutex mutex;
    const std::string other = Props(3, "张伟");
    mutex.TaskExec(props_, 3, "F100", "PC1", 1, 2025, 6);
    mutex.TaskExec(props_, 3, "F101", "PC1[3]", 1, 2025, 6);  // a remote session of the same machine
    mutex.TaskExec(props_, 3, "F102", "PC2", 1, 2025, 6);
    mutex.TaskExec(other, 3, "F103", "PC1", 1, 2025, 6);
    EXPECT_TRUE(mutex.KillTaskByUserID(props_, "pc1"));
    std::vector<std::string> left;
    for (const auto& lock : Mutex::Locks(props_)) left.push_back(lock.funcId);
    EXPECT_EQ(left, (std::vector<std::string>{"F102", "F103"}));
}

// The name generator adds "File" or "Server" to each test name.
INSTANTIATE_TEST_SUITE_P(Engines, MutexTest, ::testing::Values(Engine::File, Engine::Server),
                         [](const auto& info) { return info.param == Engine::File ? "File" : "Server"; });

}  // namespace
}  // namespace suite::netcontrol
