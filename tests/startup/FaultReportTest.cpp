// Start-up failures the user sees no box for, or only a general one, name their cause on the terminal: the
// local file, a locked account database, pass-through parameters that do not verify, a registry that cannot
// be written for a reason other than permission.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "ado/Connection.h"
#include "startup/MMTS.h"
#include "startup/MdlMain.h"
#include "startup/StartupFixture.h"
#include "startup/modFunction.h"
#include "suite/ulm/ParamDecoder.h"
#include "win32/Registry.h"

namespace startuptest {
namespace {

using namespace std::chrono_literals;

// What the code under test writes to standard error.
class CapturedErr {
public:
    // text_ is declared before old_, so it is already built when its buffer is handed to std::cerr
    // here; the previous buffer is kept so the destructor can put it back.
    CapturedErr() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedErr() { std::cerr.rdbuf(old_); }
    std::string str() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

// The 150 ms busy timeout makes a locked database fail quickly; the destructor restores both the
// database and registry lock timeouts so later tests start with the defaults.
class FaultReportTest : public StartupTest {
protected:
    FaultReportTest() { ado::SetBusyTimeout(150); }
    ~FaultReportTest() override {
        ado::SetBusyTimeout(ado::kDefaultBusyTimeoutMs);
        win32::SetRegistryLockTimeout(win32::kDefaultLockTimeout);
    }
};

// Two passes run without deleting the file, so the missing-file pass must come first; in the
// second pass the written text plus 600 dots is what the opener must reject as "not a database".
TEST_F(FaultReportTest, ALocalFileThatIsMissingOrNoDatabaseIsNamedOnTheTerminalWithoutABox) {
    const auto local = forms::App().Path() / "QAV_Mird.dat";
    for (const char* content : {static_cast<const char*>(nullptr), "not a database, only some text"}) {
        // The ofstream is a temporary, so the file is flushed and closed before OpenLocalDatabase
        // reads it.
        if (content) std::ofstream(local) << content << std::string(600, '.');
        // Each pass gets its own capture, so the checks below see only that pass's output.
        CapturedErr err;
        EXPECT_FALSE(modFunction::OpenLocalDatabase());
        EXPECT_NE(err.str().find("QAV_Mird.dat"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(content ? "not a database" : "cannot be found"), std::string::npos) << err.str();
    }
    // Checked once after both passes: neither failure may raise a message box.
    EXPECT_TRUE(Script().Boxes().empty());
}

TEST_F(FaultReportTest, AnAccountDatabaseLockedPastTheTimeoutIsReportedAsLocked) {
    const auto file = home_.path() / "acct.db";
    adotest::MakeDatabase(file);
    // Property 4242 "PropsString" carries a connection string whose Data Source is the test file,
    // and the connection opened below is expected to name that file.
    suite::propsmgr::PropertyTable::Process().Set(
        4242, "PropsString", "ConnectString={Provider=SQLOLEDB.1;Data Source=" + file.string() + "};");
    // A second SQLite connection takes an exclusive lock and holds it for the whole block; return
    // codes are not checked.
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    {
        CapturedErr err;
        EXPECT_FALSE(modFunction::OpenMainConnection());
        EXPECT_NE(err.str().find("locked"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(file.string()), std::string::npos) << err.str();
        // A lock must not be misreported as a damaged file.
        EXPECT_EQ(err.str().find("not a database"), std::string::npos) << err.str();
    }
    // Once the holder commits and closes, the same call succeeds, so the earlier failure came from
    // the lock alone.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(modFunction::OpenMainConnection());
}

TEST_F(FaultReportTest, ParametersThatDoNotVerifyTellWhyWithoutTheirText) {
    suite::ulm::Register();
    // Sealed with algorithm 2, which needs the stored key that the next line deletes.
    const std::string sealed = suite::ulm::EncodeParams("Username=张三;AcctID=12;Passwd=pw7-secret;", 2);
    // The store lost its key (damaged, restored from elsewhere): the sealed text no longer verifies.
    win32::ProcessRegistry().DeleteValue(suite::ulm::kKeyPath, suite::ulm::kKeyValue);
    // Each case pairs a command line with the reason expected on standard error: no key, then a
    // list without Username, then a list without AcctID.
    const std::pair<std::string, const char*> cases[] = {
        {"ULMParams=" + sealed + ";AlgID=2", "No shared key"},
        {"ULMParams=" + suite::ulm::EncodeParams("AcctID=12;Passwd=pw7-secret;", 1) + ";AlgID=1", "no user"},
        {"ULMParams=" + suite::ulm::EncodeParams("Username=张三;Passwd=pw7-secret;", 1) + ";AlgID=1",
         "no account set"},
    };
    for (const auto& [command, why] : cases) {
        forms::SetCommandLine(command);
        CapturedErr err;
        int32_t acct = 0;
        EXPECT_FALSE(MdlMain::LoginFromUlmParams(acct));
        EXPECT_NE(err.str().find(why), std::string::npos) << err.str();
        // Neither the password, the user name nor the sealed text may appear in the report.
        for (const std::string& secret : {std::string("pw7-secret"), std::string("张三"), sealed})
            EXPECT_EQ(err.str().find(secret), std::string::npos) << err.str();
    }
    // Undoes the registration made at the start of the test.
    com::Registry::Process().Unregister("HvUlmMgr.ParamDecoder");
}

TEST_F(FaultReportTest, ARegistryStoreLockedByAnotherProgramIsNotCalledAPermissionProblem) {
    // Short lock timeout so the blocked write gives up in about 100 ms.
    win32::SetRegistryLockTimeout(100ms);
    const auto store = win32::RegistryFile();
    std::filesystem::create_directories(store.parent_path());
    // Holding an exclusive flock on "<store>.lock" makes the registry's own lock wait until the
    // timeout.
    const int holder = ::open((store.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    vb::Error why;
    EXPECT_FALSE(MdlMain::CanWriteRegistry(&why));
    ::close(holder);
    const std::string text = MdlMain::RegistryProblemText(why);
    EXPECT_NE(text.find("注册表正被其他程序占用"), std::string::npos) << text;
    EXPECT_NE(text.find(store.string()), std::string::npos) << text;

    // An error numbered 61 with a disk-full description and one numbered 70 with a permission
    // description each map to their own fixed text; the permission case must match exactly.
    const std::string full = MdlMain::RegistryProblemText(vb::Error(61, "QAV.Registry", "Disk full (x)"));
    EXPECT_NE(full.find("磁盘空间已满"), std::string::npos) << full;
    EXPECT_EQ(MdlMain::RegistryProblemText(vb::Error(70, "QAV.Registry", "Permission denied (x)")),
              "注册表权限不够，请参考安装目录的帮助文件进行权限配置。");
}

}  // namespace
}  // namespace startuptest
