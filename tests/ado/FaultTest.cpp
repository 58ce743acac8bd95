// The account database under faults: held by another writer, read-only, damaged, and texts the engine
// cannot read. Every failure names its cause, and nothing is half-written.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "ado/AdoTestFiles.h"
#include "ado/Connection.h"
#include "support/ErrorOf.h"
#include "support/PrivateMount.h"
#include "support/TempHome.h"

namespace ado {
namespace {

using namespace std::chrono_literals;
using qavtest::ErrorOf;

// Another process's writer, as a connection of its own: holds an exclusive lock on the file from the
// constructor until `hold` has passed (or until Release).
class LockHolder {
public:
    LockHolder(const std::filesystem::path& file, std::chrono::milliseconds hold) {
        std::promise<void> locked;
        auto taken = locked.get_future();
        worker_ = std::thread([this, file, hold, locked = std::move(locked)]() mutable {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            sqlite3_exec(db, "BEGIN EXCLUSIVE; INSERT INTO t_Item VALUES (99, 'held', 0);", nullptr, nullptr,
                         nullptr);
            locked.set_value();
            release_.get_future().wait_for(hold);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        taken.wait();
    }
    ~LockHolder() { Release(); }
    void Release() {
        if (!worker_.joinable()) return;
        release_.set_value();
        worker_.join();
    }

private:
    std::promise<void> release_;
    std::thread worker_;
};

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = home.path() / "AIS_DEMO.db";
        adotest::MakeDatabase(file,
                              "CREATE TABLE t_Item (FItemID int PRIMARY KEY, FName nvarchar(80), FQty int);"
                              "INSERT INTO t_Item VALUES (1, 'Nut', 10);");
        SetBusyTimeout(200);
    }
    void TearDown() override { SetBusyTimeout(kDefaultBusyTimeoutMs); }
    ConnectionPtr Open() {
        auto cn = std::make_shared<Connection>();
        cn->Open(adotest::AccountConnection(file));
        return cn;
    }
    int32_t Count(Connection& cn, const char* where = "1=1") {
        return cn.Execute(std::string("SELECT count(*) AS n FROM t_Item WHERE ") + where)
            ->Fields()[0]
            .Value()
            .asLong();
    }

    qavtest::TempHome home;
    std::filesystem::path file;
};

TEST_F(FaultTest, ALockShorterThanTheBusyTimeoutIsWaitedFor) {
    SetBusyTimeout(3000);
    {
        LockHolder writer(file, 150ms);
        auto cn = Open();  // the very first look at the file waits as well
        EXPECT_EQ(Count(*cn), 2) << "the holder's row is read once it committed";
    }
    LockHolder writer(file, 150ms);
    auto cn = Open();
    int32_t changed = 0;
    cn->Execute("UPDATE t_Item SET FQty = 11 WHERE FItemID = 1", &changed);
    EXPECT_EQ(changed, 1);
}

TEST_F(FaultTest, ALockLongerThanTheBusyTimeoutFailsAsLockedAndNothingIsHalfWritten) {
    {
        LockHolder writer(file, 10s);
        const auto t0 = std::chrono::steady_clock::now();
        Connection cn;
        const vb::Error e = ErrorOf([&] { cn.Open(adotest::AccountConnection(file)); });
        EXPECT_GE(std::chrono::steady_clock::now() - t0, 200ms) << "it waited before giving up";
        EXPECT_NE(e.Description().find("locked"), std::string::npos) << e.Description();
        EXPECT_EQ(e.Description().find("not a database"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find(file.string()), std::string::npos) << e.Description();
        EXPECT_EQ(cn.State(), adStateClosed);
    }

    auto cn = Open();
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    // Another station in the middle of writing: the console's transaction cannot begin.
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    EXPECT_NE(ErrorOf([&] { cn->BeginTrans(); }).Description().find("locked"), std::string::npos);
    EXPECT_NE(
        ErrorOf([&] { cn->Execute("INSERT INTO t_Item VALUES (2, 'a', 1)"); }).Description().find("locked"),
        std::string::npos);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);

    // Another station reading while the console commits: the commit fails as locked and keeps the work,
    // which a second commit writes whole once the reader is done.
    EXPECT_EQ(cn->BeginTrans(), 1);
    cn->Execute("INSERT INTO t_Item VALUES (3, 'b', 1); INSERT INTO t_Item VALUES (4, 'c', 1)");
    sqlite3_exec(other, "BEGIN; SELECT count(*) FROM t_Item;", nullptr, nullptr, nullptr);
    EXPECT_NE(ErrorOf([&] { cn->CommitTrans(); }).Description().find("locked"), std::string::npos);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    cn->CommitTrans();
    EXPECT_EQ(Count(*cn, "FItemID IN (3, 4)"), 2);
    EXPECT_EQ(Count(*cn, "FItemID = 2"), 0);
}

TEST_F(FaultTest, DamagedFilesAndOtherFilesAreToldApart) {
    // A file of text, and a database whose first page was overwritten.
    const auto text = home.path() / "notes.db";
    std::ofstream(text) << std::string(4096, 'x');
    const auto damaged = home.path() / "damaged.db";
    std::filesystem::copy_file(file, damaged);
    {
        std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        const std::string junk(300, '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    for (const auto& [path, words] : {std::pair{text, "not a database"}, std::pair{damaged, "damaged"}}) {
        Connection cn;
        const vb::Error e = ErrorOf([&] { cn.Open(adotest::AccountConnection(path)); });
        EXPECT_NE(e.Description().find(words), std::string::npos) << e.Description();
        EXPECT_EQ(e.Description().find("locked"), std::string::npos) << e.Description();
    }
}

TEST_F(FaultTest, ACommandTextHoldingANulByteIsRefusedNotRunForEver) {
    auto cn = Open();
    const std::string texts[] = {std::string("SELECT 1\0", 9), std::string("\0SELECT 1", 9),
                                 std::string("UPDATE t_Item SET FQty = 5;\0 DELETE FROM t_Item", 48)};
    for (const std::string& sql : texts) {
        const vb::Error e = ErrorOf([&] { cn->Execute(sql); });
        EXPECT_NE(e.Description().find("NUL"), std::string::npos) << e.Description();
    }
    EXPECT_EQ(Count(*cn, "FQty = 10"), 1) << "nothing of a refused text ran";
}

TEST_F(FaultTest, AReadOnlyVolumeIsReadAndRefusesWritesWithoutChangingTheFile) {
    const auto dir = home.path() / "volume";
    std::filesystem::create_directories(dir);
    const auto result = qavtest::InPrivateMount(dir, 1 << 20, false, [&] {
        const auto db = dir / "AIS_DEMO.db";
        std::filesystem::copy_file(file, db);
        if (!qavtest::RemountReadOnly(dir)) return 2;
        Connection cn;
        cn.Open(adotest::AccountConnection(db));
        if (Count(cn) != 1) return 3;
        const vb::Error e = ErrorOf([&] { cn.Execute("UPDATE t_Item SET FQty = 0"); });
        qavtest::Report(e.Description());
        if (e.Number() == 0) return 4;
        cn.BeginTrans();  // a read transaction still serves
        if (Count(cn, "FQty = 10") != 1) return 5;
        cn.RollbackTrans();
        return 0;
    });
    if (!result.ran) GTEST_SKIP() << "no private mounts on this machine";
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("readonly"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace ado
