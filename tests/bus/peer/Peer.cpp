// A program on the test's bus: serves "BusTestPeer.Echo" under org.qav.BusTestPeer or the name after --name
// (started by the bus with "-Embedding"), or with --client calls another's Slow member and ends.
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "bus/Bus.h"
#include "bus/Events.h"
#include "forms/App.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"

namespace {

using Clock = std::chrono::steady_clock;

// Echo's constructor and destructor raise and lower this count; the Children property reports it.
int g_children = 0;
bool g_quit = false;
// ScheduleBox sets g_boxWanted, and the main loop then opens the box.
bool g_boxWanted = false;
// The box is open; Ping reports this flag.
bool g_boxOpen = false;
// The box closes once this is set.
bool g_pinged = false;
std::string g_log;
// This starts at the clock's epoch, so the peer refuses nothing until RefuseFor sets a later time.
Clock::time_point g_refuseUntil;

// Forms events and bus traffic keep being served for the whole time, which is how Slow stays in
// progress while other work goes on.
void PumpFor(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        forms::DoEvents();
        bus::Connection::Process().Wait(10);
    }
}

// A box that stays open, letting the program's loop run, until a client has pinged (or 5 s passed).
class PumpingInteraction final : public forms::Interaction {
public:
    // The box returns vbOK whatever it shows, after a Ping or 5 s, whichever comes first.
    int MessageBox(const std::string&, int, const std::string&) override {
        g_boxOpen = true;
        auto end = Clock::now() + std::chrono::seconds(5);
        while (!g_pinged && Clock::now() < end) {
            forms::DoEvents();
            bus::Connection::Process().Wait(10);
        }
        g_boxOpen = false;
        return forms::vbOK;
    }
    void RunModal(forms::Form&) override {}
};

class Echo final : public com::Dispatch {
public:
    // Main exposes this event by name over the bus as "Changed".
    com::Event<const std::string&, bool&> Changed;

    Echo() {
        ++g_children;
        Method("Echo", [](com::Args& a) { return a[0]; });
        Method("TypeOf", [](com::Args& a) { return vb::Variant(vb::VarType(a[0])); });
        Method("Given", [](com::Args& a) { return vb::Variant(static_cast<int32_t>(a.size())); });
        // Swaps its two by-reference arguments and adds one to the third, keeping its subtype.
        Method("Swap", [](com::Args& a) {
            std::swap(a.ref(0), a.ref(1));
            if (a.size() > 2)
                a.ref(2) = a[2].is(vb::Variant::Kind::Integer) ? vb::Integer(vb::CInt(a[2]) + 1)
                                                               : vb::Variant(vb::CLng(a[2]) + 1);
            return vb::Variant();
        });
        Method("Fail", [](com::Args& a) -> vb::Variant {
            throw vb::Error(vb::CLng(a[0]), vb::CStr(a[1]), vb::CStr(a[2]));
        });
        Property(
            "Kept", [this](com::Args&) { return vb::Variant(kept_.ptr()); }, {},
            [this](com::Args&, const vb::Variant& v) { kept_ = com::Object(v); });
        Method("CallKept", [this](com::Args& a) { return kept_.call(vb::CStr(a[0]), a[1]); });
        Method("Drop", [this](com::Args&) {
            kept_.reset();
            return vb::Variant();
        });
        Method("MakeChild", [this](com::Args&) {
            // The child is kept in last_, so it lives on even after the caller releases it, until
            // ForgetChild.
            last_ = com::New<Echo>();
            return vb::Variant(last_.ptr());
        });
        // A new object of the kept object's process, passed on to the caller; this one lets go of it at once.
        Method("Relay", [this](com::Args&) {
            // The child comes from the process that owns kept_. After ForgetChild, the reference
            // returned here is its only one.
            com::Object child(kept_.call("MakeChild"));
            kept_.call("ForgetChild");
            return vb::Variant(child.ptr());
        });
        Method("ForgetChild", [this](com::Args&) {
            last_.reset();
            return vb::Variant();
        });
        Property("Children", [](com::Args&) { return vb::Variant(g_children); });
        Method("Same", [](com::Args& a) {
            return vb::Variant(vb::IsObject(a[0]) && vb::IsObject(a[1]) &&
                               a[0].asObject() == a[1].asObject());
        });
        Method("Twice", [](com::Args& a) { return vb::Variant(vb::CLng(a[0]) * 2); });
        // Slow logs the tag with '+' on entry and '-' on exit, so the log shows whether calls
        // overlapped.
        Method("Slow", [](com::Args& a) {
            std::string tag = vb::CStr(a[1]);
            g_log += tag + "+";
            PumpFor(vb::CLng(a[0]));
            g_log += tag + "-";
            return vb::Variant();
        });
        Property("Log", [](com::Args&) { return vb::Variant(g_log); });
        Method("ScheduleBox", [](com::Args&) {
            g_boxWanted = true;
            return vb::Variant();
        });
        Method("Ping", [](com::Args&) {
            g_pinged = true;
            return vb::Variant(g_boxOpen);
        });
        // The main loop compares the clock with this deadline on each pass.
        Method("RefuseFor", [](com::Args& a) {
            g_refuseUntil = Clock::now() + std::chrono::milliseconds(vb::CLng(a[0]));
            return vb::Variant();
        });
        Method("Fire", [this](com::Args& a) {
            bool cancel = false;
            // Sinks get cancel by reference; Fire returns what they left in it.
            Changed(vb::CStr(a[0]), cancel);
            return vb::Variant(cancel);
        });
        Property("Pid", [](com::Args&) { return vb::Variant(static_cast<int32_t>(getpid())); });
        Method("Quit", [](com::Args&) {
            g_quit = true;
            return vb::Variant();
        });
    }
    ~Echo() override { --g_children; }

private:
    com::Object kept_;
    com::Object last_;
};

// The client always calls the default peer name. endl flushes "calling" through the pipe before
// the call, which the parent's read waits for.
int Client(const std::string& member, int ms, const std::string& tag) {
    auto obj = bus::Connection::Process().CreateRemote("org.qav.BusTestPeer", "BusTestPeer.Echo");
    std::cout << "calling" << std::endl;
    obj.call(member, ms, tag);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string first = argc > 1 ? argv[1] : "";
    try {
        // Client mode needs three values after --client: member, milliseconds and tag.
        if (first == "--client" && argc > 4) return Client(argv[2], std::stoi(argv[3]), argv[4]);
        // "--name NAME": a second peer on the same bus serves the same class under another name.
        std::string name = "org.qav.BusTestPeer";
        for (int i = 1; i + 1 < argc; ++i)
            if (std::string(argv[i]) == "--name") name = argv[i + 1];
        auto& bus = bus::Connection::Process();
        // The peer exits with 1 when it cannot own its name.
        if (!bus.RequestName(name)) return 1;
        bus.ServeClass("BusTestPeer.Echo", [] { return com::Object(com::New<Echo>()); });
        bus::ExposeEvent("Changed", &Echo::Changed);
        bus::InstallPump();
        forms::TheRuntime().SetInteraction(std::make_unique<PumpingInteraction>());
        auto started = Clock::now();
        // The predicate runs on every pass: it updates refusal, shows a wanted box outside any
        // call, and ends the loop after Quit or after 60 s.
        bus::RunLoop([&] {
            bus.SetRefusing(Clock::now() < g_refuseUntil);
            if (g_boxWanted) {
                g_boxWanted = false;
                forms::MsgBox("box", forms::vbOKOnly);
            }
            return g_quit || Clock::now() - started > std::chrono::seconds(60);
        });
        // The process connection is closed before exit.
        bus::Connection::Close();
    } catch (const vb::Error& e) {
        std::cerr << "peer: " << e.Description() << "\n";
        return 1;
    }
    return 0;
}
