// Proxies of other processes' objects.
#include "bus/Remote.h"

#include <algorithm>

#include "bus/Transport.h"
#include "runtime/Conversion.h"

namespace bus {

// The generation is kept for ReleaseRemote, which does nothing when the connection it names has
// been closed in the meantime.
RemoteObject::RemoteObject(uint64_t generation, std::string owner, std::string path,
                           std::vector<std::string> interfaces)
    : generation_(generation),
      owner_(std::move(owner)),
      path_(std::move(path)),
      interfaces_(std::move(interfaces)) {}

// Letting go of the proxy is what lets go of the owner's object: the owner holds it exactly as
// long as this proxy lives.
RemoteObject::~RemoteObject() {
    ReleaseRemote(generation_, owner_, path_);
}

// Get also serves plain calls (kind 0 get/call); only puts carry an assigned value, so the value
// pointer is null here.
vb::Variant RemoteObject::Get(std::string_view name, com::Args& args) {
    return InvokeRemote(*this, InvokeKind::Get, name, 0, args, nullptr);
}

void RemoteObject::Put(std::string_view name, com::Args& args, const vb::Variant& value) {
    InvokeRemote(*this, InvokeKind::Put, name, 0, args, &value);
}

void RemoteObject::PutRef(std::string_view name, com::Args& args, const vb::Variant& value) {
    InvokeRemote(*this, InvokeKind::PutRef, name, 0, args, &value);
}

// A call by id carries no member name; the owner looks the member up by dispId alone.
vb::Variant RemoteObject::CallById(int dispId, com::Args& args) {
    return InvokeRemote(*this, InvokeKind::CallById, {}, dispId, args, nullptr);
}

// Every argument is added by value, so nothing the remote member writes to its arguments comes
// back to the caller.
vb::Variant RemoteObject::CallNamed(std::string_view name, std::vector<vb::Variant> args) {
    com::Args a;
    for (auto& v : args) a.addValue(std::move(v));
    return Get(name, a);
}

std::string RemoteBizConsole::GetSubSysID() {
    return vb::CStr(CallNamed("GetSubSysID", {}));
}

std::string RemoteBizConsole::GetSubSysPeriod() {
    return vb::CStr(CallNamed("GetSubSysPeriod", {}));
}

// Both objects travel as object references: the owner receives proxies of them, or the object
// itself when it is its own.
void RemoteBizConsole::RunFunc(const com::Object& dct, const com::Object& mainService) {
    CallNamed("RunFunc", {dct, mainService});
}

void RemoteBizConsole::InitSubSys() {
    CallNamed("InitSubSys", {});
}

bool RemoteCaller::OnControlAdded(const com::Object& control, const com::Object& proxy) {
    return vb::CBool(CallNamed("OnControlAdded", {control, proxy}));
}

bool RemoteCaller::OnControlShown() {
    return vb::CBool(CallNamed("OnControlShown", {}));
}

// A proxy reports the interface names it arrived with and does not ask its owner, so an object
// passed on keeps them. A local object is tested against each typed interface, in a fixed order.
// For example, a local object that implements _DoCallFunc and _ShowByCaller gives {"_DoCallFunc",
// "_ShowByCaller"}.
std::vector<std::string> InterfacesOf(const com::Dispatch& obj) {
    if (auto* r = dynamic_cast<const RemoteObject*>(&obj)) return r->Interfaces();
    std::vector<std::string> names;
    if (dynamic_cast<const IBizConsole*>(&obj)) names.emplace_back(kIBizConsole);
    if (dynamic_cast<const _DoCallFunc*>(&obj)) names.emplace_back(kDoCallFunc);
    if (dynamic_cast<const _ShowByCaller*>(&obj)) names.emplace_back(kShowByCaller);
    return names;
}

}  // namespace bus
