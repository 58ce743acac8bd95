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

    // The file's journal mode as another station sees it.
    std::string JournalMode() {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
        std::string mode = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
        sqlite3_finalize(s);
        sqlite3_close(db);
        return mode;
    }
    // How many of the rows the console writes another station's connection sees.
    static int CountOn(sqlite3* db) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM t_Item WHERE FItemID IN (3, 4)", -1, &s, nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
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
    ASSERT_EQ(JournalMode(), "wal") << "the engine's first read-write opening switched the file";
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    // Another station in the middle of writing: the console's transaction cannot begin, nor can it write.
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    EXPECT_NE(ErrorOf([&] { cn->BeginTrans(); }).Description().find("locked"), std::string::npos);
    EXPECT_NE(
        ErrorOf([&] { cn->Execute("INSERT INTO t_Item VALUES (2, 'a', 1)"); }).Description().find("locked"),
        std::string::npos);
    EXPECT_EQ(Count(*cn, "FItemID = 1"), 1) << "reading does not wait for the writer";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);

    // Another station reading while the console commits: the commit does not wait for it, and the reader
    // goes on seeing the set as it was when its reading began.
    EXPECT_EQ(cn->BeginTrans(), 1);
    cn->Execute("INSERT INTO t_Item VALUES (3, 'b', 1); INSERT INTO t_Item VALUES (4, 'c', 1)");
    sqlite3_exec(other, "BEGIN; SELECT count(*) FROM t_Item;", nullptr, nullptr, nullptr);
    cn->CommitTrans();
    EXPECT_EQ(CountOn(other), 0);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_EQ(CountOn(other), 2);
    sqlite3_close(other);
    EXPECT_EQ(Count(*cn, "FItemID IN (3, 4)"), 2);
    EXPECT_EQ(Count(*cn, "FItemID = 2"), 0);
}

TEST_F(FaultTest, AFileHeldByAnotherStationAtOpeningKeepsItsJournalAndStillServes) {
    // The switch to the write-ahead log needs the file to itself for a moment; a reader of another station
    // holds it at the console's first opening.
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    sqlite3_exec(other, "BEGIN; SELECT count(*) FROM t_Item;", nullptr, nullptr, nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    auto cn = Open();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 200ms) << "the switch is not waited for";
    EXPECT_EQ(JournalMode(), "delete");

    // The file keeps its rollback journal, and its rules: the reader makes the commit fail as locked, which
    // keeps the work for a second commit once the reader is done.
    EXPECT_EQ(cn->BeginTrans(), 1);
    cn->Execute("INSERT INTO t_Item VALUES (3, 'b', 1); INSERT INTO t_Item VALUES (4, 'c', 1)");
    EXPECT_NE(ErrorOf([&] { cn->CommitTrans(); }).Description().find("locked"), std::string::npos);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    cn->CommitTrans();
    EXPECT_EQ(Count(*cn, "FItemID IN (3, 4)"), 2);
    cn.reset();

    // The next opening, with the file to itself, switches it.
    Open();
    EXPECT_EQ(JournalMode(), "wal");
}

// One call's statements share one look at the file: another station's writer never waits for it, the call's
// own writes and transactions run as always, and what was written meanwhile is seen after the call.
TEST_F(FaultTest, ReadsOfOneCallHoldNoWriterUpAndTheNextCallSeesWhatWasWritten) {
    auto cn = Open();
    auto component = Open();  // a report component's own connection to the same file
    ASSERT_EQ(JournalMode(), "wal");
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    sqlite3_busy_timeout(other, 0);
    auto write = [&](const char* sql) { return sqlite3_exec(other, sql, nullptr, nullptr, nullptr); };
    {
        ReadTogether call(*cn);
        EXPECT_EQ(Count(*cn), 1);
        ASSERT_EQ(write("INSERT INTO t_Item VALUES (3, 'b', 1)"), SQLITE_OK) << "the writer did not wait";
        {
            ReadTogether nested(*component);
            component->Execute("CREATE TABLE #DATA (FItemID int)");
            component->Execute("INSERT INTO #DATA SELECT FItemID FROM t_Item");
            EXPECT_EQ(component->Execute("SELECT count(*) FROM #DATA")->Fields()[0].Value(), vb::Variant(1))
                << "the call's statements read the file as of one moment";
        }
        EXPECT_EQ(Count(*cn), 1) << "the inner scope's end leaves the call's reading as it was";

        // The call's own change runs on its own and sees the file as it is; reading looks anew after it.
        int32_t changed = 0;
        cn->Execute("UPDATE t_Item SET FQty = FQty + 1", &changed);
        EXPECT_EQ(changed, 2);
        EXPECT_EQ(Count(*cn, "FQty = 11"), 1);
        ASSERT_EQ(write("INSERT INTO t_Item VALUES (4, 'c', 1)"), SQLITE_OK);

        EXPECT_EQ(cn->BeginTrans(), 1);
        cn->Execute("INSERT INTO t_Item VALUES (5, 'd', 1)");
        cn->CommitTrans();
        cn->BeginTrans();
        cn->Execute("DELETE FROM t_Item");
        cn->RollbackTrans();
        EXPECT_EQ(Count(*cn), 4);
        ASSERT_EQ(write("INSERT INTO t_Item VALUES (6, 'e', 1)"), SQLITE_OK);
        EXPECT_EQ(Count(*cn), 4);
        EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
                  SQLITE_BUSY)
            << "the call still reads";
    }
    EXPECT_EQ(sqlite3_wal_checkpoint_v2(other, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr), SQLITE_OK)
        << "a writer that needs every reader gone is not held up after the call";
    EXPECT_EQ(Count(*cn), 5) << "the next call sees what was written meanwhile";
    sqlite3_close(other);
}

// A file that keeps its rollback journal would make a writer wait for any reader: its reads are not held.
TEST_F(FaultTest, ReadsOfOneCallAreNotHeldOnAFileWithARollbackJournal) {
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    sqlite3_exec(other, "BEGIN; SELECT count(*) FROM t_Item;", nullptr, nullptr, nullptr);
    auto cn = Open();  // the reader keeps the file from switching
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    ASSERT_EQ(JournalMode(), "delete");
    sqlite3_busy_timeout(other, 0);
    ReadTogether call(*cn);
    EXPECT_EQ(Count(*cn), 1);
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO t_Item VALUES (3, 'b', 1)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Count(*cn), 2);
    sqlite3_close(other);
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
    // A file with a rollback journal, and one that an opening switched to the write-ahead log (whose log
    // and index cannot be made beside it there).
    const auto rollback = home.path() / "rollback.db";
    std::filesystem::copy_file(file, rollback);
    Open();
    ASSERT_EQ(JournalMode(), "wal");
    const auto result = qavtest::InPrivateMount(dir, 1 << 20, false, [&] {
        for (const auto& source : {rollback, file})
            std::filesystem::copy_file(source, dir / source.filename());
        if (!qavtest::RemountReadOnly(dir)) return 2;
        for (const auto& source : {rollback, file}) {
            Connection cn;
            cn.Open(adotest::AccountConnection(dir / source.filename()));
            if (Count(cn) != 1) return 3;
            const vb::Error e = ErrorOf([&] { cn.Execute("UPDATE t_Item SET FQty = 0"); });
            qavtest::Report(e.Description());
            if (e.Number() == 0) return 4;
            cn.BeginTrans();  // a read transaction still serves
            if (Count(cn, "FQty = 10") != 1) return 5;
            cn.RollbackTrans();
        }
        return 0;
    });
    if (!result.ran) GTEST_SKIP() << "no private mounts on this machine";
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("readonly"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace ado
