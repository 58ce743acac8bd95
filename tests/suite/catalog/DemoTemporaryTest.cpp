// Temporaries of the demo generator: a killed run's file is cleaned by the next run, a running one's is kept.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>

#include "support/TempHome.h"
#include "tools/DemoData.h"
#include "tools/SqliteSink.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// The id of a process that has ended.
pid_t GoneProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(DemoTemporaries, ARunRemovesWhatKilledRunsLeftAndNothingOfItsOwnRemains) {
    qavtest::TempHome home;
    const fs::path target = home.path() / "AIS_T.db";
    const fs::path dead = target.string() + ".tmp." + std::to_string(GoneProcess());
    const fs::path old = target.string() + ".tmp";
    const fs::path running = target.string() + ".tmp." + std::to_string(::getppid());
    const fs::path other = home.path() / "AIS_OTHER.db.tmp.1";
    const fs::path deadLog = dead.string() + "-wal", deadIndex = dead.string() + "-shm";
    const fs::path deadPart = dead.string() + ".part3", runningPart = running.string() + ".part1";
    // The set replaced, with the log and index of its old content beside it.
    const fs::path replaced[] = {target, target.string() + "-wal", target.string() + "-shm",
                                 target.string() + "-journal"};
    for (const fs::path& f : {dead, old, running, other, deadLog, deadIndex, deadPart, runningPart})
        std::ofstream(f) << "half a set";
    for (const fs::path& f : replaced) std::ofstream(f) << "the old set";

    demodata::Options o;
    o.today = 2025y / June / 18;
    o.documents = demodata::kMinimumDocuments;
    o.passwordCost = {1, 64 * 1024};
    o.out = target;
    o.registerInCatalogue = false;
    demodata::Generate(o);

    EXPECT_TRUE(fs::exists(target));
    {
        // The file keeps a write-ahead log (the header's read and write versions are 2), and nothing of the
        // replaced set's is left beside it.
        std::ifstream header(target, std::ios::binary);
        char bytes[20] = {};
        header.read(bytes, sizeof bytes);
        EXPECT_EQ(bytes[18], 2);
        EXPECT_EQ(bytes[19], 2);
    }
    for (const fs::path& f : {replaced[1], replaced[2], replaced[3]}) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_FALSE(fs::exists(dead)) << "left by a run that was killed";
    EXPECT_FALSE(fs::exists(deadLog));
    EXPECT_FALSE(fs::exists(deadIndex));
    EXPECT_FALSE(fs::exists(deadPart));
    EXPECT_TRUE(fs::exists(runningPart));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(running)) << "another run still writes it";
    EXPECT_TRUE(fs::exists(other)) << "another target's";
    EXPECT_FALSE(fs::exists(demodata::TemporaryFor(target)));
    EXPECT_FALSE(fs::exists(demodata::SqliteSink::PartFile(demodata::TemporaryFor(target), 1)));
    // Runs write apart: two of them on one target never share a temporary file.
    EXPECT_EQ(demodata::TemporaryFor(target).filename().string(), "AIS_T.db.tmp." + std::to_string(::getpid()));
}

// A set a program has open is not replaced under it: that program would write on in the old file, and the
// last of its connections to close would remove the new file's log as the old one's.
TEST(DemoTemporaries, ASetOpenInAnotherProgramIsNotReplacedUntilItIsClosed) {
    qavtest::TempHome home;
    demodata::Options o;
    o.today = 2025y / June / 18;
    o.documents = demodata::kMinimumDocuments;
    o.passwordCost = {1, 64 * 1024};
    o.out = home.path() / "AIS_T.db";
    o.registerInCatalogue = false;
    demodata::Generate(o);

    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(o.out.c_str(), &reader, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto written = fs::last_write_time(o.out);
    try {
        demodata::Generate(o);
        ADD_FAILURE() << "replaced a set that is open";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("open in another program"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::last_write_time(o.out), written);
    EXPECT_FALSE(fs::exists(demodata::TemporaryFor(o.out))) << "refused before making anything";
    sqlite3_close_v2(reader);

    demodata::Generate(o);
    EXPECT_NE(fs::last_write_time(o.out), written);
}

}  // namespace
