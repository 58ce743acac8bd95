// The console on the session bus: its public classes for other programs, the "-Embedding" run and the one
// running console per user.
#include "app/Server.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <vector>

#include "app/BusInterfaces.h"
#include "bus/Activation.h"
#include "bus/Bus.h"
#include "bus/Events.h"
#include "controls/ActiveBar.h"
#include "controls/StatusBar.h"
#include "forms/App.h"
#include "forms/Runtime.h"
#include "runtime/Strings.h"
#include "shell/HVMainService.h"
#include "shell/MDIMain.h"
#include "shell/SubFormProxy.h"
#include "shell/clsMain.h"
#include "startup/modFunction.h"
#include "win32/Window.h"

namespace app {
namespace {

constexpr const char* kClsMainClsid = "{DEAC1C23-A9F1-4E73-BDC9-A12AFEC30466}";
// Other programs of the suite read the console's login context by its process id in this store.
constexpr const char* kSharePropsProgID = "QAVPropsMgr.ShareProps";
// A console started by the bus whose client never came ends after this long.
constexpr auto kNoClientLimit = std::chrono::seconds(60);
constexpr const char* kClientWaitVariable = "QAV_CLIENT_WAIT_SECONDS";

std::vector<bus::ServedClass> PublicClasses() {
    return {{kHVMainServiceProgID, kHVMainServiceClsid, "HVMainService"},
            {kClsMainProgID, kClsMainClsid, "clsMain"}};
}

std::string BusName() {
    return bus::BusNameOf(kHVMainServiceProgID);
}

bool HasOption(std::string_view option) {
    std::istringstream words(forms::Command());
    std::string w;
    while (words >> w)
        if (vb::StrComp(w, option, vb::CompareMethod::Text) == 0 ||
            (w.size() > 1 && w[0] == '/' &&
             vb::StrComp(w.substr(1), option.substr(1), vb::CompareMethod::Text) == 0))
            return true;
    return false;
}

std::filesystem::path Executable() {
    return forms::App().Path() / forms::App().EXEName();
}

// A second start asked for the window of this title: it comes to the front, maximised.
bool ActivateWindow(const std::string& title) {
    win32::HWND h = win32::FindWindow(std::nullopt, title);
    if (!h) return false;
    vb::Step([&] { win32::SetForegroundWindow(h); });
    vb::Step([&] { win32::ShowWindow(h, win32::SW_MAXIMIZE); });
    return true;
}

std::vector<bus::WindowInfo> VisibleWindows() {
    std::vector<bus::WindowInfo> list;
    for (win32::HWND h : win32::EnumWindows()) {
        if (!win32::IsWindowVisible(h)) continue;
        int32_t state = win32::IsIconic(h) ? 1 : win32::IsZoomed(h) ? 2 : 0;
        list.push_back({win32::GetWindowText(h), state, win32::GetForegroundWindow() == h});
    }
    return list;
}

// The events a client's sink may hear: the toolbar's and status bar's clicks, and the form proxy's.
void ExposeEvents() {
    static bool done = false;
    if (done) return;
    done = true;
    bus::ExposeEvent("Click", &controls::ActiveBar::Click);
    bus::ExposeEvent("CancelAction", &controls::ActiveBar::CancelAction);
    bus::ExposeEvent("PanelClick", &controls::StatusBar::PanelClick);
    bus::ExposeEvent("PropertyChanged", &SubFormProxy::PropertyChanged);
    bus::ExposeEvent("ToolBarClick", &SubFormProxy::ToolBarClick);
}

int Register(bool add) {
    try {
        if (add) {
            bus::RegisterLocalServer(PublicClasses(), Executable());
            std::cout << "registered " << BusName() << ": " << bus::ServiceFile(BusName()).string() << "\n";
        } else {
            bus::UnregisterLocalServer(PublicClasses());
            std::cout << "unregistered " << BusName() << "\n";
        }
        return 0;
    } catch (const vb::Error& e) {
        std::cerr << "qav-console: " << e.Description() << "\n";
        return 1;
    }
}

}  // namespace

std::string ServerOptionsHelp() {
    return "  -RegServer         register the console's public classes for other programs of the session (the\n"
           "                     registry store and the bus's activation file), then end\n"
           "  -UnregServer       remove that registration, then end\n";
}

bool Embedding() {
    return vb::InStr(forms::Command(), "-Embedding", vb::CompareMethod::Text) > 0;
}

std::optional<int> StartServer() {
    if (HasOption("-RegServer")) return Register(true);
    if (HasOption("-UnregServer")) return Register(false);
    if (forms::App().PrevInstance()) {
        // The running console brings its window to the front; this one ends either way.
        vb::Step([] { bus::Connection::Process().ActivateRemote(BusName(), modFunction::kMainWindowTitle); });
        bus::Connection::Close();
        return 1;
    }
    try {
        auto& bus = bus::Connection::Process();
        if (!bus.RequestName(BusName()))
            throw vb::Error(bus::kErrServerUnavailable, "bus", "another console serves this session");
        for (const auto& c : PublicClasses())
            bus.ServeClass(c.progId, [progId = c.progId] { return com::CreateObject(progId); });
        bus.ServeClass(kSharePropsProgID, [] { return com::CreateObject(kSharePropsProgID); });
        bus.SetApplication(ActivateWindow, VisibleWindows);
        ExposeEvents();
        RegisterBusInterfaces();
        bus::InstallCreateFallback();
    } catch (const vb::Error& e) {
        if (Embedding()) {
            std::cerr << "qav-console: " << e.Description() << "\n";
            return 1;
        }
        bus::Connection::Close();
    }
    return std::nullopt;
}

std::chrono::milliseconds ClientWait() {
    if (const char* v = std::getenv(kClientWaitVariable); v && *v) {
        char* end = nullptr;
        double seconds = std::strtod(v, &end);
        if (end && !*end && seconds >= 0 && seconds <= 24 * 3600)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    return kNoClientLimit;
}

bool ClientsKeepServing(std::chrono::steady_clock::time_point started) {
    if (!bus::Connection::Connected()) return false;
    auto& bus = bus::Connection::Process();
    if (bus.ClientReferences() > 0) return true;
    return !bus.HadClients() && std::chrono::steady_clock::now() - started < ClientWait();
}

bool ClientCame() {
    return bus::Connection::Connected() && bus::Connection::Process().HadClients();
}

int ServeEmbedding() {
    if (!bus::Connection::Connected()) return 1;
    auto& bus = bus::Connection::Process();
    // Without a desktop view the forms runtime's DoEvents serves the bus (a view watches it itself).
    bus::InstallPump();
    auto started = std::chrono::steady_clock::now();
    bus::RunLoop([&] { return forms::App().Ended() || !ClientsKeepServing(started); });
    // Nobody sees a headless console's windows: with its last client gone they close as their user would.
    bus.SetRefusing(true);
    if (MDIMain* main = MDIMain::Current()) {
        forms::PostClose(*main);
        forms::DoEvents();
    }
    const int status = ClientCame() ? 0 : 1;
    bus::Connection::Close();
    return status;
}

}  // namespace app
