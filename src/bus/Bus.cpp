// The process's connection to the session bus: serving objects, calling other processes' objects, and the
// loop that keeps both going on the one user-interface thread.
#include "bus/Bus.h"

#include <dbus/dbus.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "bus/Remote.h"
#include "bus/Transport.h"
#include "com/BizInterfaces.h"
#include "forms/App.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"

namespace bus {
namespace {

using Clock = std::chrono::steady_clock;

// Error names are this prefix plus the number as eight hex digits (Hex8), e.g. 429 gives
// "org.qav.Error.E000001AD"; ErrorOfReply reads the number back from the same position.
constexpr const char* kErrorPrefix = "org.qav.Error.E";
// Sent instead of running a client's call while refusing_ is set; CallAndWait retries on this name
// instead of raising it.
constexpr const char* kBusyError = "org.qav.Error.Busy";
// An array inside an array ... deeper than this is refused before it reaches the bus, whose own limit
// would end the connection.
constexpr int kMaxDepth = 8;
// Pause between retries of a refused call; the loop keeps serving during it.
constexpr int kBusyRetryMs = 100;

// The tag byte that leads every value. WriteValue writes the Variant's kind cast to a byte and
// ReadValue decodes it with these tags, so the two orders must stay aligned.
enum Tag : uint8_t {
    tEmpty,
    tNull,
    tMissing,
    tBoolean,
    tInteger,
    tLong,
    tDouble,
    tDate,
    tString,
    tObject,
    tArray
};

// A plain pointer, so that proxies let go during the program's own end find it null rather than destroyed.
Connection* g_connection = nullptr;
// Each new Connection takes the next number; proxies carry the number of the connection that made
// them, so after Close and a new Process() an old proxy is recognised and refused.
uint64_t g_generation = 0;

// Closes the connection at the program's end, before the runtime it serves goes.
struct Closer {
    // Lives as a function-local static in Process(), so its destructor runs at exit and closes
    // whatever connection is open then.
    ~Closer() { Connection::Close(); }
};

// test says whether a local object implements the named interface, so the name is advertised with
// it; make wraps a received proxy in the typed form.
struct TypedInterface {
    std::string name;
    InterfaceTest test;
    ProxyMaker make;
};

std::vector<TypedInterface>& InterfaceTable() {
    // Built on first use, so registrations made from other files' static initialisers find it
    // ready.
    static std::vector<TypedInterface> table;
    return table;
}

std::vector<std::pair<std::string, EventConnector>>& EventTable() {
    static std::vector<std::pair<std::string, EventConnector>> table;
    return table;
}

// Callers such as ActivateRemote and advise sinks treat this number as "the other process is
// gone".
vb::Error Unavailable(std::string text) {
    return vb::Error(kErrServerUnavailable, "bus", std::move(text));
}

vb::Error BadMessage(std::string text = "malformed arguments") {
    return vb::Error(kErrBadMessage, "bus", std::move(text));
}

// Text the bus carries as a string: UTF-8 without NUL (libdbus aborts on anything else).
bool IsBusText(std::string_view s) {
    // The copy gives libdbus a NUL-terminated string; an embedded NUL would cut that string short,
    // hence the separate check.
    return s.find('\0') == std::string_view::npos && dbus_validate_utf8(std::string(s).c_str(), nullptr);
}

// Names and messages that are not such text keep their ASCII; other bytes become "?".
std::string CleanText(std::string_view s) {
    if (IsBusText(s)) return std::string(s);
    std::string out;
    // Each byte of 0x80 or more, and each NUL, becomes "?", e.g. "a", 0xC3, "b" gives "a?b", which
    // the bus accepts.
    for (unsigned char c : s) out += c < 0x80 && c != 0 ? static_cast<char>(c) : '?';
    return out;
}

// Owns one reference to a libdbus message; moving leaves the source empty, and move-assignment
// swaps so the old message is unreferenced when the source dies.
struct Message {
    DBusMessage* m = nullptr;
    Message() = default;
    explicit Message(DBusMessage* msg) : m(msg) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    Message(Message&& o) noexcept : m(std::exchange(o.m, nullptr)) {}
    Message& operator=(Message&& o) noexcept {
        std::swap(m, o.m);
        return *this;
    }
    ~Message() {
        if (m) dbus_message_unref(m);
    }
};

void Append(DBusMessageIter* it, int type, const void* value) {
    // libdbus fails an append only when it runs out of memory.
    if (!dbus_message_iter_append_basic(it, type, value)) throw vb::Error(vb::ErrNum::OutOfMemory);
}

void AppendString(DBusMessageIter* it, const std::string& s) {
    // libdbus takes the address of the char pointer for string types, so the pointer needs a
    // variable of its own.
    const char* p = s.c_str();
    Append(it, DBUS_TYPE_STRING, &p);
}

std::string ReadString(DBusMessageIter* it) {
    // Object paths are read here too, since ReadObject reads its path with this; the iterator
    // moves past the value.
    if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_STRING &&
        dbus_message_iter_get_arg_type(it) != DBUS_TYPE_OBJECT_PATH)
        throw BadMessage();
    const char* p = nullptr;
    dbus_message_iter_get_basic(it, &p);
    dbus_message_iter_next(it);
    return p ? p : "";
}

template <class T>
T ReadBasic(DBusMessageIter* it, int type) {
    if (dbus_message_iter_get_arg_type(it) != type) throw BadMessage();
    T v{};
    dbus_message_iter_get_basic(it, &v);
    dbus_message_iter_next(it);
    return v;
}

std::string Hex8(int32_t n) {
    char buf[16];
    // The cast to unsigned gives two's-complement digits: -1 becomes "FFFFFFFF", 429 becomes
    // "000001AD".
    std::snprintf(buf, sizeof buf, "%08X", static_cast<uint32_t>(n));
    return buf;
}

bool IsValidObjectPath(std::string_view p) {
    // Only paths libdbus accepts are used for outgoing calls; the empty check comes first so p[0]
    // is never read out of range.
    return !p.empty() && p[0] == '/' && dbus_validate_path(std::string(p).c_str(), nullptr);
}

// An object of this process lent to other processes; it stays in exports while any peer holds a
// positive count.
struct Export {
    std::shared_ptr<com::Dispatch> obj;
    // peer -> references it holds. Below zero for a while when a peer gave back a reference that another
    // process made for it before that process's AddRef arrived (two senders, no order between them).
    std::map<std::string, int> counts;
    // Only positive counts hold the object; a negative or zero count alone does not.
    bool Held() const {
        return std::any_of(counts.begin(), counts.end(), [](const auto& c) { return c.second > 0; });
    }
};

// Another process's object written into a message for `peer`: its owner is asked to count that peer's
// reference before the message goes.
struct Handover {
    // owner and path name the object, peer the process that is to receive it.
    std::string owner, path, peer;
};

struct AdviseEntry {
    // The peer that asked for the connection, so Unadvise and PeerGone end only that peer's
    // advises.
    std::string peer;
    com::Connection connection;
};

}  // namespace

// ------------------------------------------------------------------------------------------------------------

struct Connection::Impl {
    // The Connection that owns this Impl; hadClients_, refusing_ and the loop notifications go
    // through it.
    Connection& self;
    DBusConnection* conn = nullptr;
    // This connection's unique name; an object reference with this owner is one of this process's
    // exports.
    std::string unique;
    // The value of g_generation when this connection opened; proxies of other values are stale.
    uint64_t generation = 0;

    struct TimeoutEntry {
        DBusTimeout* t;
        // When the timeout was added, toggled or last fired; HandleTimeouts and TimeoutLeft count
        // its interval from here.
        Clock::time_point armed;
    };
    std::vector<DBusWatch*> watches;
    std::vector<TimeoutEntry> timeouts;
    // Set by DispatchStatus when libdbus has messages to dispatch, cleared by Dispatch.
    bool dispatchPending = false;

    std::map<std::string, Export> exports;  // path -> exported object
    // Reverse of exports, so one object always gets the same path however often it is sent.
    std::unordered_map<const com::Dispatch*, std::string> pathOf;
    // Paths run "/obj/1", "/obj/2", ... and are not reused while the connection lives.
    uint64_t nextObject = 1;
    // Keyed by ClassPathOf(ProgID), the path a CreateInstance call is addressed to.
    std::map<std::string, std::pair<std::string, com::Factory>> classes;  // path -> ProgID, factory
    // Weak, so at most one live proxy exists per (owner, path); an expired entry is made anew on
    // the next receipt.
    std::map<std::pair<std::string, std::string>, std::weak_ptr<RemoteObject>> proxies;
    // Method calls queued by Filter; RunInbox runs them in the order NextRunnable allows.
    std::deque<Message> inbox;
    // Peers that left, in order; RunInbox handles them before any queued call.
    std::vector<std::string> gonePeers;
    std::set<std::string> goneNames;  // every peer seen leaving; unique names are never given out again
    std::vector<Handover> handovers;  // of the message being written
    // One entry per CallAndWait in progress; nested waits push on top.
    std::vector<std::string> waiting;  // peers this process waits on, innermost last
    // Number of client calls running now, nested ones included.
    int clientCalls = 0;
    std::map<uint32_t, AdviseEntry> advises;
    // Cookies start at 1 and only grow.
    uint32_t nextCookie = 1;
    // Application callbacks for Activate and Windows; without them Activate answers false and
    // Windows an empty list.
    std::function<bool(const std::string&)> activate;
    std::function<std::vector<WindowInfo>()> windows;

    explicit Impl(Connection& c) : self(c) {}

    // --- values on the wire

    std::string ExportFor(const std::shared_ptr<com::Dispatch>& obj, const std::string& peer) {
        // Finds or makes the path, then counts one more reference for peer per write: the same
        // object sent twice to ":1.5" leaves counts[":1.5"] at 2, and that peer must send two
        // Releases.
        std::string path;
        if (auto it = pathOf.find(obj.get()); it != pathOf.end()) {
            path = it->second;
        } else {
            path = "/obj/" + std::to_string(nextObject++);
            pathOf[obj.get()] = path;
            exports[path].obj = obj;
        }
        ++exports[path].counts[peer];
        self.hadClients_ = true;
        return path;
    }

    // Writes (owner, path, interfaces); a null object goes as ("", "/", []), which ReadObject
    // turns back into Nothing.
    void WriteObject(DBusMessageIter* it, const vb::ObjectPtr& obj, const std::string& peer) {
        DBusMessageIter st, arr;
        std::string owner, path = "/";
        std::vector<std::string> ifaces;
        vb::ObjectPtr target = obj;
        // A Forwarding is sent as the proxy it wraps, so the receiver talks to the object's owner
        // directly.
        if (auto* f = dynamic_cast<Forwarding*>(obj.get())) target = f->Remote().ptr();
        if (target) {
            // A proxy of this connection is passed on by its owner's name and path; a proxy from
            // an older connection falls to the branch below and is exported as a local object.
            if (auto* r = dynamic_cast<RemoteObject*>(target.get()); r && r->Generation() == generation) {
                owner = r->Owner();
                path = r->Path();
                ifaces = r->Interfaces();
                // Sent back to its owner, no AddRef is needed, since the owner resolves its own
                // path without counting.
                if (owner != peer) handovers.push_back({owner, path, peer});
            } else {
                owner = unique;
                path = ExportFor(target, peer);
                ifaces = InterfacesOf(*target);
                // Each registered typed interface whose test accepts the object is advertised
                // after its own interfaces.
                for (const auto& t : InterfaceTable())
                    if (t.test && t.test(*target)) ifaces.push_back(t.name);
            }
        }
        // The struct's signature is (soas): owner, path, interface names.
        dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &st);
        AppendString(&st, owner);
        const char* p = path.c_str();
        Append(&st, DBUS_TYPE_OBJECT_PATH, &p);
        dbus_message_iter_open_container(&st, DBUS_TYPE_ARRAY, "s", &arr);
        for (const auto& i : ifaces) AppendString(&arr, i);
        dbus_message_iter_close_container(&st, &arr);
        dbus_message_iter_close_container(it, &st);
    }

    // Every value is a struct of tag byte and variant, the variant's signature chosen by kind;
    // depth counts array nesting from 0, so a value inside more than eight arrays throws.
    void WriteValue(DBusMessageIter* it, const vb::Variant& v, const std::string& peer, int depth = 0) {
        if (depth > kMaxDepth) throw BadMessage("arrays nested too deep");
        DBusMessageIter st, var;
        dbus_message_iter_open_container(it, DBUS_TYPE_STRUCT, nullptr, &st);
        uint8_t tag = static_cast<uint8_t>(v.kind());
        Append(&st, DBUS_TYPE_BYTE, &tag);
        const char* sig = "b";
        switch (v.kind()) {
            case vb::Variant::Kind::Integer:
                sig = "n";
                break;
            case vb::Variant::Kind::Long:
                sig = "i";
                break;
            case vb::Variant::Kind::Double:
            case vb::Variant::Kind::Date:
                sig = "d";
                break;
            case vb::Variant::Kind::String:
                // Text that is not valid UTF-8, or holds a NUL, goes as a byte array so it arrives
                // unchanged; ReadValue accepts both forms.
                sig = IsBusText(v.asString()) ? "s" : "ay";
                break;
            case vb::Variant::Kind::Object:
                sig = "(soas)";
                break;
            case vb::Variant::Kind::Array:
                // An array travels as its lower bound plus its items, each again a (tag, variant)
                // struct.
                sig = "(ia(yv))";
                break;
            // Empty, Null, Missing and any other kind carry a placeholder boolean; the tag alone
            // says which value it is.
            default:
                break;
        }
        dbus_message_iter_open_container(&st, DBUS_TYPE_VARIANT, sig, &var);
        switch (v.kind()) {
            case vb::Variant::Kind::Boolean: {
                dbus_bool_t b = v.asBool();
                Append(&var, DBUS_TYPE_BOOLEAN, &b);
                break;
            }
            case vb::Variant::Kind::Integer: {
                dbus_int16_t n = v.asInteger();
                Append(&var, DBUS_TYPE_INT16, &n);
                break;
            }
            case vb::Variant::Kind::Long: {
                dbus_int32_t n = v.asLong();
                Append(&var, DBUS_TYPE_INT32, &n);
                break;
            }
            case vb::Variant::Kind::Double: {
                double d = v.asDouble();
                Append(&var, DBUS_TYPE_DOUBLE, &d);
                break;
            }
            case vb::Variant::Kind::Date: {
                // A date travels as its serial number; ReadValue rebuilds it from the tag.
                double d = v.asDate().serial;
                Append(&var, DBUS_TYPE_DOUBLE, &d);
                break;
            }
            case vb::Variant::Kind::String: {
                const std::string& s = v.asString();
                if (sig[0] == 's') {
                    AppendString(&var, s);
                } else {
                    DBusMessageIter bytes;
                    dbus_message_iter_open_container(&var, DBUS_TYPE_ARRAY, "y", &bytes);
                    const char* data = s.data();
                    // The fixed-array append takes the address of the data pointer and the byte
                    // count.
                    dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data,
                                                         static_cast<int>(s.size()));
                    dbus_message_iter_close_container(&var, &bytes);
                }
                break;
            }
            case vb::Variant::Kind::Object:
                WriteObject(&var, v.asObject(), peer);
                break;
            case vb::Variant::Kind::Array: {
                const vb::Array& a = v.asArray();
                DBusMessageIter ast, items;
                dbus_message_iter_open_container(&var, DBUS_TYPE_STRUCT, nullptr, &ast);
                // The lower bound travels with the items, so an array from 1 to 3 comes back from
                // 1 to 3.
                dbus_int32_t lb = a.lbound;
                Append(&ast, DBUS_TYPE_INT32, &lb);
                dbus_message_iter_open_container(&ast, DBUS_TYPE_ARRAY, "(yv)", &items);
                for (const auto& item : a.items) WriteValue(&items, item, peer, depth + 1);
                dbus_message_iter_close_container(&ast, &items);
                dbus_message_iter_close_container(&var, &ast);
                break;
            }
            default: {
                dbus_bool_t b = FALSE;
                Append(&var, DBUS_TYPE_BOOLEAN, &b);
            }
        }
        dbus_message_iter_close_container(&st, &var);
        dbus_message_iter_close_container(it, &st);
    }

    void WriteValues(DBusMessageIter* it, const std::vector<const vb::Variant*>& values,
                     const std::string& peer) {
        DBusMessageIter arr;
        // Every value list has signature a(yv); ReadValues reads it back.
        dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "(yv)", &arr);
        for (const vb::Variant* v : values) WriteValue(&arr, *v, peer);
        dbus_message_iter_close_container(it, &arr);
    }

    // Reads an (soas) struct; an own object comes back as itself, another process's object as a
    // proxy, typed when an advertised interface has a maker.
    vb::Variant ReadObject(DBusMessageIter* it) {
        if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_STRUCT) throw BadMessage();
        DBusMessageIter st, arr;
        dbus_message_iter_recurse(it, &st);
        std::string owner = ReadString(&st);
        std::string path = ReadString(&st);
        if (dbus_message_iter_get_arg_type(&st) != DBUS_TYPE_ARRAY) throw BadMessage();
        dbus_message_iter_recurse(&st, &arr);
        std::vector<std::string> ifaces;
        while (dbus_message_iter_get_arg_type(&arr) == DBUS_TYPE_STRING) ifaces.push_back(ReadString(&arr));
        // An empty owner is Nothing, whatever the path says.
        if (owner.empty()) return vb::Variant(nullptr);
        // One of this process's objects came back: the export itself is returned and no count
        // changes; a path no longer exported throws server unavailable.
        if (owner == unique) {
            auto e = exports.find(path);
            if (e == exports.end()) throw vb::Error(kErrServerUnavailable, "bus", "the object is gone");
            return vb::Variant(e->second.obj);
        }
        // Only unique names (":...") may own objects, so a reference cannot name a well-known bus
        // name.
        if (owner[0] != ':') throw BadMessage("an object reference names no connection");
        auto key = std::make_pair(owner, path);
        // operator[] adds an empty entry when the key is new, which the else branch then fills.
        std::shared_ptr<RemoteObject> p = proxies[key].lock();
        // The sender had one more reference counted for us (its own object, or a third process's object it
        // passed on: then its owner was asked first); the proxy we already have holds one.
        if (p) {
            SendNoReply(owner, path, "Release");
        } else {
            p = MakeProxy(generation, owner, path, ifaces);
            proxies[key] = p;
        }
        // The first registered interface the object advertises and that has a maker wraps the
        // proxy; otherwise the plain proxy is returned.
        for (const auto& t : InterfaceTable())
            if (t.make && std::find(ifaces.begin(), ifaces.end(), t.name) != ifaces.end())
                return vb::Variant(t.make(com::Object(std::static_pointer_cast<com::Dispatch>(p))));
        return vb::Variant(std::static_pointer_cast<com::Dispatch>(p));
    }

    // The outer iterator moves on before the payload is decoded, so each call reads exactly one
    // value from a list.
    vb::Variant ReadValue(DBusMessageIter* it, int depth = 0) {
        if (depth > kMaxDepth) throw BadMessage("arrays nested too deep");
        if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_STRUCT) throw BadMessage();
        DBusMessageIter st, var;
        dbus_message_iter_recurse(it, &st);
        auto tag = ReadBasic<uint8_t>(&st, DBUS_TYPE_BYTE);
        if (dbus_message_iter_get_arg_type(&st) != DBUS_TYPE_VARIANT) throw BadMessage();
        dbus_message_iter_recurse(&st, &var);
        dbus_message_iter_next(it);
        switch (tag) {
            case tEmpty:
                return {};
            case tNull:
                return vb::Null;
            case tMissing:
                return vb::Missing;
            case tBoolean:
                return vb::Variant(static_cast<bool>(ReadBasic<dbus_bool_t>(&var, DBUS_TYPE_BOOLEAN)));
            case tInteger:
                return vb::Variant(static_cast<int16_t>(ReadBasic<dbus_int16_t>(&var, DBUS_TYPE_INT16)));
            case tLong:
                return vb::Variant(static_cast<int32_t>(ReadBasic<dbus_int32_t>(&var, DBUS_TYPE_INT32)));
            case tDouble:
                return vb::Variant(ReadBasic<double>(&var, DBUS_TYPE_DOUBLE));
            case tDate:
                return vb::Variant(vb::Date(ReadBasic<double>(&var, DBUS_TYPE_DOUBLE)));
            case tString: {
                // A string may arrive as raw bytes (see WriteValue) or as bus text.
                if (dbus_message_iter_get_arg_type(&var) == DBUS_TYPE_ARRAY &&
                    dbus_message_iter_get_element_type(&var) == DBUS_TYPE_BYTE) {
                    DBusMessageIter bytes;
                    dbus_message_iter_recurse(&var, &bytes);
                    const char* data = nullptr;
                    int n = 0;
                    dbus_message_iter_get_fixed_array(&bytes, &data, &n);
                    // libdbus gives a null pointer for an empty array, read here as an empty
                    // string.
                    return vb::Variant(std::string(data ? data : "", static_cast<size_t>(n)));
                }
                if (dbus_message_iter_get_arg_type(&var) != DBUS_TYPE_STRING) throw BadMessage();
                return vb::Variant(ReadString(&var));
            }
            case tObject:
                return ReadObject(&var);
            case tArray: {
                if (dbus_message_iter_get_arg_type(&var) != DBUS_TYPE_STRUCT) throw BadMessage();
                DBusMessageIter ast, items;
                dbus_message_iter_recurse(&var, &ast);
                vb::Array a;
                // Elements are read with depth + 1, so the nesting limit matches WriteValue's.
                a.lbound = ReadBasic<dbus_int32_t>(&ast, DBUS_TYPE_INT32);
                if (dbus_message_iter_get_arg_type(&ast) != DBUS_TYPE_ARRAY) throw BadMessage();
                dbus_message_iter_recurse(&ast, &items);
                while (dbus_message_iter_get_arg_type(&items) != DBUS_TYPE_INVALID)
                    a.items.push_back(ReadValue(&items, depth + 1));
                return vb::Variant(std::move(a));
            }
            default:
                throw BadMessage("unknown value tag");
        }
    }

    // Reads one a(yv) list and moves the outer iterator past it.
    std::vector<vb::Variant> ReadValues(DBusMessageIter* it) {
        if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_ARRAY) throw BadMessage();
        DBusMessageIter arr;
        dbus_message_iter_recurse(it, &arr);
        dbus_message_iter_next(it);
        std::vector<vb::Variant> values;
        while (dbus_message_iter_get_arg_type(&arr) != DBUS_TYPE_INVALID)
            values.push_back(ReadValue(&arr));
        return values;
    }

    // --- errors

    static vb::Error ErrorOfReply(DBusMessage* reply) {
        // Sorts an error reply into three families: this program's own errors, bus failures
        // meaning the peer is unreachable, and anything else.
        std::string name = dbus_message_get_error_name(reply) ? dbus_message_get_error_name(reply) : "";
        std::string text;
        DBusMessageIter it;
        if (dbus_message_iter_init(reply, &it) && dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_STRING)
            text = ReadString(&it);
        if (name.rfind(kErrorPrefix, 0) == 0) {
            // The hex after the prefix is the number: "org.qav.Error.EFFFFFFFF" gives 4294967295,
            // cast to -1.
            auto number =
                static_cast<int32_t>(std::strtoul(name.c_str() + std::strlen(kErrorPrefix), nullptr, 16));
            // The source's own bars and backslashes come escaped; the first bar that is not ends it.
            std::string source;
            // Example: text my\|src|boom gives source "my|src" and description "boom".
            size_t i = 0;
            for (; i < text.size() && text[i] != '|'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                source += text[i];
            }
            // With no unescaped bar the whole text is the description and the source stays empty.
            if (i >= text.size()) return vb::Error(number, {}, text);
            return vb::Error(number, source, text.substr(i + 1));
        }
        // These bus errors mean the peer cannot be reached or has gone, so they get the number
        // callers test for an absent server.
        if (name == DBUS_ERROR_SERVICE_UNKNOWN || name == DBUS_ERROR_NAME_HAS_NO_OWNER ||
            name == DBUS_ERROR_NO_REPLY || name == DBUS_ERROR_DISCONNECTED ||
            name == DBUS_ERROR_SPAWN_CHILD_EXITED || name == DBUS_ERROR_SPAWN_EXEC_FAILED ||
            name == DBUS_ERROR_TIMEOUT)
            return vb::Error(kErrServerUnavailable, "bus", text.empty() ? name : text);
        // Any other error keeps its name in the description, with the text after ": " when there
        // is one.
        return vb::Error(kErrUnexpected, "bus", name + (text.empty() ? "" : ": " + text));
    }

    // The inverse of ErrorOfReply: bars and backslashes in the source are escaped, and both parts
    // are cleaned because libdbus aborts on text that is not UTF-8.
    static Message ErrorReply(DBusMessage* call, const vb::Error& e) {
        std::string name = kErrorPrefix + Hex8(e.Number());
        std::string source;
        for (char c : CleanText(e.Source())) {
            if (c == '|' || c == '\\') source += '\\';
            source += c;
        }
        std::string text = source + "|" + CleanText(e.Description());
        return Message(dbus_message_new_error(call, name.c_str(), text.c_str()));
    }

    // --- sending

    void Send(DBusMessage* m) {
        // A message for a closed connection is dropped without error; the flush sends it now,
        // since the loop may next block in poll.
        if (!conn || !dbus_connection_get_is_connected(conn)) return;
        dbus_connection_send(conn, m, nullptr);
        dbus_connection_flush(conn);
    }

    void SendNoReply(const std::string& dest, const std::string& path, const char* member,
                     const std::string* forPeer = nullptr) {
        // A path libdbus would not accept is skipped rather than sent.
        if (!IsValidObjectPath(path)) return;
        Message m(dbus_message_new_method_call(dest.c_str(), path.c_str(), kInterface, member));
        if (forPeer) {
            const char* p = forPeer->c_str();
            dbus_message_append_args(m.m, DBUS_TYPE_STRING, &p, DBUS_TYPE_INVALID);
        }
        // The receiver sees the no-reply flag and Reply sends nothing back.
        dbus_message_set_no_reply(m.m, TRUE);
        Send(m.m);
    }

    // Before a message that passes other processes' objects on goes out: each owner counts the receiver's
    // reference. This process still holds its own reference, and its later Release to the owner travels
    // behind this AddRef on the same connection, so the object cannot end before the receiver has it.
    void SendHandovers() {
        // std::exchange empties the list before sending, so the next message starts with none.
        for (const auto& h : std::exchange(handovers, {})) SendNoReply(h.owner, h.path, "AddRef", &h.peer);
    }

    // Sends a call and waits for its reply, serving calls back from the peer meanwhile. The texts and
    // time-outs are the application's busy settings.
    Message CallAndWait(Message call, const std::string& peer) {
        // Each attempt sends a copy, so the original can be resent after a busy refusal; with no
        // bus time-out the wait ends only by a reply, an error reply, or the user's Cancel.
        auto& app = forms::App();
        std::optional<Clock::time_point> busySince;
        for (;;) {
            if (!conn || !dbus_connection_get_is_connected(conn))
                throw Unavailable("not connected to the bus");
            Message attempt(dbus_message_copy(call.m));
            DBusPendingCall* pending = nullptr;
            if (!dbus_connection_send_with_reply(conn, attempt.m, &pending, DBUS_TIMEOUT_INFINITE) ||
                !pending)
                throw Unavailable("not connected to the bus");
            dbus_connection_flush(conn);
            // Recorded so NextRunnable lets this peer's callbacks run while the call waits.
            waiting.push_back(peer);
            auto nextBox =
                Clock::now() + std::chrono::milliseconds(std::max(app.OleRequestPendingTimeout, 0));
            try {
                while (!dbus_pending_call_get_completed(pending)) {
                    auto left =
                        std::chrono::duration_cast<std::chrono::milliseconds>(nextBox - Clock::now()).count();
                    if (left <= 0) {
                        int answer = forms::MsgBox(app.OleRequestPendingMsgText,
                                                   forms::vbRetryCancel + forms::vbExclamation,
                                                   app.OleRequestPendingMsgTitle);
                        if (answer == forms::vbCancel) {
                            // Cancel abandons the reply and raises call canceled to the caller.
                            dbus_pending_call_cancel(pending);
                            throw vb::Error(kErrCallCanceled, "bus", app.OleRequestPendingMsgText);
                        }
                        nextBox = Clock::now() +
                                  std::chrono::milliseconds(std::max(app.OleRequestPendingTimeout, 1));
                        continue;
                    }
                    // Polls for at most a second at a time, so the time of the next box is checked
                    // again.
                    WaitOnce(static_cast<int>(std::min<long long>(left, 1000)));
                    // Repaints go on while the caller waits; input does not.
                    vb::Step([] { forms::TheRuntime().RunPendingPaints(); });
                }
            } catch (...) {
                // Any throw, from the box, the loop or a callback, pops this wait and drops the
                // pending call, so the stack of waits stays balanced.
                waiting.pop_back();
                dbus_pending_call_unref(pending);
                throw;
            }
            waiting.pop_back();
            Message reply(dbus_pending_call_steal_reply(pending));
            dbus_pending_call_unref(pending);
            if (!reply.m) throw Unavailable("no reply");
            if (dbus_message_get_type(reply.m) != DBUS_MESSAGE_TYPE_ERROR) return reply;
            // An error other than busy goes to the caller in its translated form.
            if (std::string(dbus_message_get_error_name(reply.m)) != kBusyError) throw ErrorOfReply(reply.m);
            // The server refused the call: try again until the server-busy time-out, then ask the user.
            auto now = Clock::now();
            // busySince survives the retries: refusals repeat every kBusyRetryMs until
            // OleServerBusyTimeout has passed (10000 gives about 100 tries), then the box asks,
            // and Retry restarts the clock.
            if (!busySince) busySince = now;
            if (now - *busySince >= std::chrono::milliseconds(std::max(app.OleServerBusyTimeout, 0))) {
                int answer =
                    forms::MsgBox(app.OleServerBusyMsgText, forms::vbRetryCancel + forms::vbExclamation,
                                  app.OleServerBusyMsgTitle);
                if (answer == forms::vbCancel)
                    throw vb::Error(kErrCallRejected, "bus", app.OleServerBusyMsgText);
                busySince = Clock::now();
            }
            auto until = Clock::now() + std::chrono::milliseconds(kBusyRetryMs);
            // Serves the loop during the pause; the + 1 keeps a truncated remainder such as 0.6 ms
            // from becoming a zero wait that spins.
            while (Clock::now() < until)
                WaitOnce(
                    static_cast<int>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()) +
                    1);
        }
    }

    // --- serving

    bool IsClientCall(DBusMessage* m) const {
        // These members run the program's own code; Release, AddRef, Unadvise and Windows are
        // bookkeeping that may run at any time.
        const char* member = dbus_message_get_member(m);
        std::string name = member ? member : "";
        return name == "CreateInstance" || name == "Invoke" || name == "Advise" || name == "Activate";
    }

    // The next call that may run now: bookkeeping always; a client's call when no other client's call is
    // running, or when it comes from the peer this process is waiting on (a callback).
    std::optional<size_t> NextRunnable() const {
        // Scans in arrival order: while waiting on ":1.7", an Invoke from ":1.9" is skipped but a
        // later Release from ":1.9" runs; with no wait, a client call runs only when none is
        // running.
        for (size_t i = 0; i < inbox.size(); ++i) {
            DBusMessage* m = inbox[i].m;
            if (!IsClientCall(m)) return i;
            const char* s = dbus_message_get_sender(m);
            std::string sender = s ? s : "";
            if (!waiting.empty()) {
                if (sender == waiting.back()) return i;
                continue;
            }
            if (clientCalls == 0) return i;
        }
        return std::nullopt;
    }

    void RunInbox() {
        // Gone peers come first, so calls they queued are dropped before any of them runs.
        while (!gonePeers.empty()) {
            std::string peer = gonePeers.front();
            gonePeers.erase(gonePeers.begin());
            PeerGone(peer);
        }
        while (auto i = NextRunnable()) {
            // Taken out before it runs, because Serve can re-enter the loop through CallAndWait
            // and change the inbox.
            Message m = std::move(inbox[*i]);
            inbox.erase(inbox.begin() + static_cast<std::ptrdiff_t>(*i));
            bool client = IsClientCall(m.m);
            // A refused call gets the busy error, which a caller in CallAndWait retries.
            if (client && self.refusing_) {
                Message err(dbus_message_new_error(m.m, kBusyError, "the server is busy"));
                Send(err.m);
                continue;
            }
            // The counter is lowered on both paths, so a throwing call does not block later
            // clients.
            if (client) ++clientCalls;
            try {
                Serve(m.m);
            } catch (...) {
                if (client) --clientCalls;
                throw;
            }
            if (client) --clientCalls;
        }
    }

    void Reply(DBusMessage* call, Message reply) {
        // Nothing is sent for a call that asked for no reply, nor when the reply could not be
        // made.
        if (!reply.m || dbus_message_get_no_reply(call)) return;
        Send(reply.m);
    }

    // Every failure becomes an error reply to the sender; a call without an interface is accepted
    // like one with kInterface.
    void Serve(DBusMessage* call) {
        const char* s = dbus_message_get_sender(call);
        std::string sender = s ? s : "";
        std::string member = dbus_message_get_member(call) ? dbus_message_get_member(call) : "";
        std::string path = dbus_message_get_path(call) ? dbus_message_get_path(call) : "";
        const char* iface = dbus_message_get_interface(call);
        try {
            if (iface && std::string(iface) != kInterface) {
                Reply(call, Message(dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_INTERFACE,
                                                           "unknown interface")));
                return;
            }
            if (member == "Release") {
                // The sender gives back one of its own references.
                AdjustCount(path, sender, -1);
                Reply(call, Message(dbus_message_new_method_return(call)));
            } else if (member == "AddRef") {
                // With a peer's name: the sender passes the object on to that peer and counts for it.
                std::string peer = sender;
                DBusMessageIter it;
                if (dbus_message_iter_init(call, &it)) peer = ReadString(&it);
                // The counted peer must be a unique name, as owners are in ReadObject.
                if (peer.empty() || peer[0] != ':') throw BadMessage("AddRef names no connection");
                // A peer already gone, or this process itself, is not counted, since neither would
                // ever send the Release that ends the count.
                if (!goneNames.contains(peer) && peer != unique) AdjustCount(path, peer, 1);
                Reply(call, Message(dbus_message_new_method_return(call)));
            } else if (member == "CreateInstance") {
                ServeCreate(call, path, sender);
            } else if (member == "Invoke") {
                ServeInvoke(call, path, sender);
            } else if (member == "Advise") {
                ServeAdvise(call, path, sender);
            } else if (member == "Unadvise") {
                DBusMessageIter it;
                if (!dbus_message_iter_init(call, &it)) throw BadMessage();
                auto cookie = ReadBasic<dbus_uint32_t>(&it, DBUS_TYPE_UINT32);
                // Only the peer that made an advise can end it; an unknown cookie is answered all
                // the same.
                if (auto a = advises.find(cookie); a != advises.end() && a->second.peer == sender) {
                    a->second.connection.disconnect();
                    advises.erase(a);
                }
                Reply(call, Message(dbus_message_new_method_return(call)));
            } else if (member == "Activate" && path == kAppPath) {
                DBusMessageIter it;
                if (!dbus_message_iter_init(call, &it)) throw BadMessage();
                std::string title = ReadString(&it);
                dbus_bool_t found = activate ? activate(title) : FALSE;
                Message r(dbus_message_new_method_return(call));
                dbus_message_append_args(r.m, DBUS_TYPE_BOOLEAN, &found, DBUS_TYPE_INVALID);
                Reply(call, std::move(r));
            } else if (member == "Windows" && path == kAppPath) {
                Message r(dbus_message_new_method_return(call));
                DBusMessageIter it, arr, st;
                dbus_message_iter_init_append(r.m, &it);
                dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(sib)", &arr);
                // Titles are cleaned so libdbus accepts them.
                for (const auto& w : windows ? windows() : std::vector<WindowInfo>{}) {
                    dbus_message_iter_open_container(&arr, DBUS_TYPE_STRUCT, nullptr, &st);
                    AppendString(&st, CleanText(w.title));
                    dbus_int32_t state = w.windowState;
                    Append(&st, DBUS_TYPE_INT32, &state);
                    dbus_bool_t fg = w.foreground;
                    Append(&st, DBUS_TYPE_BOOLEAN, &fg);
                    dbus_message_iter_close_container(&arr, &st);
                }
                dbus_message_iter_close_container(&it, &arr);
                Reply(call, std::move(r));
            } else {
                Reply(call,
                      Message(dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "unknown member")));
            }
        } catch (const vb::Error& e) {
            Reply(call, ErrorReply(call, e));
        } catch (const std::exception& e) {
            Reply(call, ErrorReply(call, vb::Error(kErrUnexpected, "bus", e.what())));
        } catch (...) {
            // The program ends (its own end, not an error): the caller hears of it, then the end goes on.
            Reply(call, ErrorReply(call, vb::Error(kErrServerUnavailable, "bus", "the server ended")));
            throw;
        }
    }

    // Throws server unavailable when the path is no longer exported, e.g. after its last holder
    // released it.
    std::shared_ptr<com::Dispatch> LocalObject(const std::string& path) {
        auto e = exports.find(path);
        if (e == exports.end()) throw vb::Error(kErrServerUnavailable, "bus", "the object is gone");
        return e->second.obj;
    }

    // The class's factory makes a new object, which is written into the reply counted for the
    // sender; a factory that gives back another process's object triggers an AddRef to its owner
    // first.
    void ServeCreate(DBusMessage* call, const std::string& path, const std::string& sender) {
        auto c = classes.find(path);
        if (c == classes.end()) throw vb::Error(vb::ErrNum::CantCreateObject);
        com::Factory factory = c->second.second;
        com::Object obj = factory();
        if (!obj) throw vb::Error(vb::ErrNum::CantCreateObject);
        Message r(dbus_message_new_method_return(call));
        DBusMessageIter it;
        dbus_message_iter_init_append(r.m, &it);
        // Handovers belong to the message being written, so the list starts empty.
        handovers.clear();
        WriteValue(&it, vb::Variant(obj.ptr()), sender);
        SendHandovers();
        Reply(call, std::move(r));
    }

    // The typed interfaces' operations run as the object implements them, whatever its member table says.
    static std::optional<vb::Variant> TypedCall(com::Dispatch& obj, std::string_view member, com::Args& a) {
        std::string name = com::FoldName(member);
        if (auto* caller = dynamic_cast<_DoCallFunc*>(&obj)) {
            if (name == "oncontroladded")
                return vb::Variant(caller->OnControlAdded(com::Object(a[0]), com::Object(a[1])));
            if (name == "oncontrolshown") return vb::Variant(caller->OnControlShown());
        }
        if (auto* biz = dynamic_cast<IBizConsole*>(&obj)) {
            if (name == "getsubsysid") return vb::Variant(biz->GetSubSysID());
            if (name == "getsubsysperiod") return vb::Variant(biz->GetSubSysPeriod());
            if (name == "runfunc") {
                biz->RunFunc(com::Object(a[0]), com::Object(a[1]));
                return vb::Variant();
            }
            if (name == "initsubsys") {
                biz->InitSubSys();
                return vb::Variant();
            }
        }
        return std::nullopt;
    }

    // The message holds the call kind, member, dispatch id, value list and by-reference positions;
    // for Put and PutRef the last value is the new value, not an argument.
    void ServeInvoke(DBusMessage* call, const std::string& path, const std::string& sender) {
        auto target = LocalObject(path);
        DBusMessageIter it;
        if (!dbus_message_iter_init(call, &it)) throw BadMessage();
        auto kind = static_cast<InvokeKind>(ReadBasic<uint8_t>(&it, DBUS_TYPE_BYTE));
        std::string member = ReadString(&it);
        auto dispId = ReadBasic<dbus_int32_t>(&it, DBUS_TYPE_INT32);
        std::vector<vb::Variant> values = ReadValues(&it);
        if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY ||
            dbus_message_iter_get_element_type(&it) != DBUS_TYPE_INT32)
            throw BadMessage();
        DBusMessageIter refs;
        dbus_message_iter_recurse(&it, &refs);
        std::vector<size_t> byRef;
        while (dbus_message_iter_get_arg_type(&refs) == DBUS_TYPE_INT32) {
            auto i = ReadBasic<dbus_int32_t>(&refs, DBUS_TYPE_INT32);
            // Positions are checked against every value, so a bad index throws before any argument
            // is built.
            if (i < 0 || static_cast<size_t>(i) >= values.size())
                throw BadMessage("a by-reference position is out of range");
            byRef.push_back(static_cast<size_t>(i));
        }
        bool put = kind == InvokeKind::Put || kind == InvokeKind::PutRef;
        if (put && values.empty()) throw BadMessage("a put without its value");
        // Put with values [1, "x"] calls with the one argument 1 and the value "x".
        size_t argCount = put ? values.size() - 1 : values.size();
        com::Args args;
        for (size_t i = 0; i < argCount; ++i) {
            // By-reference arguments refer to values[i], so what the callee writes there is sent
            // back below.
            if (std::find(byRef.begin(), byRef.end(), i) != byRef.end())
                args.addRef(values[i]);
            else
                args.addValue(values[i]);
        }
        vb::Variant result;
        switch (kind) {
            case InvokeKind::Get:
                if (auto typed = TypedCall(*target, member, args))
                    result = std::move(*typed);
                else
                    result = target->Get(member, args);
                break;
            case InvokeKind::Put:
                target->Put(member, args, values.back());
                break;
            case InvokeKind::PutRef:
                target->PutRef(member, args, values.back());
                break;
            case InvokeKind::CallById:
                result = target->CallById(dispId, args);
                break;
            default:
                throw BadMessage("unknown call kind");
        }
        Message r(dbus_message_new_method_return(call));
        DBusMessageIter out;
        dbus_message_iter_init_append(r.m, &out);
        handovers.clear();
        // The reply holds the result, then the by-reference values in the caller's order;
        // InvokeRemote checks their count.
        WriteValue(&out, result, sender);
        std::vector<const vb::Variant*> written;
        for (size_t i : byRef) written.push_back(&values[i]);
        WriteValues(&out, written, sender);
        SendHandovers();
        Reply(call, std::move(r));
    }

    // Looks up a connector for the event among the registered ones, in registration order and by
    // folded name; the first that gives a connection wins.
    void ServeAdvise(DBusMessage* call, const std::string& path, const std::string& sender) {
        auto target = LocalObject(path);
        DBusMessageIter it;
        if (!dbus_message_iter_init(call, &it)) throw BadMessage();
        std::string event = ReadString(&it);
        com::Object sink(ReadValue(&it));
        if (!sink) throw vb::Error(vb::ErrNum::ObjectNotSet);
        std::optional<com::Connection> connection;
        for (const auto& [name, connector] : EventTable()) {
            if (com::FoldName(name) != com::FoldName(event)) continue;
            // Each raise calls the sink's member named like the event through its proxy; the
            // lambda holds the sink, keeping the proxy alive while the advise lasts.
            connection = connector(*target, [sink, event](com::Args& args) {
                try {
                    sink->Get(event, args);
                } catch (const vb::Error& e) {
                    // A sink whose process went hears nothing more; the raiser goes on.
                    if (e.Number() != kErrServerUnavailable) throw;
                }
            });
            if (connection) break;
        }
        if (!connection) throw vb::Error(vb::ErrNum::NoSuchMember, "bus", "the object has no event " + event);
        // The cookie and sender are kept so Unadvise and PeerGone can disconnect it later.
        uint32_t cookie = nextCookie++;
        advises[cookie] = {sender, *connection};
        Message r(dbus_message_new_method_return(call));
        dbus_uint32_t c = cookie;
        dbus_message_append_args(r.m, DBUS_TYPE_UINT32, &c, DBUS_TYPE_INVALID);
        Reply(call, std::move(r));
    }

    // Unknown paths are ignored; a count that reaches zero is erased, and when no peer has a
    // positive count left the object leaves both tables and is let go.
    void AdjustCount(const std::string& path, const std::string& peer, int delta) {
        auto e = exports.find(path);
        if (e == exports.end()) return;
        int& n = e->second.counts[peer];
        n += delta;
        if (n == 0) e->second.counts.erase(peer);
        if (delta > 0) self.hadClients_ = true;
        if (!e->second.Held()) {
            // The object is moved out first, so both tables are updated before it goes.
            auto obj = std::move(e->second.obj);
            pathOf.erase(obj.get());
            exports.erase(e);
            obj.reset();  // may run the object's own end, after the tables are consistent
        }
    }

    // Clears the peer's counts on every export, ends its advises and drops its queued calls;
    // objects no one holds any more are destroyed last, with every table already updated.
    void PeerGone(const std::string& peer) {
        std::vector<std::shared_ptr<com::Dispatch>> doomed;
        for (auto e = exports.begin(); e != exports.end();) {
            e->second.counts.erase(peer);
            if (!e->second.Held()) {
                pathOf.erase(e->second.obj.get());
                doomed.push_back(std::move(e->second.obj));
                e = exports.erase(e);
            } else {
                ++e;
            }
        }
        for (auto a = advises.begin(); a != advises.end();) {
            if (a->second.peer == peer) {
                a->second.connection.disconnect();
                a = advises.erase(a);
            } else {
                ++a;
            }
        }
        for (auto m = inbox.begin(); m != inbox.end();) {
            const char* s = dbus_message_get_sender(m->m);
            if (s && peer == s)
                m = inbox.erase(m);
            else
                ++m;
        }
        // Destroying them here runs their own ends after the loops above, which would otherwise be
        // disturbed by code run inside them.
        doomed.clear();
    }

    // --- the filter: queue only, never run code of the program here

    static DBusHandlerResult Filter(DBusConnection*, DBusMessage* m, void* data) {
        // A NameOwnerChanged for a unique name with an empty new owner means that peer left; it is
        // recorded and left unhandled so libdbus can go on with it.
        auto* self = static_cast<Impl*>(data);
        if (dbus_message_is_signal(m, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
            const char *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
            if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &oldOwner,
                                      DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID) &&
                name[0] == ':' && !*newOwner) {
                self->gonePeers.emplace_back(name);
                self->goneNames.emplace(name);
            }
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        }
        if (dbus_message_get_type(m) != DBUS_MESSAGE_TYPE_METHOD_CALL)
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        const char* iface = dbus_message_get_interface(m);
        // Introspection is left to libdbus; every other method call is queued with a reference of
        // its own and the outside loop is woken.
        if (iface && std::string(iface) == DBUS_INTERFACE_INTROSPECTABLE)
            return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
        self->inbox.emplace_back(dbus_message_ref(m));
        self->self.WorkArrived();
        return DBUS_HANDLER_RESULT_HANDLED;
    }

    // --- the loop

    void Dispatch() {
        // Each dispatch runs Filter on the next incoming message, which only queues.
        if (!conn) return;
        while (dbus_connection_get_dispatch_status(conn) == DBUS_DISPATCH_DATA_REMAINS)
            dbus_connection_dispatch(conn);
        dispatchPending = false;
    }

    // Fires each enabled timeout whose interval has passed since it was armed, then rearms it:
    // interval 25000 armed at t fires at t + 25 s.
    void HandleTimeouts() {
        auto now = Clock::now();
        for (size_t i = 0; i < timeouts.size(); ++i) {
            auto& e = timeouts[i];
            if (!dbus_timeout_get_enabled(e.t)) continue;
            if (now - e.armed >= std::chrono::milliseconds(dbus_timeout_get_interval(e.t))) {
                e.armed = now;
                dbus_timeout_handle(e.t);
            }
        }
    }

    // Gives -1 when no timeout is enabled, else the shortest time left, never below 0.
    int TimeoutLeft() const {
        int best = -1;
        auto now = Clock::now();
        for (const auto& e : timeouts) {
            if (!dbus_timeout_get_enabled(e.t)) continue;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            e.armed + std::chrono::milliseconds(dbus_timeout_get_interval(e.t)) - now)
                            .count();
            int l = static_cast<int>(std::max<long long>(left, 0));
            best = best < 0 ? l : std::min(best, l);
        }
        return best;
    }

    // Polls the enabled watches; with work already waiting it does not block, and the next timeout
    // caps the wait: timeoutMs 1000 with a timeout due in 300 ms polls 300 ms.
    void WaitOnce(int timeoutMs) {
        if (!conn) return;
        std::vector<pollfd> fds;
        std::vector<DBusWatch*> ws;
        for (DBusWatch* w : watches) {
            if (!dbus_watch_get_enabled(w)) continue;
            unsigned flags = dbus_watch_get_flags(w);
            short events = 0;
            if (flags & DBUS_WATCH_READABLE) events |= POLLIN;
            if (flags & DBUS_WATCH_WRITABLE) events |= POLLOUT;
            fds.push_back({dbus_watch_get_unix_fd(w), events, 0});
            ws.push_back(w);
        }
        bool work = dispatchPending ||
                    dbus_connection_get_dispatch_status(conn) == DBUS_DISPATCH_DATA_REMAINS ||
                    NextRunnable().has_value() || !gonePeers.empty();
        int t = work ? 0 : timeoutMs;
        // A negative t means no limit, so the timeout alone decides.
        if (int tl = TimeoutLeft(); tl >= 0) t = t < 0 ? tl : std::min(t, tl);
        int n = ::poll(fds.data(), fds.size(), t);
        if (n > 0) {
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                unsigned flags = 0;
                if (fds[i].revents & POLLIN) flags |= DBUS_WATCH_READABLE;
                if (fds[i].revents & POLLOUT) flags |= DBUS_WATCH_WRITABLE;
                if (fds[i].revents & POLLHUP) flags |= DBUS_WATCH_HANGUP;
                if (fds[i].revents & POLLERR) flags |= DBUS_WATCH_ERROR;
                // A watch removed by an earlier handle in this round is no longer ours to touch.
                if (std::find(watches.begin(), watches.end(), ws[i]) != watches.end())
                    dbus_watch_handle(ws[i], flags);
            }
        }
        HandleTimeouts();
        // Whatever poll found is then read, dispatched and run.
        Pump();
    }

    void Pump() {
        if (!conn) return;
        // With a time-out of 0 this only moves data already possible to read or write.
        dbus_connection_read_write(conn, 0);
        Dispatch();
        RunInbox();
    }

    // libdbus's callbacks for an outside loop.
    static dbus_bool_t AddWatch(DBusWatch* w, void* data) {
        auto* self = static_cast<Impl*>(data);
        self->watches.push_back(w);
        self->self.WatchesChanged();
        return TRUE;
    }
    static void RemoveWatch(DBusWatch* w, void* data) {
        auto* self = static_cast<Impl*>(data);
        std::erase(self->watches, w);
        self->self.WatchesChanged();
    }
    static void ToggleWatch(DBusWatch*, void* data) { static_cast<Impl*>(data)->self.WatchesChanged(); }
    static dbus_bool_t AddTimeout(DBusTimeout* t, void* data) {
        // A new timeout is armed now.
        static_cast<Impl*>(data)->timeouts.push_back({t, Clock::now()});
        return TRUE;
    }
    static void RemoveTimeout(DBusTimeout* t, void* data) {
        std::erase_if(static_cast<Impl*>(data)->timeouts, [t](const TimeoutEntry& e) { return e.t == t; });
    }
    static void ToggleTimeout(DBusTimeout* t, void* data) {
        // Toggling rearms the timeout from now.
        for (auto& e : static_cast<Impl*>(data)->timeouts)
            if (e.t == t) e.armed = Clock::now();
    }
    // Only marks the work and wakes the loop; dispatching waits for Pump, so no program code runs
    // inside libdbus.
    static void DispatchStatus(DBusConnection*, DBusDispatchStatus status, void* data) {
        auto* self = static_cast<Impl*>(data);
        if (status == DBUS_DISPATCH_DATA_REMAINS) {
            self->dispatchPending = true;
            self->self.WorkArrived();
        }
    }
};

// ------------------------------------------------------------------------------------------------------------

std::string BusNameOf(std::string_view progId) {
    // The text before the first dot names the library, every other character becomes "_":
    // "My-Lib.Form" gives "org.qav.My_Lib"; a ProgID with no dot is used whole.
    std::string lib(progId.substr(0, progId.find('.')));
    std::string name = "org.qav.";
    for (char c : lib) name += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
    return name;
}

std::string ClassPathOf(std::string_view progId) {
    std::string path = "/class/";
    // "MyLib.Form" gives "/class/MyLib_Form".
    for (char c : progId) path += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return path;
}

Connection::Connection() : impl_(std::make_unique<Impl>(*this)) {
    // The starter address is set when the bus started this process, so it comes first.
    const char* starter = std::getenv("DBUS_STARTER_ADDRESS");
    const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string address = starter && *starter ? starter : session ? session : "";
    if (address.empty()) throw Unavailable("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
    // Only the user's own session may call the console: a bus reached over the network is refused.
    if (address.find("tcp:") != std::string::npos) throw Unavailable("a session bus over TCP is refused");
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
    // A connection the bus does not register is closed and let go before the error is thrown.
    if (c && !dbus_bus_register(c, &err)) {
        dbus_connection_close(c);
        dbus_connection_unref(c);
        c = nullptr;
    }
    if (!c) {
        std::string text = err.message ? err.message : "cannot connect to the session bus";
        dbus_error_free(&err);
        throw Unavailable(text);
    }
    // A lost bus leaves the process running; callers see Unavailable errors instead.
    dbus_connection_set_exit_on_disconnect(c, FALSE);
    Impl& i = *impl_;
    i.conn = c;
    i.unique = dbus_bus_get_unique_name(c);
    i.generation = ++g_generation;
    // Subscribing to NameOwnerChanged is what lets Filter learn of peers leaving.
    dbus_bus_add_match(c,
                       "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged'",
                       nullptr);
    // Every callback gets this Impl as data, so the destructor removes them all before the Impl
    // goes.
    dbus_connection_add_filter(c, &Impl::Filter, &i, nullptr);
    dbus_connection_set_watch_functions(c, &Impl::AddWatch, &Impl::RemoveWatch, &Impl::ToggleWatch, &i,
                                        nullptr);
    dbus_connection_set_timeout_functions(c, &Impl::AddTimeout, &Impl::RemoveTimeout, &Impl::ToggleTimeout,
                                          &i, nullptr);
    dbus_connection_set_dispatch_status_function(c, &Impl::DispatchStatus, &i, nullptr);
}

// Advises end first, then the inbox empties and the exports move out, so the tables are empty when
// the objects' own ends run; the callbacks are unhooked before the connection closes.
Connection::~Connection() {
    Impl& i = *impl_;
    for (auto& [cookie, a] : i.advises) a.connection.disconnect();
    i.advises.clear();
    i.inbox.clear();
    std::map<std::string, Export> exports = std::move(i.exports);
    i.pathOf.clear();
    exports.clear();
    if (i.conn) {
        dbus_connection_remove_filter(i.conn, &Impl::Filter, &i);
        dbus_connection_set_watch_functions(i.conn, nullptr, nullptr, nullptr, nullptr, nullptr);
        dbus_connection_set_timeout_functions(i.conn, nullptr, nullptr, nullptr, nullptr, nullptr);
        dbus_connection_set_dispatch_status_function(i.conn, nullptr, nullptr, nullptr);
        dbus_connection_close(i.conn);
        dbus_connection_unref(i.conn);
        i.conn = nullptr;
    }
}

// Makes the connection on first use and throws when there is no bus; the Closer comes first so it
// exists before any connection does.
Connection& Connection::Process() {
    static Closer closer;
    if (!g_connection) g_connection = new Connection();
    return *g_connection;
}

bool Connection::Connected() {
    // Creates nothing: false when there is no connection or the bus has dropped it.
    return g_connection && g_connection->impl_->conn &&
           dbus_connection_get_is_connected(g_connection->impl_->conn);
}

void Connection::Close() {
    // Taken out first: objects let go while it closes find no connection to send through.
    delete std::exchange(g_connection, nullptr);
}

const std::string& Connection::UniqueName() const {
    return impl_->unique;
}

bool Connection::RequestName(const std::string& name) {
    DBusError err;
    dbus_error_init(&err);
    // Without queueing, the request fails at once when another process owns the name; owning it
    // already also counts as success.
    int r = dbus_bus_request_name(impl_->conn, name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE, &err);
    if (dbus_error_is_set(&err)) {
        std::string text = err.message;
        dbus_error_free(&err);
        throw Unavailable(text);
    }
    return r == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER || r == DBUS_REQUEST_NAME_REPLY_ALREADY_OWNER;
}

void Connection::ServeClass(std::string_view progId, com::Factory factory) {
    // A second factory for the same path replaces the first; ProgIDs that differ only in
    // non-alphanumeric characters share one path.
    impl_->classes[ClassPathOf(progId)] = {std::string(progId), std::move(factory)};
}

void Connection::SetApplication(std::function<bool(const std::string&)> activate,
                                std::function<std::vector<WindowInfo>()> windows) {
    impl_->activate = std::move(activate);
    impl_->windows = std::move(windows);
}

// Sums positive counts only; a negative one adds nothing.
size_t Connection::ClientReferences() const {
    size_t n = 0;
    for (const auto& [path, e] : impl_->exports)
        for (const auto& [peer, count] : e.counts) n += static_cast<size_t>(std::max(count, 0));
    return n;
}

// Calls CreateInstance at the class's path; autoStart lets the bus start the server from its
// activation file, and the call waits with busName as the awaited peer.
com::Object Connection::CreateRemote(const std::string& busName, std::string_view progId, bool autoStart) {
    std::string path = ClassPathOf(progId);
    Message call(dbus_message_new_method_call(busName.c_str(), path.c_str(), kInterface, "CreateInstance"));
    if (!call.m) throw BadMessage("not a bus name: " + busName);
    dbus_message_set_auto_start(call.m, autoStart);
    Message reply = impl_->CallAndWait(std::move(call), busName);
    DBusMessageIter it;
    if (!dbus_message_iter_init(reply.m, &it)) throw BadMessage();
    return com::Object(impl_->ReadValue(&it));
}

// Never starts the server: std::nullopt when nothing owns the name or it cannot be reached, other
// errors reach the caller.
std::optional<bool> Connection::ActivateRemote(const std::string& busName, const std::string& title) {
    Message call(dbus_message_new_method_call(busName.c_str(), kAppPath, kInterface, "Activate"));
    dbus_message_set_auto_start(call.m, FALSE);
    std::string t = CleanText(title);
    const char* p = t.c_str();
    dbus_message_append_args(call.m, DBUS_TYPE_STRING, &p, DBUS_TYPE_INVALID);
    try {
        Message reply = impl_->CallAndWait(std::move(call), busName);
        DBusMessageIter it;
        if (!dbus_message_iter_init(reply.m, &it)) throw BadMessage();
        return ReadBasic<dbus_bool_t>(&it, DBUS_TYPE_BOOLEAN) != 0;
    } catch (const vb::Error& e) {
        if (e.Number() == kErrServerUnavailable) return std::nullopt;
        throw;
    }
}

std::vector<WindowInfo> Connection::RemoteWindows(const std::string& busName) {
    Message call(dbus_message_new_method_call(busName.c_str(), kAppPath, kInterface, "Windows"));
    // Nothing is started for this call; errors reach the caller.
    dbus_message_set_auto_start(call.m, FALSE);
    Message reply = impl_->CallAndWait(std::move(call), busName);
    DBusMessageIter it, arr, st;
    std::vector<WindowInfo> list;
    if (!dbus_message_iter_init(reply.m, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY)
        throw BadMessage();
    dbus_message_iter_recurse(&it, &arr);
    // Each entry is a (sib) struct: title, window state and whether it is in front.
    while (dbus_message_iter_get_arg_type(&arr) == DBUS_TYPE_STRUCT) {
        dbus_message_iter_recurse(&arr, &st);
        WindowInfo w;
        w.title = ReadString(&st);
        w.windowState = ReadBasic<dbus_int32_t>(&st, DBUS_TYPE_INT32);
        w.foreground = ReadBasic<dbus_bool_t>(&st, DBUS_TYPE_BOOLEAN) != 0;
        list.push_back(std::move(w));
        dbus_message_iter_next(&arr);
    }
    return list;
}

void Connection::Pump() {
    impl_->Pump();
}

// For callers without an outside loop: one poll of at most timeoutMs, then Pump.
void Connection::Wait(int timeoutMs) {
    impl_->WaitOnce(timeoutMs);
}

// Lists the enabled watches with their directions, for an outside loop that polls them itself.
std::vector<Watch> Connection::Watches() const {
    std::vector<Watch> list;
    for (DBusWatch* w : impl_->watches) {
        if (!dbus_watch_get_enabled(w)) continue;
        unsigned flags = dbus_watch_get_flags(w);
        list.push_back({dbus_watch_get_unix_fd(w), (flags & DBUS_WATCH_READABLE) != 0,
                        (flags & DBUS_WATCH_WRITABLE) != 0});
    }
    return list;
}

void Connection::Handle(int fd, bool readable, bool writable) {
    // Works on a copy, because dbus_watch_handle can add or remove watches; running the queued
    // work is left to Pump.
    std::vector<DBusWatch*> ws = impl_->watches;
    for (DBusWatch* w : ws) {
        if (dbus_watch_get_unix_fd(w) != fd || !dbus_watch_get_enabled(w)) continue;
        if (std::find(impl_->watches.begin(), impl_->watches.end(), w) == impl_->watches.end()) continue;
        unsigned flags = (readable ? DBUS_WATCH_READABLE : 0) | (writable ? DBUS_WATCH_WRITABLE : 0);
        dbus_watch_handle(w, flags & dbus_watch_get_flags(w));
    }
    impl_->HandleTimeouts();
}

// True when messages wait to be dispatched, a queued call may run now, or a gone peer waits to be
// handled.
bool Connection::HasWork() const {
    const Impl& i = *impl_;
    return i.conn &&
           (i.dispatchPending || dbus_connection_get_dispatch_status(i.conn) == DBUS_DISPATCH_DATA_REMAINS ||
            i.NextRunnable().has_value() || !i.gonePeers.empty());
}

int Connection::NextTimeoutMs() const {
    // 0 when work waits, -1 when no timeout is enabled, else the time to the next timeout.
    return HasWork() ? 0 : impl_->TimeoutLeft();
}

namespace {
RemoteObject* RemoteOf(const com::Object& obj);
}

// The source must be another process's object on this connection; the sink is written for the
// source's owner, so it is exported here and that owner's calls reach it.
uint32_t Connection::Advise(const com::Object& source, std::string_view event, const com::Object& sink) {
    auto* remote = RemoteOf(source);
    if (!remote || remote->Generation() != impl_->generation)
        throw vb::Error(vb::ErrNum::TypeMismatch, "bus",
                        "events are heard only from another process's object");
    Message call(
        dbus_message_new_method_call(remote->Owner().c_str(), remote->Path().c_str(), kInterface, "Advise"));
    DBusMessageIter it;
    dbus_message_iter_init_append(call.m, &it);
    AppendString(&it, CleanText(event));
    impl_->handovers.clear();
    impl_->WriteValue(&it, vb::Variant(sink.ptr()), remote->Owner());
    impl_->SendHandovers();
    Message reply = impl_->CallAndWait(std::move(call), remote->Owner());
    DBusMessageIter r;
    if (!dbus_message_iter_init(reply.m, &r)) throw BadMessage();
    return ReadBasic<dbus_uint32_t>(&r, DBUS_TYPE_UINT32);
}

void Connection::Unadvise(const com::Object& source, uint32_t cookie) {
    auto* remote = RemoteOf(source);
    // Does nothing for an object that is not remote, or one from an older connection.
    if (!remote || remote->Generation() != impl_->generation) return;
    Message call(dbus_message_new_method_call(remote->Owner().c_str(), remote->Path().c_str(), kInterface,
                                              "Unadvise"));
    dbus_uint32_t c = cookie;
    dbus_message_append_args(call.m, DBUS_TYPE_UINT32, &c, DBUS_TYPE_INVALID);
    impl_->CallAndWait(std::move(call), remote->Owner());
}

namespace {
RemoteObject* RemoteOf(const com::Object& obj) {
    // A Forwarding counts as remote when the object it wraps is a proxy.
    if (auto* f = dynamic_cast<Forwarding*>(obj.ptr().get()))
        return dynamic_cast<RemoteObject*>(f->Remote().ptr().get());
    return dynamic_cast<RemoteObject*>(obj.ptr().get());
}
}  // namespace

bool IsRemote(const com::Object& obj) {
    return RemoteOf(obj) != nullptr;
}

void RegisterInterface(std::string name, InterfaceTest test, ProxyMaker make) {
    // A name already registered is replaced in place, so its position in the order stays.
    for (auto& t : InterfaceTable())
        if (t.name == name) {
            t = {std::move(name), std::move(test), std::move(make)};
            return;
        }
    InterfaceTable().push_back({std::move(name), std::move(test), std::move(make)});
}

void RegisterEvent(std::string name, EventConnector connector) {
    // Duplicates are kept; ServeAdvise tries them in this order.
    EventTable().emplace_back(std::move(name), std::move(connector));
}

// ------------------------------------------------------------------------------------------------------------
// What proxies ask of the connection.

vb::Variant InvokeRemote(RemoteObject& proxy, InvokeKind kind, std::string_view member, int32_t dispId,
                         com::Args& args, const vb::Variant* value) {
    // A proxy from a closed or older connection fails at once, before anything is written.
    if (!g_connection || g_connection->impl().generation != proxy.Generation())
        throw Unavailable("the connection to the object's process is closed");
    Connection::Impl& i = g_connection->impl();
    std::string name = CleanText(member);
    Message call(
        dbus_message_new_method_call(proxy.Owner().c_str(), proxy.Path().c_str(), kInterface, "Invoke"));
    // A call never restarts a server that has gone.
    dbus_message_set_auto_start(call.m, FALSE);
    DBusMessageIter it, refs;
    dbus_message_iter_init_append(call.m, &it);
    uint8_t k = static_cast<uint8_t>(kind);
    Append(&it, DBUS_TYPE_BYTE, &k);
    AppendString(&it, name);
    dbus_int32_t id = dispId;
    Append(&it, DBUS_TYPE_INT32, &id);
    std::vector<const vb::Variant*> values;
    std::vector<dbus_int32_t> byRef;
    // Every argument is sent; by-reference ones are listed by position, and a put's value goes
    // last without a position.
    for (size_t a = 0; a < args.size(); ++a) {
        values.push_back(&args[a]);
        if (args.isByRef(a)) byRef.push_back(static_cast<dbus_int32_t>(a));
    }
    if (value) values.push_back(value);
    i.handovers.clear();
    i.WriteValues(&it, values, proxy.Owner());
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "i", &refs);
    for (dbus_int32_t r : byRef) Append(&refs, DBUS_TYPE_INT32, &r);
    dbus_message_iter_close_container(&it, &refs);
    i.SendHandovers();

    Message reply = i.CallAndWait(std::move(call), proxy.Owner());
    // The connection may have closed while the call waited (a handler of a callback closed it).
    if (!g_connection) throw Unavailable("the connection closed during the call");
    // Read through the connection that exists after the wait.
    Connection::Impl& j = g_connection->impl();
    DBusMessageIter r;
    if (!dbus_message_iter_init(reply.m, &r)) throw BadMessage();
    vb::Variant result = j.ReadValue(&r);
    std::vector<vb::Variant> written = j.ReadValues(&r);
    // A reply whose by-reference values do not pair one to one with the arguments throws before
    // any argument changes.
    if (written.size() != byRef.size()) throw BadMessage("by-reference values do not match");
    for (size_t w = 0; w < byRef.size(); ++w) args.ref(static_cast<size_t>(byRef[w])) = std::move(written[w]);
    return result;
}

void ReleaseRemote(uint64_t generation, const std::string& owner, const std::string& path) {
    // A Release for a closed or older connection is dropped.
    if (!g_connection || g_connection->impl().generation != generation) return;
    Connection::Impl& i = g_connection->impl();
    // The map entry goes only when no proxy uses it any more.
    if (auto p = i.proxies.find({owner, path}); p != i.proxies.end() && p->second.expired())
        i.proxies.erase(p);
    i.SendNoReply(owner, path, "Release");
}

std::shared_ptr<RemoteObject> MakeProxy(uint64_t generation, const std::string& owner,
                                        const std::string& path, std::vector<std::string> interfaces) {
    auto has = [&](const char* n) {
        return std::find(interfaces.begin(), interfaces.end(), n) != interfaces.end();
    };
    // The most specific proxy type is chosen first; an object with none of these interfaces gets a
    // plain RemoteObject.
    if (has(kDoCallFunc) && has(kShowByCaller))
        return std::make_shared<RemoteShowingCaller>(generation, owner, path, std::move(interfaces));
    if (has(kDoCallFunc))
        return std::make_shared<RemoteCaller>(generation, owner, path, std::move(interfaces));
    if (has(kIBizConsole))
        return std::make_shared<RemoteBizConsole>(generation, owner, path, std::move(interfaces));
    return std::make_shared<RemoteObject>(generation, owner, path, std::move(interfaces));
}

}  // namespace bus
