// Class registration in the registry store and the bus's activation file.
#include "bus/Activation.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "bus/Bus.h"
#include "win32/Registry.h"

namespace bus {
namespace {

// Registry paths are built under this root; every key RegisterLocalServer writes and
// UnregisterLocalServer deletes starts with it.
constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT\\";

std::string ClassKey(const std::string& clsid) {
    return std::string(kClassesRoot) + "CLSID\\" + clsid;
}

// The bus parses Exec like a shell: a path with blanks or quotes is quoted.
std::string QuoteForExec(const std::string& s) {
    // Each quote and backslash gets a backslash, and the whole is wrapped in quotes, so a path
    // with blanks such as /opt/my app/qav becomes "/opt/my app/qav" and stays one word.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::filesystem::path ServiceFile(const std::string& busName) {
    std::filesystem::path base;
    // An empty variable counts as unset, so an empty XDG_DATA_HOME falls back to
    // HOME/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        throw vb::Error(vb::ErrNum::PathFileAccess, "bus", "neither XDG_DATA_HOME nor HOME is set");
    }
    return base / "dbus-1" / "services" / (busName + ".service");
}

void RegisterLocalServer(const std::vector<ServedClass>& classes, const std::filesystem::path& exe) {
    if (classes.empty()) return;
    // The first class's ProgID fixes the bus name; a later class with another library prefix
    // throws only after the classes before it are already written.
    std::string busName = BusNameOf(classes.front().progId);
    auto& reg = win32::ProcessRegistry();
    std::string command = QuoteForExec(exe.string()) + " -Embedding";
    for (const auto& c : classes) {
        if (BusNameOf(c.progId) != busName)
            throw vb::Error(vb::ErrNum::InvalidProcedureCall, "bus", "classes of two libraries");
        reg.SetValue(kClassesRoot + c.progId + "\\CLSID", "", c.clsid);
        reg.SetValue(ClassKey(c.clsid), "", c.className);
        reg.SetValue(ClassKey(c.clsid) + "\\ProgID", "", c.progId);
        reg.SetValue(ClassKey(c.clsid) + "\\LocalServer32", "", command);
        reg.SetValue(ClassKey(c.clsid) + "\\LocalServer32", "BusName", busName);
    }
    auto file = ServiceFile(busName);
    std::error_code ec;
    // A failure to create the directory is not reported here; the write below then fails and
    // throws.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Writing a sibling ".tmp" file and renaming it over the real one means the bus never reads a
    // half-written activation file.
    auto tmp = file;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << "[D-BUS Service]\nName=" << busName << "\nExec=" << command << "\n";
        // The stream closes at the end of this block, before the rename; a failed flush throws and
        // leaves no activation file changed.
        if (!out.flush()) throw vb::Error(vb::ErrNum::PathFileAccess, "bus", "cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) throw vb::Error(vb::ErrNum::PathFileAccess, "bus", "cannot write " + file.string());
}

void UnregisterLocalServer(const std::vector<ServedClass>& classes) {
    if (classes.empty()) return;
    auto& reg = win32::ProcessRegistry();
    for (const auto& c : classes) {
        reg.DeleteKey(kClassesRoot + c.progId);
        reg.DeleteKey(ClassKey(c.clsid));
    }
    std::error_code ec;
    // The bus name comes from the first class alone, as in RegisterLocalServer; the error code
    // keeps a missing file from throwing.
    std::filesystem::remove(ServiceFile(BusNameOf(classes.front().progId)), ec);
}

std::string RegisteredBusName(std::string_view progId) {
    auto& reg = win32::ProcessRegistry();
    auto clsid = reg.GetValue(kClassesRoot + std::string(progId) + "\\CLSID", "");
    // A ProgID with no CLSID value, or an empty one, counts as not registered.
    if (!clsid || clsid->empty()) return {};
    return reg.GetValue(ClassKey(*clsid) + "\\LocalServer32", "BusName").value_or("");
}

void InstallCreateFallback(com::Registry& registry) {
    // Only ProgIDs with a registered bus name go to the bus; for any other the fallback gives back
    // a null object.
    registry.SetFallback([](std::string_view progId) -> com::Object {
        std::string busName = RegisteredBusName(progId);
        if (busName.empty()) return nullptr;
        return Connection::Process().CreateRemote(busName, progId);
    });
}

}  // namespace bus
