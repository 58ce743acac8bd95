// The registry store under faults of its disk and its neighbours: a lock that is never let go, a full disk,
// a read-only volume, a damaged file. Each write fails with its own cause and leaves the file as it was.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "runtime/Error.h"
#include "support/ErrorOf.h"
#include "support/PrivateMount.h"
#include "support/TempHome.h"
#include "win32/Registry.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using win32::RegistryStore;

// kKey is the one full HKEY_CURRENT_USER path that every test here writes under; only the value
// names change.
constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\Halvex\\GRN\\QAVLogin";

// Reads the whole file as raw bytes so that before and after states compare byte for byte; a
// missing file gives "".
std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Files of the folder other than the store itself and the named ones (temporaries left behind).
std::vector<std::string> Leftovers(const fs::path& dir, std::initializer_list<std::string> known) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // The store and its ".lock" file are always expected to be there. Anything else not in
        // known is returned, so a write that fails partway must have removed its temporary file.
        if (name != "registry.txt" && name != "registry.txt.lock" &&
            std::find(known.begin(), known.end(), name) == known.end())
            out.push_back(name);
    }
    return out;
}

class RegistryFaultTest : public ::testing::Test {
protected:
    // Shortens the wait for the lock to 150 ms so the held-lock test ends quickly. The setting is
    // not tied to any store object, so TearDown puts the default back before later tests run.
    void SetUp() override { win32::SetRegistryLockTimeout(150ms); }
    void TearDown() override { win32::SetRegistryLockTimeout(win32::kDefaultLockTimeout); }
    qavtest::TempHome home;
};

TEST_F(RegistryFaultTest, ALockHeldByAnotherProgramFailsTheWriteInTimeNamingTheStore) {
    const fs::path file = home.path() / "registry.txt";
    RegistryStore store(file);
    store.SetValue(kKey, "RegVoke", "1");
    const std::string before = Slurp(file);

    // Another program's lock on the store, held and never let go.
    const int holder = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Holds an exclusive flock on the same ".lock" file the store locks, which blocks every write
    // of the store until the descriptor is closed.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const auto t0 = std::chrono::steady_clock::now();
    // The write must give up after the timeout: at least 150 ms shows that it waited, and under 5
    // s shows that it did not hang. The error is PathFileAccess, and its description names the
    // file and says "locked".
    const vb::Error e = qavtest::ErrorOf([&] { store.SetValue(kKey, "RegVoke", "2"); });
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(e.Number(), vb::ErrNum::PathFileAccess);
    EXPECT_NE(e.Description().find(file.string()), std::string::npos) << e.Description();
    EXPECT_NE(e.Description().find("locked"), std::string::npos) << e.Description();
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 5s);
    // After the refused write, neither the file bytes nor the store object's own view have
    // changed.
    EXPECT_EQ(Slurp(file), before);
    EXPECT_EQ(store.GetValue(kKey, "RegVoke"), "1");

    // Let go: the next write goes through.
    ::close(holder);
    // Closing the descriptor releases the flock, so the same store object can write again without
    // being recreated.
    store.SetValue(kKey, "RegVoke", "2");
    EXPECT_EQ(RegistryStore(file).GetValue(kKey, "RegVoke"), "2");
}

TEST_F(RegistryFaultTest, AFullDiskIsReportedAsDiskFullAndAReadOnlyVolumeAsPermission) {
    const fs::path dir = home.path() / "volume";
    fs::create_directories(dir);
    // Runs the body on a 64 KiB volume mounted over dir. The body signals each failed check with
    // its own return code, 2 to 5, and sends error texts through Report, which the outer test
    // reads from result.output.
    const auto result = qavtest::InPrivateMount(dir, 64 * 1024, false, [&] {
        const fs::path file = dir / "registry.txt";
        RegistryStore store(file);
        store.SetValue(kKey, "RegVoke", "1");
        const std::string before = Slurp(file);
        // FillUp uses up the space on the volume with the file "filler", so the 8192-byte value
        // below cannot fit.
        qavtest::FillUp(dir);
        const vb::Error full = qavtest::ErrorOf([&] { store.SetValue(kKey, "Big", std::string(8192, 'x')); });
        qavtest::Report("full: " + std::to_string(full.Number()) + " " + full.Description());
        // Code 2 means the failed write changed the file or left "Big" visible; code 3 means a
        // temporary file was left beside the store.
        if (Slurp(file) != before || store.GetValue(kKey, "Big")) return 2;
        if (!Leftovers(dir, {"filler"}).empty()) return 3;

        // Space is freed before the remount so that the next write fails on permission, not on
        // space.
        fs::remove(dir / "filler");
        if (!qavtest::RemountReadOnly(dir)) return 4;
        const vb::Error ro = qavtest::ErrorOf([&] { store.SetValue(kKey, "RegVoke", "2"); });
        qavtest::Report("read-only: " + std::to_string(ro.Number()) + " " + ro.Description());
        if (store.GetValue(kKey, "RegVoke") != "1") return 5;
        return 0;
    });
    // Machines that cannot make private mounts skip this test instead of failing it.
    if (!result.ran) GTEST_SKIP() << "no private mounts on this machine";
    EXPECT_EQ(result.status, 0) << result.output;
    // A full disk must map to number 61 with "Disk full", and a read-only volume to number 70 with
    // "Permission denied".
    EXPECT_NE(result.output.find("full: 61 Disk full"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("read-only: 70 Permission denied"), std::string::npos) << result.output;
}

TEST_F(RegistryFaultTest, ADamagedStoreIsReadAsFarAsItCanAndKeptBesideTheNewOne) {
    const fs::path file = home.path() / "registry.txt";
    // The head holds an embedded NUL and bytes that are not UTF-8. "sizeof head - 1" drops only
    // the literal's final terminator, and passing that length to std::string keeps the embedded
    // "\0" and the bytes after it.
    const char head[] = "[HKEY_CURRENT_USER\\Software\0\xff\xfe";
    // After the head come an unterminated quoted value, 500 control bytes and a section line of
    // 70000 backslashes with no "]". Reading must get through all of it and find nothing.
    const std::string damaged = std::string(head, sizeof head - 1) + "\n\"A\"=\"1\n" +
                                std::string(500, '\x01') + "\n[" + std::string(70000, '\\') + "\n";
    std::ofstream(file, std::ios::binary) << damaged;
    RegistryStore store(file);
    EXPECT_FALSE(store.GetValue(kKey, "RegVoke"));
    store.SetValue(kKey, "RegVoke", "1");
    EXPECT_EQ(RegistryStore(file).GetValue(kKey, "RegVoke"), "1");
    // The first write keeps the damaged text byte for byte as "registry.txt.bak" and writes a
    // fresh store that a new object can read.
    EXPECT_EQ(Slurp(fs::path(file.string() + ".bak")), damaged);
    // Only the ".bak" may stay beside the store and its lock.
    EXPECT_TRUE(Leftovers(home.path(), {"registry.txt.bak"}).empty());
}

}  // namespace
