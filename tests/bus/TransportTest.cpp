// Objects across processes: a peer program started by the test's own bus through its activation file.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <memory>

#include "PrivateBus.h"
#include "bus/Bus.h"
#include "com/BizInterfaces.h"
#include "forms/App.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "support/ErrorOf.h"

namespace {

using bustest::PumpUntil;

// This is the name the activation file maps to the peer program.
constexpr const char* kPeerName = "org.qav.BusTestPeer";

// Members are destroyed in reverse order, so peer_ is released before bus_ shuts the daemon down.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The activation file is written before CreateRemote, so asking for kPeerName makes the
        // daemon start the peer with "-Embedding".
        bus_.AddService(kPeerName, std::string(QAV_BUS_PEER) + " -Embedding");
        forms::ResetRuntime();
        peer_ = bus::Connection::Process().CreateRemote(kPeerName, "BusTestPeer.Echo");
    }
    void TearDown() override {
        peer_.reset();
        // Any failure the forms script recorded during the test fails the test here.
        EXPECT_TRUE(forms::Script().Failures().empty());
    }

    // This is the peer's own getpid, read over the bus.
    pid_t PeerPid() const { return vb::CLng(peer_.get("Pid")); }

    bustest::PrivateBus bus_;
    com::Object peer_;
};

// A local object with a member table, and a flag that says when it went.
class Local final : public com::Dispatch {
public:
    // Back returns Empty when no function was given. Changed matches the peer's event of a string
    // and a by-reference flag: it records the text and sets the flag to true, which the peer
    // returns from Fire.
    explicit Local(std::function<vb::Variant(com::Args&)> back = {}) {
        Method("Back", [back](com::Args& a) { return back ? back(a) : vb::Variant(); });
        Method("Changed", [this](com::Args& a) {
            heard += vb::CStr(a[0]);
            a.ref(1) = true;
            return vb::Variant();
        });
    }
    std::string heard;
};

// Each value must come back with its kind, and the peer must see the same VarType. So Empty, Null,
// Missing, Integer against Long, Nothing, and a nested array based at 1 must all stay distinct.
// The four-byte string with a NUL must keep all four bytes.
TEST_F(TransportTest, EverySubtypeComesBackAsItWent) {
    const std::vector<vb::Variant> values = {
        vb::Variant(),
        vb::Null,
        vb::Missing,
        vb::Variant(true),
        vb::Integer(-2167),
        vb::Long(70000),
        vb::Variant(1.25),
        vb::Variant(vb::DateSerial(2026, 12, 17)),
        vb::Variant("账套 001"),
        vb::Variant(std::string("\xB7\xD1\x00z", 4)),  // code-page bytes and a NUL: not UTF-8 text
        vb::Variant(nullptr),
        vb::MakeArray({vb::Integer(1), vb::Variant("a"), vb::MakeArray({vb::Null, vb::Variant(2.5)})}, 1),
    };
    for (const auto& v : values) {
        SCOPED_TRACE(testing::PrintToString(v));
        vb::Variant back = peer_.call("Echo", v);
        EXPECT_EQ(back.kind(), v.kind());
        EXPECT_EQ(back, v);
        // Comparing VarType on the peer's side shows the subtype arrived there correctly, not only
        // on the way back.
        EXPECT_EQ(vb::CLng(peer_.call("TypeOf", v)), vb::VarType(v));
    }
    // A Missing argument still counts as a place; one left off does not.
    EXPECT_EQ(vb::CLng(peer_.call("Given", vb::Missing)), 1);
}

// Swap exchanges a and b and raises n from Integer 41 to Integer 42, keeping the Integer subtype.
// In the second call, a receives copy's value "unchanged", while copy, passed by value, stays as
// it was here.
TEST_F(TransportTest, ByReferenceArgumentsAreWrittenBack) {
    vb::Variant a = "left", b = vb::Integer(7), n = vb::Integer(41);
    vb::Variant copy = "unchanged";
    peer_.call("Swap", com::ByRef(a), com::ByRef(b), com::ByRef(n));
    EXPECT_EQ(a, vb::Integer(7));
    EXPECT_EQ(b, vb::Variant("left"));
    EXPECT_EQ(n, vb::Integer(42));
    peer_.call("Swap", com::ByRef(a), copy, vb::Long(1));  // a by-value argument stays the caller's
    EXPECT_EQ(copy, vb::Variant("unchanged"));
    EXPECT_EQ(a, vb::Variant("unchanged"));
}

// The third case puts '|' and a backslash into source and description, and they must come back
// unchanged.
TEST_F(TransportTest, ErrorsKeepNumberSourceAndDescription) {
    struct Case {
        int32_t number;
        std::string source, description;
    };
    for (const Case& c :
         {Case{static_cast<int32_t>(0x80040263u), "HVMain.HVMainService", "无法进入账套不同的系统中!"},
          Case{13, "", "Type mismatch"}, Case{5, "src|with \\bar", "text | with bar"}}) {
        vb::Error e = qavtest::ErrorOf([&] { peer_.call("Fail", c.number, c.source, c.description); });
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_EQ(e.Source(), c.source);
        EXPECT_EQ(e.Description(), c.description);
    }
    // An unknown member must raise the standard NoSuchMember number, not a transport error.
    EXPECT_EQ(qavtest::ErrorOf([&] { peer_.call("NoSuchMember"); }).Number(), vb::ErrNum::NoSuchMember);
}

// A remote object sent back to the peer must compare equal there to the object it already holds,
// while a second MakeChild is a different object. A local object stored on the peer and read back
// must be the local object itself, not a proxy.
TEST_F(TransportTest, ObjectsTravelBothWaysAndKeepTheirIdentity) {
    com::Object child(peer_.call("MakeChild"));
    ASSERT_TRUE(bus::IsRemote(child));
    EXPECT_EQ(child.call("Twice", 21), vb::Variant(42));
    // The same remote object arrives as the same proxy; an object sent home arrives as itself.
    peer_.putRef("Kept", child);
    EXPECT_EQ(com::Object(peer_.get("Kept")), child);
    EXPECT_TRUE(vb::CBool(peer_.call("Same", child, peer_.get("Kept"))));
    EXPECT_FALSE(vb::CBool(peer_.call("Same", child, peer_.call("MakeChild"))));

    auto local = com::New<Local>([](com::Args& a) { return vb::Variant(vb::CStr(a[0]) + "!"); });
    peer_.putRef("Kept", com::Object(local));
    EXPECT_EQ(com::Object(peer_.get("Kept")), com::Object(local));
    // The peer calls back into this process: "hi" becomes "hi!".
    EXPECT_EQ(peer_.call("CallKept", "Back", "hi"), vb::Variant("hi!"));
    // Here the count is 1, while the peer holds local in Kept; in the next test it drops to 0 once
    // that peer dies.
    EXPECT_EQ(bus::Connection::Process().ClientReferences(), 1u);
}

// Children counts the live Echo objects in the peer. After ForgetChild, the only reference left is
// child here, so the count stays before+1 until child is reset.
TEST_F(TransportTest, ObjectsGoWhenThePeerReleasesThemOrLeavesTheBus) {
    // Released by the client: the peer's object ends.
    int before = vb::CLng(peer_.get("Children"));
    com::Object child(peer_.call("MakeChild"));
    peer_.call("ForgetChild");
    EXPECT_EQ(vb::CLng(peer_.get("Children")), before + 1);
    child.reset();
    // The check is made right after reset, so the release must reach the peer before the following
    // Children call is served.
    EXPECT_EQ(vb::CLng(peer_.get("Children")), before);

    // Released by the peer.
    auto local = com::New<Local>();
    std::weak_ptr<Local> watch = local;
    peer_.putRef("Kept", com::Object(local));
    local.reset();
    // Only the peer's reference keeps local alive at this point.
    ASSERT_FALSE(watch.expired());
    peer_.call("Drop");
    // The peer's release arrives asynchronously, so the bus is pumped until the weak pointer
    // expires.
    EXPECT_TRUE(PumpUntil([&] { return watch.expired(); }));

    // The peer killed outright: everything it held here is let go.
    local = com::New<Local>();
    watch = local;
    peer_.putRef("Kept", com::Object(local));
    local.reset();
    pid_t pid = PeerPid();
    // A killed peer sends no releases, so the connection must notice that it left and drop what it
    // held. Later calls then fail with the server-unavailable number.
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    EXPECT_TRUE(PumpUntil([&] { return watch.expired(); }));
    EXPECT_EQ(bus::Connection::Process().ClientReferences(), 0u);
    EXPECT_EQ(qavtest::ErrorOf([&] { peer_.call("Twice", 1); }).Number(), bus::kErrServerUnavailable);
}

// This process, the fixture's peer and a second peer: objects of the second passed on through the first.
TEST_F(TransportTest, AnObjectPassedOnByAThirdProcessOutlivesItsReference) {
    constexpr const char* kOther = "org.qav.BusTestPeerC";
    // The same peer program, serving the same class under a second name.
    bus_.AddService(kOther, std::string(QAV_BUS_PEER) + " -Embedding --name " + kOther);
    com::Object other = bus::Connection::Process().CreateRemote(kOther, "BusTestPeer.Echo");
    ASSERT_NE(vb::CLng(other.get("Pid")), PeerPid());
    const int before = vb::CLng(other.get("Children"));

    // Handed to the peer, which then holds the only reference.
    peer_.putRef("Kept", other);
    // Now the fixture's peer holds the only reference to the second peer's object; CallKept
    // turning 4 into 8 shows that it lives on.
    other.reset();
    EXPECT_EQ(peer_.call("CallKept", "Twice", 4), vb::Variant(8));

    // The peer passes a new object of the second peer back and drops its own reference straight away.
    for (int round = 0; round < 20; ++round) {
        com::Object child(peer_.call("Relay"));
        ASSERT_TRUE(bus::IsRemote(child));
        ASSERT_EQ(child.call("Twice", round), vb::Variant(2 * round)) << "round " << round;
    }
    other = com::Object(peer_.get("Kept"));
    // The children are released asynchronously, so the count in the second peer is polled until it
    // is back to before.
    EXPECT_TRUE(PumpUntil([&] { return vb::CLng(other.get("Children")) == before; }));
}

// While CallKept waits, the peer calls Back here, and Back calls the peer's Twice; the peer must
// serve that nested call, so 21 becomes 42.
TEST_F(TransportTest, ACallbackMayCallTheWaitingServerAgain) {
    auto cb = com::New<Local>([this](com::Args& a) { return peer_.call("Twice", a[0]); });
    peer_.putRef("Kept", com::Object(cb));
    EXPECT_EQ(peer_.call("CallKept", "Back", 21), vb::Variant(42));
}

// A second client process calls Slow for 600 ms with tag A. Its "calling" line comes before the
// call is sent, so the 200 ms sleep gives A time to start. B's log entries after A- show that B's
// call waited, although the peer pumps during Slow.
TEST_F(TransportTest, ASecondClientWaitsForTheRunningCall) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string exe = QAV_BUS_PEER;
    const char* argv[] = {exe.c_str(), "--client", "Slow", "600", "A", nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char buf[16];
    ASSERT_GT(read(fds[0], buf, sizeof buf), 0);  // "calling"
    close(fds[0]);
    usleep(200 * 1000);
    peer_.call("Slow", 0, "B");
    EXPECT_EQ(vb::CStr(peer_.get("Log")), "A+A-B+B-");
    // The client is a child of this process, so Alive reaps it once it has exited.
    EXPECT_TRUE(PumpUntil([&] { return !bustest::Alive(pid); }));
}

// Ping sees g_boxOpen set only if it is served while the peer's box is up. If calls were held
// until the box closed, the box would time out after 5 s and Ping would return false.
TEST_F(TransportTest, CallsAreServedWhileTheServerShowsABox) {
    peer_.call("ScheduleBox");
    EXPECT_EQ(peer_.call("Ping"), vb::Variant(true));
}

// The sink sets the by-reference flag, so Fire returns true. After Unadvise no sink runs, the flag
// stays false and heard stays "first". Advising an event the peer does not expose raises
// NoSuchMember.
TEST_F(TransportTest, AnEventReachesASinkInThisProcess) {
    auto sink = com::New<Local>();
    auto& bus = bus::Connection::Process();
    uint32_t cookie = bus.Advise(peer_, "Changed", com::Object(sink));
    EXPECT_EQ(peer_.call("Fire", "first"), vb::Variant(true));  // the sink set the by-reference Cancel
    bus.Unadvise(peer_, cookie);
    EXPECT_EQ(peer_.call("Fire", "second"), vb::Variant(false));
    EXPECT_EQ(sink->heard, "first");
    EXPECT_EQ(qavtest::ErrorOf([&] { bus.Advise(peer_, "NoSuchEvent", com::Object(sink)); }).Number(),
              vb::ErrNum::NoSuchMember);
}

// With a 250 ms request timeout, Slow for 300 ms brings up the request-pending box; answered
// Retry, the call waits on. The 600 ms call is answered Cancel and ends with the canceled number.
TEST_F(TransportTest, BusyTextsAndTimeOutsAreTheApplications) {
    auto& app = forms::App();
    app.OleRequestPendingMsgTitle = app.OleServerBusyMsgTitle = "翎川提示";
    app.OleRequestPendingMsgText = "组件正在调用服务器......";
    app.OleServerBusyMsgText = "程序组件正在调用服务器，请稍候......";
    app.OleRequestPendingTimeout = 250;
    app.OleServerBusyTimeout = 100;

    // A call that still waits after its time-out asks; Retry waits on, Cancel gives up.
    forms::Script().Answer(forms::vbRetry, "组件正在调用服务器......");
    peer_.call("Slow", 300, "x");
    forms::Script().Answer(forms::vbCancel, "组件正在调用服务器......");
    EXPECT_EQ(qavtest::ErrorOf([&] { peer_.call("Slow", 600, "y"); }).Number(), bus::kErrCallCanceled);

    // A server that refuses calls: tried again until the busy time-out, then the server-busy text.
    app.OleRequestPendingTimeout = 5000;
    ASSERT_TRUE(PumpUntil([&] { return vb::CStr(peer_.get("Log")).ends_with("y-"); }));
    peer_.call("RefuseFor", 600);
    forms::Script().Answer(forms::vbCancel, "程序组件正在调用服务器，请稍候......");
    // The busy timeout is 100 ms against a 600 ms refusal, so the server-busy box comes first;
    // answered Cancel, the call is rejected.
    EXPECT_EQ(qavtest::ErrorOf([&] { peer_.call("Twice", 1); }).Number(), bus::kErrCallRejected);
    app.OleServerBusyTimeout = 5000;
    EXPECT_EQ(peer_.call("Twice", 2), vb::Variant(4));  // served once the refusal ended
    // Three boxes appeared: Retry, then Cancel on the pending text, then Cancel on the busy text.
    ASSERT_EQ(forms::Script().Boxes().size(), 3u);
    EXPECT_EQ(forms::Script().Boxes()[2].title, "翎川提示");
}

// What a peer gets when it sends what the transport does not speak.
TEST_F(TransportTest, MalformedCallsGetAnErrorAndTheServerGoesOn) {
    com::Object child(peer_.call("MakeChild"));
    DBusError err;
    dbus_error_init(&err);
    // A raw libdbus connection sends messages that the transport's own proxies never would.
    DBusConnection* raw = dbus_connection_open_private(bus_.Address().c_str(), &err);
    ASSERT_TRUE(raw && dbus_bus_register(raw, &err));
    const char* peerName = kPeerName;
    // The lambda returns true when the reply is an error or when no reply came in 5 s.
    auto call = [&](const char* path, const char* member, auto&& fill) {
        DBusMessage* m = dbus_message_new_method_call(peerName, path, bus::kInterface, member);
        fill(m);
        DBusMessage* r = dbus_connection_send_with_reply_and_block(raw, m, 5000, &err);
        dbus_message_unref(m);
        bool isError = !r;
        if (r) dbus_message_unref(r);
        // The error is freed after every call so it can be reused for the next one.
        dbus_error_free(&err);
        return isError;
    };
    const char* text = "oops";
    int32_t n = 3;
    EXPECT_TRUE(call("/obj/1", "Invoke", [&](DBusMessage* m) {
        dbus_message_append_args(m, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    }));
    EXPECT_TRUE(call("/obj/1", "Invoke", [&](DBusMessage* m) {
        dbus_message_append_args(m, DBUS_TYPE_INT32, &n, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    }));
    // Release of an unknown object is answered without an error.
    EXPECT_TRUE(call("/obj/999", "Release", [](DBusMessage*) {}) == false);  // an unknown object: nothing
    EXPECT_TRUE(call("/obj/1", "Unknown", [](DBusMessage*) {}));
    EXPECT_TRUE(call("/class/Nothing_Here", "CreateInstance", [](DBusMessage*) {}));
    dbus_connection_close(raw);
    dbus_connection_unref(raw);
    // The child made before the raw messages still answers, so the peer kept serving.
    EXPECT_EQ(child.call("Twice", 5), vb::Variant(10));
}

}  // namespace
