// Tests of the file-backed registry store.
#include "win32/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "runtime/Error.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using win32::RegistryStore;

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns only the VB error number of whatever f raises; the result is 0 when nothing is raised,
// which TryWrite() == 0 relies on.
int ErrorOf(auto&& f) {
    return qavtest::ErrorOf(f).Number();
}

class RegistryStoreTest : public ::testing::Test {
protected:
    qavtest::TempHome home;
    // home is declared first, so it is built before file and home.path() is valid here; reordering
    // the two fields would break this. The "reg" folder does not exist yet, so the first
    // successful write has to create it.
    fs::path file = home.path() / "reg" / "registry.txt";
};

TEST_F(RegistryStoreTest, AnyTextSurvivesTheFile) {
    struct Case {
        std::string key, name, value;
    };
    // Each case holds something a line-based format has to escape or keep: "=", LF and CRLF,
    // quotes and backslashes, non-ASCII text, a name "@" that is not the default value, the empty
    // name with an empty value, and blanks and tabs at both ends. There are also control bytes and
    // the text "\\x41", which looks like an escape and must come back as written. The keys hold
    // brackets, "%", ";" and a newline.
    const std::vector<Case> cases = {
        {"HKEY_CURRENT_USER\\Software\\App", "Plain", "text"},
        {"HKEY_CURRENT_USER\\Software\\App", "a=b", "x=y=z"},
        {"HKEY_CURRENT_USER\\Software\\App", "lines", "one\ntwo\r\nthree\n"},
        {"HKEY_CURRENT_USER\\Software\\App", "quo\"te", "\"quoted\" \\back\\slash\\"},
        {"HKEY_CURRENT_USER\\Software\\App", "中文名", "2026年第12期"},
        {"HKEY_CURRENT_USER\\Software\\App", "@", "a value named @, not the default"},
        {"HKEY_CURRENT_USER\\Software\\App", "", ""},
        {"HKEY_CURRENT_USER\\Software\\App", "blanks", "  \t padded \t "},
        {"HKEY_CURRENT_USER\\Software\\App", "controls", std::string("\x01\x1f\x7f\\x41", 7)},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Odd [key] %41 ;x", "v", "%41 [x]"},
        {"HKEY_CLASSES_ROOT\\line\nbreak\\账套", "v", "; not a comment"},
    };
    {
        // The writing store lives in its own scope so it is gone before rereading; the second
        // object has only the file to go on.
        RegistryStore store(file);
        for (const auto& c : cases) store.SetValue(c.key, c.name, c.value);
    }
    RegistryStore reread(file);
    for (const auto& c : cases)
        EXPECT_EQ(reread.GetValue(c.key, c.name), c.value) << c.key << " / " << c.name;
    // The default value and the value named "@" stay apart.
    EXPECT_EQ(reread.GetValue("HKCU\\Software\\App", ""), "");
    EXPECT_EQ(reread.GetValue("HKCU\\Software\\App", "@"), "a value named @, not the default");
}

TEST_F(RegistryStoreTest, PathsCompareWithoutCaseAndKeepTheirFirstSpelling) {
    RegistryStore store(file);
    // The trailing backslash is not part of the path. This first spelling, mixed case included, is
    // what the file keeps.
    store.SetValue("HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\PC-1\\5\\", "UserName", "张三");
    struct Case {
        const char* key;
        const char* name;
    };
    // Names match without regard to case, and doubled or trailing backslashes are ignored.
    for (Case c : {Case{"hkcu\\software\\halvex\\hvreg\\pc-1\\5", "username"},
                   Case{"HKCU\\\\SOFTWARE\\HALVEX\\\\HVREG\\PC-1\\5\\\\", "USERNAME"},
                   Case{"Hkey_Current_User\\SoftWare\\HalVex\\HVReg\\pc-1\\5", "UserName"}})
        EXPECT_EQ(store.GetValue(c.key, c.name), "张三") << c.key;

    // A write spelled in another case changes the value but not the stored spelling; the check
    // that "SOFTWARE" never appears in the file proves that.
    store.SetValue("hkcu\\SOFTWARE\\HALVEX\\HVREG\\PC-1\\5", "USERNAME", "李四");
    EXPECT_EQ(store.GetValue("HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\PC-1\\5", "UserName"), "李四");
    std::string text = Slurp(file);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\PC-1\\5]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"UserName\"=\"李四\""), std::string::npos) << text;
    EXPECT_EQ(text.find("SOFTWARE"), std::string::npos) << text;
}

TEST_F(RegistryStoreTest, KeysAboveAWrittenValueExist) {
    RegistryStore store(file);
    // A read under a missing key gives no value and raises no error, and a root key exists before
    // anything is written.
    EXPECT_FALSE(store.GetValue("HKLM\\SOFTWARE\\Halvex\\GRN\\HVESC", "Setup"));
    EXPECT_FALSE(store.KeyExists("HKLM\\SOFTWARE\\Halvex"));
    EXPECT_TRUE(store.KeyExists("HKEY_LOCAL_MACHINE"));

    // Writing a value creates every key along its path, so HKLM\SOFTWARE\Halvex exists afterwards.
    // Those keys get no default value and no other names.
    store.SetValue("HKLM\\SOFTWARE\\Halvex\\GRN\\HVESC", "Setup", "0");
    EXPECT_TRUE(store.KeyExists("HKLM\\SOFTWARE\\Halvex"));
    EXPECT_TRUE(store.KeyExists("HKLM\\SOFTWARE\\Halvex\\GRN\\HVESC"));
    EXPECT_FALSE(store.GetValue("HKLM\\SOFTWARE\\Halvex\\GRN\\HVESC", ""));
    EXPECT_FALSE(store.GetValue("HKLM\\SOFTWARE\\Halvex\\GRN\\HVESC", "Other"));
    EXPECT_FALSE(store.GetValue("HKCU\\SOFTWARE\\Halvex\\GRN\\HVESC", "Setup"));  // other root

    // CreateKey makes a key with no values, and it still reaches the file, as a fresh store shows.
    store.CreateKey("HKCR\\QAVSvrmgr.clsAct\\Clsid");
    EXPECT_TRUE(RegistryStore(file).KeyExists("HKCR\\QAVSvrmgr.clsAct\\Clsid"));
}

TEST_F(RegistryStoreTest, UnknownRootIsInvalidArgument) {
    RegistryStore store(file);
    // An empty path, a bare "\", a relative path, HKEY_USERS and a name that only starts like a
    // root all raise InvalidProcedureCall, for reads and writes alike.
    for (const char* key : {"", "\\", "Software\\X", "HKEY_USERS\\X", "HKCU_X\\Y"}) {
        EXPECT_EQ(ErrorOf([&] { store.GetValue(key, "v"); }), vb::ErrNum::InvalidProcedureCall) << key;
        EXPECT_EQ(ErrorOf([&] { store.SetValue(key, "v", "1"); }), vb::ErrNum::InvalidProcedureCall) << key;
    }
    // DeleteKey on a root alone is refused the same way.
    EXPECT_EQ(ErrorOf([&] { store.DeleteKey("HKCU\\"); }), vb::ErrNum::InvalidProcedureCall);
    // Since every call failed, the file was never created.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(RegistryStoreTest, StoresOnOneFileSeeAndKeepEachOthersWrites) {
    // Two objects on one file: b sees a's write without being rebuilt.
    RegistryStore a(file), b(file);
    a.SetValue("HKCU\\K", "one", "1");
    EXPECT_EQ(b.GetValue("HKCU\\K", "one"), "1");
    b.SetValue("HKCU\\K", "two", "2");
    a.SetValue("HKCU\\K", "three", "3");  // a merges b's write instead of overwriting it
    RegistryStore c(file);
    EXPECT_EQ(c.GetValue("HKCU\\K", "one"), "1");
    EXPECT_EQ(c.GetValue("HKCU\\K", "two"), "2");
    EXPECT_EQ(c.GetValue("HKCU\\K", "three"), "3");
}

TEST_F(RegistryStoreTest, DeletesValuesAndWholeKeys) {
    RegistryStore store(file);
    store.SetValue("HKCU\\App\\Sec", "a", "1");
    store.SetValue("HKCU\\App\\Sec", "b", "2");
    store.SetValue("HKCU\\App\\Sec\\Sub", "c", "3");
    // A space sorts before "\" in byte order, so "Sec ond" falls between "Sec" and "Sec\Sub".
    // Deleting "Sec" must leave it alone even though it lies inside that range.
    store.SetValue("HKCU\\App\\Sec ond", "d", "4");  // a sibling sorting among Sec's subkeys

    // DeleteValue matches the key and the name without regard to case. It returns true once and
    // false when the value is already gone.
    EXPECT_TRUE(store.DeleteValue("HKCU\\App\\SEC", "A"));
    EXPECT_FALSE(store.DeleteValue("HKCU\\App\\Sec", "a"));
    EXPECT_FALSE(store.GetValue("HKCU\\App\\Sec", "a"));
    EXPECT_EQ(store.GetValue("HKCU\\App\\Sec", "b"), "2");

    // DeleteKey removes the key with all its subkeys, returns false the second time, and leaves
    // the parent key in place.
    EXPECT_TRUE(store.DeleteKey("HKCU\\App\\Sec"));
    EXPECT_FALSE(store.DeleteKey("HKCU\\App\\Sec"));
    RegistryStore reread(file);
    EXPECT_FALSE(reread.KeyExists("HKCU\\App\\Sec"));
    EXPECT_FALSE(reread.KeyExists("HKCU\\App\\Sec\\Sub"));
    EXPECT_EQ(reread.GetValue("HKCU\\App\\Sec ond", "d"), "4");
    EXPECT_TRUE(reread.KeyExists("HKCU\\App"));
}

TEST_F(RegistryStoreTest, ReadsAHandEditedFileAndKeepsWhatItCannotRead) {
    fs::create_directories(file.parent_path());
    // The file has a comment, blanks around the section line and around "=", "@" for the default
    // value, a name without quotes and a section under an unknown root. A text-mode ofstream on
    // POSIX writes "\r\n" unchanged, so the reader must also accept CRLF endings.
    std::ofstream(file) << "; edited by hand\r\n"
                           "  [HKEY_CURRENT_USER\\Software\\App]  \r\n"
                           "  \"Name\" = \"value\"  \r\n"
                           "@=\"default\"\r\n"
                           "Name2=unquoted\r\n"
                           "[HKEY_NOWHERE\\X]\r\n"
                           "\"lost\"=\"?\"\r\n";
    RegistryStore store(file);
    EXPECT_EQ(store.GetValue("HKCU\\Software\\App", "name"), "value");
    EXPECT_EQ(store.GetValue("HKCU\\Software\\App", ""), "default");
    // The name without quotes is not read as a value.
    EXPECT_FALSE(store.GetValue("HKCU\\Software\\App", "Name2"));

    store.SetValue("HKCU\\Software\\App", "New", "1");
    // The first write keeps the hand-written original, unreadable lines included, in ".bak" before
    // the file is rewritten.
    EXPECT_NE(Slurp(fs::path(file.string() + ".bak")).find("Name2=unquoted"), std::string::npos);
    RegistryStore reread(file);
    EXPECT_EQ(reread.GetValue("HKCU\\Software\\App", "Name"), "value");
    EXPECT_EQ(reread.GetValue("HKCU\\Software\\App", "New"), "1");
}

TEST_F(RegistryStoreTest, AGroupOfWritesReachesTheFileTogetherOnTopOfOthersWrites) {
    RegistryStore store(file), other(file);
    store.SetValue("HKCU\\K", "kept", "0");
    const std::string before = Slurp(file);
    {
        // While the group lives, the store's changes stay with the object; Commit writes them all
        // at once on top of whatever the file then holds.
        win32::RegistryWriteGroup group(store);
        store.SetValue("HKCU\\K", "a", "1");
        store.SetValue("HKCU\\K\\Sub", "b", "2");
        EXPECT_TRUE(store.DeleteValue("HKCU\\K", "kept"));
        // Inside a group, DeleteValue still reports whether the value existed, counting the
        // group's own pending changes.
        EXPECT_FALSE(store.DeleteValue("HKCU\\K", "never"));
        // This object reads its own writes at once; the file and others see none of them yet.
        EXPECT_EQ(store.GetValue("HKCU\\K\\Sub", "b"), "2");
        EXPECT_FALSE(store.GetValue("HKCU\\K", "kept"));
        EXPECT_EQ(Slurp(file), before);
        // The other writer's value reaches the file at once, and store reads it merged with its
        // own pending changes. That is why Commit keeps "theirs" and still removes "kept".
        other.SetValue("HKCU\\K", "theirs", "3");  // another writer meanwhile is kept
        EXPECT_EQ(store.GetValue("HKCU\\K", "theirs"), "3");
        EXPECT_EQ(store.GetValue("HKCU\\K", "a"), "1");
        group.Commit();
    }
    RegistryStore reread(file);
    EXPECT_EQ(reread.GetValue("HKCU\\K", "a"), "1");
    EXPECT_EQ(reread.GetValue("HKCU\\K\\Sub", "b"), "2");
    EXPECT_EQ(reread.GetValue("HKCU\\K", "theirs"), "3");
    EXPECT_FALSE(reread.GetValue("HKCU\\K", "kept"));
}

TEST_F(RegistryStoreTest, AGroupThatCannotBeWrittenSaysSoAndKeepsNothing) {
    RegistryStore store(file);
    store.SetValue("HKCU\\K", "v", "0");
    win32::RegistryWriteGroup group(store);
    store.SetValue("HKCU\\K", "v", "1");
    // The earlier SetValue left a lock file. A folder put in its place makes locking fail.
    fs::remove(fs::path(file.string() + ".lock"));
    fs::create_directory(fs::path(file.string() + ".lock"));
    // The failed Commit raises PathFileAccess and drops the pending changes, so even this store
    // reads "0" again.
    EXPECT_EQ(ErrorOf([&] { group.Commit(); }), vb::ErrNum::PathFileAccess);
    fs::remove(fs::path(file.string() + ".lock"));
    EXPECT_EQ(store.GetValue("HKCU\\K", "v"), "0");
    EXPECT_EQ(RegistryStore(file).GetValue("HKCU\\K", "v"), "0");
    // The read-only refusal still comes with the write itself.
    store.SetReadOnly(true);
    win32::RegistryWriteGroup refused(store);
    // In read-only mode a write is refused at SetValue itself, even inside a group, and is not
    // held until Commit.
    EXPECT_EQ(ErrorOf([&] { store.SetValue("HKCU\\K", "v", "2"); }), vb::ErrNum::PermissionDenied);
}

// A failed write leaves the file and what the store reads as they were, and leaves no temporary file behind.
class FailedWriteTest : public RegistryStoreTest {
protected:
    void SetUp() override {
        // The first write also creates the "reg" folder and the lock file, so ExpectUnchanged sees
        // the usual set of files. before holds the bytes that every failure case must leave as
        // they are.
        store.SetValue("HKCU\\Software\\VB and VBA Program Settings\\GRN\\QAVLogin", "RegVoke", "0");
        before = Slurp(file);
    }
    void ExpectUnchanged() {
        EXPECT_EQ(store.GetValue("HKCU\\Software\\VB and VBA Program Settings\\GRN\\QAVLogin", "RegVoke"),
                  "0");
        EXPECT_EQ(Slurp(file), before);
        // Only the store and its lock may be in the folder, so a failed write must leave no
        // temporary file.
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "registry.txt" || name == "registry.txt.lock") << name;
        }
    }
    int TryWrite() {
        return ErrorOf([&] {
            store.SetValue("HKCU\\Software\\VB and VBA Program Settings\\GRN\\QAVLogin", "RegVoke", "1");
        });
    }
    // The base class's file is built before this member, so store opens the right path.
    RegistryStore store{file};
    std::string before;
};

TEST_F(FailedWriteTest, ReadOnlyFolderRefusesTheWrite) {
    // Folder permissions do not bind root, so the chmod below would not make the write fail.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root; the other failure tests cover it";
    // The folder stays readable and searchable but not writable, so nothing can be created or
    // replaced in it.
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(TryWrite(), vb::ErrNum::PermissionDenied);
    // Permissions are put back before ExpectUnchanged looks in the folder.
    fs::permissions(file.parent_path(), fs::perms::owner_all);
    ExpectUnchanged();
}

TEST_F(FailedWriteTest, StoreThatCannotBeLockedRefusesTheWrite) {
    fs::remove(fs::path(file.string() + ".lock"));
    fs::create_directory(fs::path(file.string() + ".lock"));
    EXPECT_EQ(TryWrite(), vb::ErrNum::PathFileAccess);
    fs::remove(fs::path(file.string() + ".lock"));
    ExpectUnchanged();
}

TEST_F(FailedWriteTest, ReadOnlyStoreRefusesTheWrite) {
    store.SetReadOnly(true);
    EXPECT_EQ(TryWrite(), vb::ErrNum::PermissionDenied);
    // Read-only mode refuses DeleteKey as well as SetValue.
    EXPECT_EQ(ErrorOf([&] { store.DeleteKey("HKCU\\Software"); }), vb::ErrNum::PermissionDenied);
    ExpectUnchanged();
    // Turning read-only off lets the same write go through, and ErrorOf gives 0.
    store.SetReadOnly(false);
    EXPECT_EQ(TryWrite(), 0);
}

TEST_F(RegistryStoreTest, StoreUnderARegularFileCannotBeWrittenButReadsEmpty) {
    // "reg" is made a regular file, so the store's folder cannot be created.
    std::ofstream(home.path() / "reg") << "not a folder";
    RegistryStore store(file);
    EXPECT_FALSE(store.GetValue("HKCU\\K", "v"));
    // Reads see an empty store, and the write raises PathFileAccess without leaving the value
    // visible.
    EXPECT_EQ(ErrorOf([&] { store.SetValue("HKCU\\K", "v", "1"); }), vb::ErrNum::PathFileAccess);
    EXPECT_FALSE(store.GetValue("HKCU\\K", "v"));
}

TEST(ProcessRegistry, FollowsTheHomeAndResetsToTheFile) {
    {
        qavtest::TempHome home;
        // The process store lives at config/registry.txt under whichever home is current.
        EXPECT_EQ(win32::RegistryFile(), home.path() / "config" / "registry.txt");
        win32::ProcessRegistry().SetValue("HKCU\\K", "v", "first home");
        win32::ProcessRegistry().SetReadOnly(true);
        EXPECT_TRUE(win32::ProcessRegistry().ReadOnly());
        // The reset clears the read-only switch, and the value written before is still read from
        // the file.
        win32::ResetProcessRegistry();
        EXPECT_FALSE(win32::ProcessRegistry().ReadOnly());
        EXPECT_EQ(win32::ProcessRegistry().GetValue("HKCU\\K", "v"), "first home");
    }
    qavtest::TempHome other;
    // Under a new home the process store no longer sees the first home's value.
    EXPECT_FALSE(win32::ProcessRegistry().GetValue("HKCU\\K", "v"));
}

}  // namespace
