// The object factory and the server check it shares with the object creator.
#include "suite/common/ObjectFactory.h"

#include "com/Registry.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "suite/common/Common.h"
#include "win32/System.h"

namespace common {
namespace {

// The name is compared trimmed and in lower case, so " WS01 " matches a computer named "ws01". An
// empty name, "." and "localhost" also mean this machine.
bool IsThisMachine(std::string_view serverName) {
    std::string name = vb::LCase(vb::Trim(serverName));
    return name.empty() || name == "." || name == "localhost" || name == vb::LCase(win32::GetComputerName());
}

}  // namespace

// The check comes first: a remote name raises error 462, with the ProgID as the error's source,
// before any creation is tried.
com::Object CreateOnServer(std::string_view progId, std::string_view serverName) {
    if (!IsThisMachine(serverName))
        throw vb::Error(
            kRemoteServerUnavailable, std::string(progId),
            "The remote server machine does not exist or is unavailable: " + std::string(serverName));
    return com::CreateObject(progId);
}

std::shared_ptr<ObjectFactory> ObjectFactory::Instance() {
    // The factory is made on the first call and kept in the process's shared store; later calls
    // return the same factory.
    auto& factory = Process().objectFactory;
    if (!factory) factory = std::make_shared<ObjectFactory>();
    return factory;
}

ObjectFactory::ObjectFactory() {
    Method("CreateByProgID", [this](com::Args& a) {
        // A server that is missing or Null is passed on as empty, which means this machine.
        std::string server = a.given(1) && !vb::IsNull(a[1]) ? vb::CStr(a[1]) : std::string();
        return vb::Variant(CreateByProgID(vb::CStr(a[0]), server));
    });
}

com::Object ObjectFactory::CreateByProgID(std::string_view progId, std::string_view serverName) {
    return CreateOnServer(progId, serverName);
}

}  // namespace common
