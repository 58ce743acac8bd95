// Registering a program as the server of its classes, and reaching registered classes from other programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "com/Registry.h"

namespace bus {

struct ServedClass {
    std::string progId;
    std::string clsid;
    std::string className;
};

// The activation file the session bus reads: $XDG_DATA_HOME/dbus-1/services/<bus name>.service.
std::filesystem::path ServiceFile(const std::string& busName);

// Writes, for every class, "HKEY_CLASSES_ROOT\<ProgID>\CLSID" and "HKEY_CLASSES_ROOT\CLSID\<clsid>" with its
// ProgID and LocalServer32 (the command and the bus name), and the activation file that starts exe with
// "-Embedding". All classes must share one bus name. Errors of the registry store or the file reach the
// caller.
void RegisterLocalServer(const std::vector<ServedClass>& classes, const std::filesystem::path& exe);
// Removes what RegisterLocalServer wrote; what is not there is no error.
void UnregisterLocalServer(const std::vector<ServedClass>& classes);

// The bus name a ProgID is registered under as a local server, or "" when it is not.
std::string RegisteredBusName(std::string_view progId);

// com::CreateObject of a ProgID that nothing in the process registered but the registry names as a local
// server reaches that server over the session bus (starting it when it does not run).
void InstallCreateFallback(com::Registry& registry = com::Registry::Process());

}  // namespace bus
