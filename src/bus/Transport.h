// Inside the transport: what proxies ask of the process's connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/Dispatch.h"

namespace bus {

class RemoteObject;

enum class InvokeKind : uint8_t { Get = 0, Put = 1, PutRef = 2, CallById = 3 };

// Names of the typed interfaces that travel with an object reference.
inline constexpr const char* kIBizConsole = "IBizConsole";
inline constexpr const char* kDoCallFunc = "_DoCallFunc";
inline constexpr const char* kShowByCaller = "_ShowByCaller";

// A member call on the proxy's object; value is the assigned value of a put.
vb::Variant InvokeRemote(RemoteObject& proxy, InvokeKind kind, std::string_view member, int32_t dispId,
                         com::Args& args, const vb::Variant* value);
// The proxy's reference goes back to the owner (nothing when that connection is closed meanwhile).
void ReleaseRemote(uint64_t generation, const std::string& owner, const std::string& path);
// A proxy implementing the named interfaces.
std::shared_ptr<RemoteObject> MakeProxy(uint64_t generation, const std::string& owner,
                                        const std::string& path, std::vector<std::string> interfaces);

}  // namespace bus
