// Screen, host and session facts, the process list and shell open.
#include "win32/System.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "win32/Process.h"
#include "win32/Shell.h"

namespace win32 {
namespace {

// Every test in this fixture changes process-wide settings through System(), so they are reset
// both before and after each test; the reset afterwards also drops launcher, terminator and
// process-source lambdas that capture locals of a test that has ended.
class SystemFactsTest : public ::testing::Test {
protected:
    SystemFactsTest() { ResetSystemFacts(); }
    ~SystemFactsTest() override { ResetSystemFacts(); }
};

TEST_F(SystemFactsTest, TwipsPerPixelFollowTheDotsPerInch) {
    // Each pair is dots per inch and the expected result, which is 1440 divided by the dpi:
    // 1440/96 = 15, 1440/120 = 12, 1440/144 = 10.
    const std::pair<int32_t, int32_t> cases[] = {{96, 15}, {120, 12}, {144, 10}};
    for (auto [dpi, twips] : cases) {
        System().dpi = dpi;
        EXPECT_EQ(TwipsPerPixel(), twips) << dpi;
    }
}

TEST_F(SystemFactsTest, ScreenMetricsAreSettingsOfTheProcess) {
    // With nothing set, the screen reads as 1024 by 768 and not remote, and an unknown metric
    // index such as 12345 gives 0 rather than failing.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSystemMetrics(SM_REMOTESESSION), 0);
    EXPECT_EQ(GetSystemMetrics(12345), 0);
    System().screenWidth = 800;
    System().remoteSession = true;
    System().sessionId = 3;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_NE(GetSystemMetrics(SM_REMOTESESSION), 0);
    EXPECT_EQ(GetCurrentSessionId(), 3u);
    // Resetting in the middle of a test brings back the default width and session id as well as
    // the default code page.
    ResetSystemFacts();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetCurrentSessionId(), 0u);
    EXPECT_EQ(GetACP(), 936u);
}

TEST_F(SystemFactsTest, ColoursResolveSystemColourReferences) {
    System().sysColors[COLOR_BTNFACE] = RGB(1, 2, 3);
    EXPECT_EQ(ResolveColor(0x80000005), RGB(255, 255, 255));  // the window background
    // A reference is kSysColorFlag combined with a colour index, and the index is looked up in
    // sysColors, so the value set above comes back.
    EXPECT_EQ(ResolveColor(kSysColorFlag | COLOR_BTNFACE), RGB(1, 2, 3));
    // Without the flag bit a value is a plain RGB colour and is returned unchanged.
    EXPECT_EQ(ResolveColor(0xD8C1A5), 0xD8C1A5u);
    // Index 0xFF with the flag resolves to 0, as does a negative index passed to GetSysColor.
    EXPECT_EQ(ResolveColor(0x800000FF), 0u);
    EXPECT_EQ(GetSysColor(-1), 0u);
}

TEST_F(SystemFactsTest, HostFactsComeFromTheHostUnlessSet) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<uint32_t>(::getpid()));
    // A child made by fork is a process of its own (the id is kept once asked).
    if (const pid_t child = ::fork(); child == 0) {
        ::_exit(GetCurrentProcessId() == static_cast<uint32_t>(::getpid()) ? 0 : 1);
    } else {
        // status starts at -1 so that, if waitpid fails, WIFEXITED is false and the check fails
        // instead of passing on an untouched value.
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child saw its parent's id";
    }
    // The computer name must be the short form, with no dotted domain part.
    EXPECT_EQ(GetComputerName().find('.'), std::string::npos);
    const std::string ip = GetLocalAddress();
    // The host address must have the dotted form of an IPv4 address, three dots as in 10.1.2.3.
    EXPECT_EQ(std::count(ip.begin(), ip.end(), '.'), 3) << ip;

    // Once set, each of these three facts replaces the value read from the host.
    System().computerName = "ws-07";
    System().localAddress = "10.1.2.3";
    System().processId = 4242;
    EXPECT_EQ(GetComputerName(), "ws-07");
    EXPECT_EQ(GetLocalAddress(), "10.1.2.3");
    EXPECT_EQ(GetCurrentProcessId(), 4242u);
}

TEST_F(SystemFactsTest, ShellOpenHandsTheAddressOverAsOneArgument) {
    std::vector<std::vector<std::string>> launched;
    System().launcher = [&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    };
    // The address carries quoting, substitution and pipe characters; it must reach the launcher
    // unchanged as the second entry of an argument vector, not inside a command line.
    const std::string address = "https://example.test/login.do?userName=a&realName=$(rm -rf ~);`id`|x 'y\"";
    // Results above 32 mean success, the ShellExecute convention, and an empty verb is handled
    // like open.
    EXPECT_GT(ShellExecute(0, "open", address, "", "", 1), 32);
    EXPECT_GT(ShellExecute(0, "", "/tmp/readme.html"), 32);
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"xdg-open", address},
                                                               {"xdg-open", "/tmp/readme.html"}}));
}

TEST_F(SystemFactsTest, ShellOpenRefusesWhatItCannotOpen) {
    int calls = 0;
    System().launcher = [&](const std::vector<std::string>&) { return ++calls, true; };
    // The print verb is refused as having no association.
    EXPECT_EQ(ShellExecute(0, "print", "https://example.test"), SE_ERR_NOASSOC);
    // An empty target, one starting with a dash and one containing a newline are all refused as
    // not found before the launcher runs, which calls staying at 0 confirms.
    EXPECT_EQ(ShellExecute(0, "open", ""), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(0, "open", "--help"), SE_ERR_FNF);
    EXPECT_EQ(ShellExecute(0, "open", "https://example.test/\nx"), SE_ERR_FNF);
    EXPECT_EQ(calls, 0);
    // A launcher that reports failure turns an otherwise valid open into SE_ERR_NOASSOC.
    System().launcher = [](const std::vector<std::string>&) { return false; };
    EXPECT_EQ(ShellExecute(0, "open", "https://example.test"), SE_ERR_NOASSOC);
}

TEST(LaunchDetached, ReportsWhetherTheProgramStarted) {
    // The result says whether the program could actually be run: a name that cannot be executed
    // gives false, and so does an empty argument list.
    EXPECT_TRUE(LaunchDetached({"true"}));
    EXPECT_FALSE(LaunchDetached({"qav-no-such-program-here"}));
    EXPECT_FALSE(LaunchDetached({}));
}

TEST_F(SystemFactsTest, ProcessesAreFoundByNameWithoutRegardToCase) {
    // The process list comes from this lambda instead of the host; each entry is a pid, a short
    // name and a command line.
    System().processSource = [] {
        return std::vector<ProcessInfo>{{10, "M7ClientCache.exe", "M7ClientCache.exe -a"},
                                        {11, "bash", "bash"},
                                        {12, "m7clientcache.EXE", "m7clientcache.EXE"}};
    };
    std::vector<uint32_t> ended;
    // The terminator records each pid and fails for 12, so the results show TerminateProcess
    // passing on the terminator's answer.
    System().terminator = [&](uint32_t pid) { return ended.push_back(pid), pid != 12; };
    std::vector<bool> results;
    // Names must match in full, ignoring case, so pids 10 and 12 are found and bash is not; a name
    // without its .exe suffix matches nothing.
    for (const ProcessInfo& p : FindProcesses("M7ClientCache.exe"))
        results.push_back(TerminateProcess(p.pid));
    EXPECT_EQ(ended, (std::vector<uint32_t>{10, 12}));
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_TRUE(FindProcesses("M7ClientCache").empty());
}

TEST(ProcFs, ListsThisProcessAndEndsAChild) {
    // ReadProcFs reads the real process table, which must include this test process, with a
    // command line that contains its own name.
    const auto all = ReadProcFs();
    const auto self = std::find_if(all.begin(), all.end(), [](const ProcessInfo& p) {
        return p.pid == static_cast<uint32_t>(::getpid());
    });
    ASSERT_NE(self, all.end());
    EXPECT_NE(self->commandLine.find(self->name), std::string::npos);

    // SIGTERM stays blocked until the child has its default action back, so a signal that arrives
    // early waits instead of meeting a handler inherited from the test runner.
    sigset_t term, previous;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ASSERT_EQ(::sigprocmask(SIG_BLOCK, &term, &previous), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGTERM, SIG_DFL);
        ::sigprocmask(SIG_UNBLOCK, &term, nullptr);
        // The child sleeps in pause until SIGTERM ends it through the default action.
        for (;;) ::pause();
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_GT(child, 0);
    // SendTerminate must deliver SIGTERM to exactly the child, so the wait below finds it killed
    // by that signal.
    EXPECT_TRUE(SendTerminate(static_cast<uint32_t>(child)));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

// POSIX kill reads 0 as the caller's process group and a negative pid as a group or every process,
// so ids that become 0 or negative as pid_t must be rejected; 0x80000000 is the most negative of
// them.
TEST(ProcFs, RefusesIdsThatNameMoreThanOneProcess) {
    EXPECT_FALSE(SendTerminate(0));
    EXPECT_FALSE(SendTerminate(0xFFFFFFFFu));  // -1 as a process id: every process we may signal
    EXPECT_FALSE(SendTerminate(0x80000000u));
}

}  // namespace
}  // namespace win32
