// The real console as another program meets it: registered with -RegServer, started by the test's own bus
// with "-Embedding" on the first creation, entered, used and left.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "PrivateBus.h"
#include "app/BusInterfaces.h"
#include "bus/Activation.h"
#include "bus/Bus.h"
#include "com/BizInterfaces.h"
#include "forms/App.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "suite/zpl/Dictionary.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"
#include "win32/Registry.h"

namespace {

using bustest::PumpUntil;

constexpr const char* kBusName = "org.qav.QAVMIRDRptMain";
constexpr const char* kMainTitle = "翎川QAV蓝版米德报表 - [主界面]";

// The caller of a window that shows the control itself, as a component of another program would.
class Caller final : public _DoCallFunc, public _ShowByCaller {
public:
    bool OnControlAdded(const com::Object& control, const com::Object& proxy) override {
        added = bus::IsRemote(control) && bus::IsRemote(proxy);
        proxy.put("Caption", "外部列表");  // into the console while it waits on this call
        return true;
    }
    bool OnControlShown() override { return shown = true; }
    bool added = false, shown = false;
};

// Hears the toolbar's clicks, reading each tool in the console while the console waits on this sink.
class ClickSink final : public com::Dispatch {
public:
    ClickSink() {
        Method("Click", [this](com::Args& a) {
            com::Object tool(a[0]);
            heard += vb::CStr(tool.get("Name")) + "#" + vb::CStr(tool.get("ID")) + ";";
            return vb::Variant();
        });
    }
    std::string heard;
};

// Alt with the menu bar's letter, then the entry's letter, as the console's window passes keys on.
void ChooseFromMenu(com::Object& bar, char menu, char entry) {
    for (auto [key, shift] : {std::pair{int32_t(menu), int32_t(4)}, std::pair{int32_t(entry), int32_t(0)}}) {
        vb::Variant k = key, s = shift;
        bar.call("ProcessKeyDown", com::ByRef(k), com::ByRef(s));
    }
}

com::Object Login() {
    auto login = zpl::Dictionary::New();
    login->Put("AcctID", 1);
    login->Put("Username", "Administrator");
    login->Put("Password", "");
    return com::Object(login);
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<bus::WindowInfo> MainWindow() {
    for (const auto& w : bus::Connection::Process().RemoteWindows(kBusName))
        if (w.title == kMainTitle) return w;
    return std::nullopt;
}

bool ConsoleRuns() {
    try {
        bus::Connection::Process().RemoteWindows(kBusName);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

// A home with the demo account set and a bus of the test's own. The console the bus starts inherits the
// environment of the moment the bus starts: headless unless a test asks for Qt's offscreen desktop.
class ConsoleServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        xdg_ = (home_.path() / "xdg").string();
        setenv("QAV_HOME", home_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", xdg_.c_str(), 1);
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QAV_ANSWER_BOXES",
                              "QAV_CLIENT_WAIT_SECONDS"})
            unsetenv(v);
        std::string demoOut;
        ASSERT_EQ(bustest::Run({QAV_DEMO_DATA, "--documents", "300", "--quiet"}, &demoOut), 0);
    }
    void StartBus() {
        daemon_.emplace(std::filesystem::path(xdg_) / "dbus-1" / "services");
        forms::ResetRuntime();
        // The console's start-up may take a while on a slow machine: no busy box meanwhile.
        forms::App().OleRequestPendingTimeout = 120000;
        app::RegisterBusInterfaces();
    }
    void TearDown() override {
        daemon_.reset();
        for (const char* v : {"XDG_DATA_HOME", "QT_QPA_PLATFORM", "QAV_ANSWER_BOXES", "QAV_CLIENT_WAIT_SECONDS"})
            unsetenv(v);
    }

    qavtest::TempHome home_;
    std::string xdg_;
    std::optional<bustest::PrivateBus> daemon_;
};

TEST_F(ConsoleServerTest, AnotherProgramStartsEntersUsesAndLeavesTheConsole) {
    StartBus();
    bustest::PrivateBus& daemon = *daemon_;

    // Registration: the classes in the registry store, the activation file for the bus.
    ASSERT_EQ(bustest::Run({QAV_CONSOLE, "-RegServer"}), 0);
    win32::ResetProcessRegistry();
    EXPECT_EQ(bus::RegisteredBusName("QAVMIRDRptMain.HVMainService"), kBusName);
    EXPECT_EQ(bus::RegisteredBusName("QAVMIRDRptMain.clsMain"), kBusName);
    std::string service = ReadFile(bus::ServiceFile(kBusName));
    EXPECT_TRUE(service.starts_with("[D-BUS Service]\nName=org.qav.QAVMIRDRptMain\nExec=")) << service;
    EXPECT_NE(service.find(" -Embedding"), std::string::npos);

    // The first creation starts the console; it shows nothing until a client enters.
    bus::InstallCreateFallback();
    com::Object main = com::CreateObject("QAVMIRDRptMain.HVMainService");
    ASSERT_TRUE(bus::IsRemote(main));
    EXPECT_FALSE(MainWindow());

    main.call("EnterHVApp", Login());
    auto window = MainWindow();
    ASSERT_TRUE(window);

    // A second start finds the first console and brings its main window to the front, maximised.
    ASSERT_EQ(bustest::Run({QAV_CONSOLE}), 1);
    window = MainWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowState, 2);
    EXPECT_TRUE(window->foreground);

    // Another account set is refused with the console's own error.
    auto other = zpl::Dictionary::New();
    other->Put("AcctID", 99);
    vb::Error refused = qavtest::ErrorOf([&] { main.call("EnterHVApp", com::Object(other)); });
    EXPECT_EQ(refused.Number(), static_cast<int32_t>(0x80040263u));
    EXPECT_EQ(refused.Source(), "HVMain.HVMainService");
    EXPECT_EQ(refused.Description(), "无法进入账套不同的系统中!");

    // A window opened for this program's component, which takes part through its caller interface.
    auto caller = com::New<Caller>();
    com::Object control(
        main.call("ShowForm", "bd", "QAVBaseData.ItemList", "", false, "", true, com::Object(caller)));
    EXPECT_TRUE(caller->added);
    EXPECT_TRUE(caller->shown);
    EXPECT_TRUE(bus::IsRemote(control));
    bool captioned = false;
    for (const auto& w : bus::Connection::Process().RemoteWindows(kBusName))
        captioned |= w.title.find("外部列表") != std::string::npos;
    EXPECT_TRUE(captioned);

    // The console's services, used from here.
    com::Object cache(main.get("Cache"));
    cache.call("Add", "Outside", "k", vb::Integer(7), "");
    EXPECT_EQ(cache.call("GetItem", "Outside", "K"), vb::Integer(7));
    com::Object panels(com::Object(main.get("StatusBar")).get("Panels"));
    EXPECT_GT(vb::CLng(panels.get("Count")), 0);
    com::Object bar(main.get("ActiveBar"));
    EXPECT_GT(vb::CLng(com::Object(bar.get("Bands")).get("Count")), 0);
    // A menu entry chosen in the console reaches a sink here, with its tool; once unadvised, no more.
    auto& conn = bus::Connection::Process();
    auto sink = com::New<ClickSink>();
    uint32_t cookie = conn.Advise(bar, "Click", com::Object(sink));
    ChooseFromMenu(bar, 'H', 'T');
    EXPECT_EQ(sink->heard, "Accumulation#947;");
    conn.Unadvise(bar, cookie);
    ChooseFromMenu(bar, 'H', 'T');
    EXPECT_EQ(sink->heard, "Accumulation#947;");
    com::Object timers(main.get("TimerService"));
    int32_t timer = vb::CLng(timers.call("StartTimer", 1));
    EXPECT_TRUE(vb::CBool(timers.call("IsRunning", timer)));
    EXPECT_FALSE(vb::CBool(com::CreateObject("QAVMIRDRptMain.clsMain").call("LoginQavInternet", 2)));

    // The login context other programs read by the console's process id.
    com::Object props = conn.CreateRemote(kBusName, "QAVPropsMgr.ShareProps", false);
    EXPECT_FALSE(com::Object(main.call("ExistsSubControl", "none")));
    pid_t pid = daemon.OwnerPid(kBusName);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(props.call("GetProperty", pid, "UserName"), vb::Variant("Administrator"));
    com::Object published(props.call("GetProperty", pid, "HVMainApp"));
    EXPECT_TRUE(bus::IsRemote(published));
    EXPECT_TRUE(com::Object(props.call("GetProperty", pid, "QAVLogin")));
    EXPECT_EQ(com::Object(published.get("Cache")).call("GetItem", "Outside", "k"), vb::Integer(7));

    // The last reference gone, the console closes and ends.
    for (com::Object* o : {&main, &control, &cache, &panels, &bar, &timers, &props, &published}) o->reset();
    EXPECT_TRUE(PumpUntil([] { return !ConsoleRuns(); }, 20000));
    EXPECT_TRUE(PumpUntil([&] { return !bustest::Alive(pid); }, 20000));

    // A console killed outright leaves nothing behind that keeps the next one from starting.
    main = com::CreateObject("QAVMIRDRptMain.HVMainService");
    pid_t first = daemon.OwnerPid(kBusName);
    ASSERT_GT(first, 0);
    ASSERT_EQ(kill(first, SIGKILL), 0);
    main.reset();
    ASSERT_TRUE(PumpUntil([&] { return daemon.OwnerPid(kBusName) <= 0; }));
    main = com::CreateObject("QAVMIRDRptMain.HVMainService");
    EXPECT_NE(daemon.OwnerPid(kBusName), first);
    EXPECT_FALSE(MainWindow());
    main.reset();

    ASSERT_EQ(bustest::Run({QAV_CONSOLE, "-UnregServer"}), 0);
    win32::ResetProcessRegistry();
    EXPECT_EQ(bus::RegisteredBusName("QAVMIRDRptMain.HVMainService"), "");
    EXPECT_FALSE(std::filesystem::exists(bus::ServiceFile(kBusName)));
}

// On a desktop the console the bus starts shows its window once a client enters, and runs on while a
// client holds a reference or a window is open.
TEST_F(ConsoleServerTest, OnADesktopTheConsoleEndsWhenNoClientAndNoWindowIsLeft) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QAV_ANSWER_BOXES", "1", 1);  // the exit question is answered Yes
    // The bus starts the console through a script that writes down its exit status.
    auto status = home_.path() / "status";
    auto script = home_.path() / "console.sh";
    std::ofstream(script) << "#!/bin/sh\n\"" << QAV_CONSOLE << "\" \"$@\"\necho $? > \"" << status.string()
                          << ".tmp\"\nmv \"" << status.string() << ".tmp\" \"" << status.string() << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    StartBus();
    daemon_->AddService(kBusName, script.string() + " -Embedding");
    auto& conn = bus::Connection::Process();

    com::Object main = conn.CreateRemote(kBusName, "QAVMIRDRptMain.HVMainService");
    EXPECT_FALSE(MainWindow());
    main.call("EnterHVApp", Login());
    ASSERT_TRUE(MainWindow());
    const pid_t pid = daemon_->OwnerPid(kBusName);

    // The client gone, the window keeps the console: the next client meets the same one.
    main.reset();
    main = conn.CreateRemote(kBusName, "QAVMIRDRptMain.HVMainService");
    EXPECT_EQ(daemon_->OwnerPid(kBusName), pid);
    ASSERT_TRUE(MainWindow());

    // The window closed from its menu (once the dashboard stands), the client's reference keeps it.
    com::Object bar(main.get("ActiveBar"));
    EXPECT_TRUE(PumpUntil(
        [&] {
            ChooseFromMenu(bar, 'S', 'X');
            return !MainWindow();
        },
        60000));
    EXPECT_EQ(daemon_->OwnerPid(kBusName), pid);

    main.reset();
    bar.reset();
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(status); }, 20000));
    EXPECT_EQ(ReadFile(status), "0\n");
}

TEST_F(ConsoleServerTest, OnADesktopAConsoleNoClientCameToEndsAfterTheWait) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QAV_CLIENT_WAIT_SECONDS", "1", 1);
    StartBus();
    EXPECT_EQ(bustest::Run({QAV_CONSOLE, "-Embedding"}), 1);
}

}  // namespace
