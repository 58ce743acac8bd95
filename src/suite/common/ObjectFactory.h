// The common library's object factory: components by ProgID, optionally on a named server.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "com/Object.h"

namespace common {

// Error 462, raised when a component is asked for on a server other than this machine: every component of
// this installation lives in the console's own process.
inline constexpr int32_t kRemoteServerUnavailable = 462;

// A new instance of the component, created through the process's registry. The server may be empty, ".",
// "localhost" or this computer's name; any other is error kRemoteServerUnavailable. A component that cannot
// be created raises error 429 (or the error its factory raised), unchanged.
com::Object CreateOnServer(std::string_view progId, std::string_view serverName);

// "QAVCommon.ObjectFactory". One per process (Instance()).
//   CreateByProgID(progId[, serverName])   a new instance (see CreateOnServer)
class ObjectFactory final : public com::Dispatch {
public:
    static std::shared_ptr<ObjectFactory> Instance();

    ObjectFactory();
    std::string ClassName() const override { return "ObjectFactory"; }

    com::Object CreateByProgID(std::string_view progId, std::string_view serverName = {});
};

}  // namespace common
