// Objects across processes on the D-Bus session bus: a program serves its classes under one well-known name,
// other programs create them, call their members by name and pass objects both ways.
//
// Names and paths: a server owns "org.qav.<library>" (the part of its ProgIDs before the dot). Each class it
// serves is a class object at "/class/<ProgID, dots as underscores>"; every object handed to a peer
// (instances, objects in arguments and results, sinks) lives at "/obj/<n>"; "/app" is the program itself. One
// interface, "org.qav.Object":
//   CreateInstance() -> (yv)                    on a class object: a new instance
//   Invoke(y kind, s member, i dispId, a(yv) args, ai byRef) -> ((yv) result, a(yv) byRefValues)
//                                               kind 0 get/call, 1 put, 2 put by reference, 3 call by id
//   AddRef(), Release()                         one reference of the caller more or less (no reply needed)
//   AddRef(s peer)                              one reference of that peer more: a process passing another
//                                               process's object on asks its owner so before the message goes
//   Advise(s event, (yv) sink) -> u, Unadvise(u)  a sink in the caller's process hears an event
//   Activate(s title) -> b, Windows() -> a(sib)  on /app: bring a top-level window to the front; list them
// A value travels as (subtype tag, value): the tag is vb::Variant::Kind's number (0 Empty, 1 Null, 2 Missing,
// 3 Boolean b, 4 Integer n, 5 Long i, 6 Double d, 7 Date d, 8 String s (ay when not UTF-8), 9 Object
// (s owner, o path, as interfaces; owner "" is Nothing), 10 Array (i lbound, a(yv) items)).
// An error travels as "org.qav.Error.E<number as 8 hex digits>" with the text "source|description".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/Event.h"
#include "com/Object.h"
#include "com/Registry.h"

namespace bus {

inline constexpr const char* kInterface = "org.qav.Object";
inline constexpr const char* kAppPath = "/app";
// The numbers of the errors the transport itself raises.
inline constexpr int32_t kErrServerUnavailable =
    static_cast<int32_t>(0x800706BAu);                                          // peer gone or unreachable
inline constexpr int32_t kErrCallRejected = static_cast<int32_t>(0x80010001u);  // the server refused
inline constexpr int32_t kErrCallCanceled = static_cast<int32_t>(0x80010002u);  // the caller gave up
inline constexpr int32_t kErrBadMessage = static_cast<int32_t>(0x80070057u);    // malformed arguments
inline constexpr int32_t kErrUnexpected = static_cast<int32_t>(0x8000FFFFu);    // a failure of no error

// The bus name a ProgID's library is served under: "QAVMIRDRptMain.clsMain" -> "org.qav.QAVMIRDRptMain".
std::string BusNameOf(std::string_view progId);
// The class object's path of a ProgID.
std::string ClassPathOf(std::string_view progId);

// A file descriptor the connection wants watched, for a loop that is not the bus's own (the desktop view).
struct Watch {
    int fd = -1;
    bool readable = false;  // wants to hear when it can read
    bool writable = false;  // wants to hear when it can write
};

// A top-level window as /app reports it.
struct WindowInfo {
    std::string title;
    int32_t windowState = 0;  // 0 normal, 1 minimised, 2 maximised
    bool foreground = false;
};

class Connection {
public:
    // The process's connection: the bus that started this program (DBUS_STARTER_ADDRESS), else the session
    // bus. Error kErrServerUnavailable when there is none.
    static Connection& Process();
    // Whether Process() is connected, without connecting.
    static bool Connected();
    // Closes the process's connection: proxies of other processes fail from now on, objects handed out are
    // let go.
    static void Close();

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& UniqueName() const;

    // --- serving
    // Owns a well-known name; False when another connection owns it.
    bool RequestName(const std::string& name);
    // Serves a class: other processes create it by ProgID on this connection's names.
    void ServeClass(std::string_view progId, com::Factory factory);
    // What /app does for Activate (True when a window of that title was found) and Windows.
    void SetApplication(std::function<bool(const std::string& title)> activate,
                        std::function<std::vector<WindowInfo>()> windows);
    // While set, calls of clients are refused (the caller sees the server-busy road).
    void SetRefusing(bool refusing) { refusing_ = refusing; }
    // References peers hold on objects of this process (class objects and /app not counted).
    size_t ClientReferences() const;
    // Whether any client has held a reference since the connection opened.
    bool HadClients() const { return hadClients_; }

    // --- calling
    // A new instance of a class another program serves (started by the bus when autoStart and not running).
    com::Object CreateRemote(const std::string& busName, std::string_view progId, bool autoStart = true);
    // Asks a running program (never starting one) to bring its window of that title to the front.
    // nullopt when no program owns the name.
    std::optional<bool> ActivateRemote(const std::string& busName, const std::string& title);
    std::vector<WindowInfo> RemoteWindows(const std::string& busName);

    // --- the loop
    // Reads and writes what the sockets allow, then runs the incoming calls that may run now. Never blocks
    // beyond that. Called by the forms runtime's pump and by the bus's own loops.
    void Pump();
    // Blocks until a watched descriptor is ready or timeoutMs passed (-1: no limit), then pumps.
    void Wait(int timeoutMs);
    // For an outside loop: what to watch, what to do when one became ready, whether work is waiting (call
    // Pump soon), and the longest it may sleep before Pump (-1: until a descriptor is ready).
    std::vector<Watch> Watches() const;
    void Handle(int fd, bool readable, bool writable);
    bool HasWork() const;
    int NextTimeoutMs() const;
    // Raised when Watches() changed (a descriptor added, removed, or wanting other readiness).
    com::Event<> WatchesChanged;
    // Raised when work arrived that the next Pump should do (a loop that sleeps is woken by it).
    com::Event<> WorkArrived;

    // --- events
    // Connects a sink object (any process) to the named event of a remote object; the sink's member of the
    // event's name is called with the event's arguments. Returns a cookie for Unadvise.
    uint32_t Advise(const com::Object& source, std::string_view event, const com::Object& sink);
    void Unadvise(const com::Object& source, uint32_t cookie);

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    Connection();
    std::unique_ptr<Impl> impl_;
    bool refusing_ = false;
    bool hadClients_ = false;
    friend struct Impl;
};

// Lets the forms runtime's DoEvents serve the bus (headless; a desktop view watches the bus itself and leaves
// its own native pump in place).
void InstallPump();
// The headless loop: DoEvents, then sleep on the bus's descriptors until the next timer of the forms runtime
// falls due or the bus has work; returns when done() says so (asked after every round).
void RunLoop(const std::function<bool()>& done);

// Whether an object is a proxy of another process's object.
bool IsRemote(const com::Object& obj);

// --- typed interfaces the transport does not know by itself
// An object of this process that stands for another process's object (a typed proxy made by a ProxyMaker):
// it travels on as that object.
class Forwarding {
public:
    virtual ~Forwarding() = default;
    virtual com::Object Remote() const = 0;
};
using InterfaceTest = std::function<bool(const com::Dispatch&)>;
using ProxyMaker = std::function<std::shared_ptr<com::Dispatch>(const com::Object& remote)>;
// Objects that pass `test` travel with the interface `name`; an arriving object that has it becomes
// make(proxy) here (make may be empty in a process that only sends such objects).
void RegisterInterface(std::string name, InterfaceTest test, ProxyMaker make);

// --- events that sinks in other processes may hear
// How a sink hears an event: fire(args) calls the sink; arguments passed by reference write back.
using EventFire = std::function<void(com::Args&)>;
using EventConnector = std::function<std::optional<com::Connection>(com::Dispatch&, EventFire)>;
// Registers an event by name for objects that the connector recognises (it gives nullopt for others).
void RegisterEvent(std::string name, EventConnector connector);

}  // namespace bus
