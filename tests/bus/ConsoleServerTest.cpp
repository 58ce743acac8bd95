// The real console as another program meets it: registered with -RegServer, started by the test's own bus
// with "-Embedding" on the first creation, entered, used and left.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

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

TEST(ConsoleServerTest, AnotherProgramStartsEntersUsesAndLeavesTheConsole) {
    qavtest::TempHome home;
    std::string xdg = (home.path() / "xdg").string();
    setenv("QAV_HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    std::string demoOut;
    ASSERT_EQ(bustest::Run({QAV_DEMO_DATA, "--documents", "300", "--quiet"}, &demoOut), 0);
    bustest::PrivateBus daemon(std::filesystem::path(xdg) / "dbus-1" / "services");
    forms::ResetRuntime();
    // The console's start-up may take a while on a slow machine: no busy box meanwhile.
    forms::App().OleRequestPendingTimeout = 120000;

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
    app::RegisterBusInterfaces();
    com::Object main = com::CreateObject("QAVMIRDRptMain.HVMainService");
    ASSERT_TRUE(bus::IsRemote(main));
    EXPECT_FALSE(MainWindow());

    auto login = zpl::Dictionary::New();
    login->Put("AcctID", 1);
    login->Put("Username", "Administrator");
    login->Put("Password", "");
    main.call("EnterHVApp", com::Object(login));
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
    auto& conn = bus::Connection::Process();
    conn.Unadvise(bar, conn.Advise(bar, "Click", com::Object(caller)));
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
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
