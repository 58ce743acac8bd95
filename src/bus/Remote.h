// Proxies: objects of another process as late-bound objects of this one, with the typed interfaces the
// console casts outside objects to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/BizInterfaces.h"
#include "com/Object.h"

namespace bus {

// A member call goes to the owner over the bus and waits there; the owner holds the object for as long as
// this proxy lives (its release is sent when the proxy goes).
class RemoteObject : public virtual com::Dispatch {
public:
    RemoteObject(uint64_t generation, std::string owner, std::string path,
                 std::vector<std::string> interfaces);
    ~RemoteObject() override;

    vb::Variant Get(std::string_view name, com::Args& args) override;
    void Put(std::string_view name, com::Args& args, const vb::Variant& value) override;
    void PutRef(std::string_view name, com::Args& args, const vb::Variant& value) override;
    vb::Variant CallById(int dispId, com::Args& args) override;
    std::string ClassName() const override { return "RemoteObject"; }

    const std::string& Owner() const { return owner_; }
    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Interfaces() const { return interfaces_; }
    uint64_t Generation() const { return generation_; }

protected:
    vb::Variant CallNamed(std::string_view name, std::vector<vb::Variant> args);

private:
    uint64_t generation_;
    std::string owner_;
    std::string path_;
    std::vector<std::string> interfaces_;
};

class RemoteBizConsole final : public RemoteObject, public IBizConsole {
public:
    using RemoteObject::RemoteObject;
    std::string GetSubSysID() override;
    std::string GetSubSysPeriod() override;
    void RunFunc(const com::Object& dct, const com::Object& mainService) override;
    void InitSubSys() override;
};

class RemoteCaller : public RemoteObject, public _DoCallFunc {
public:
    using RemoteObject::RemoteObject;
    bool OnControlAdded(const com::Object& control, const com::Object& proxy) override;
    bool OnControlShown() override;
};

class RemoteShowingCaller final : public RemoteCaller, public _ShowByCaller {
public:
    using RemoteCaller::RemoteCaller;
};

// The typed interfaces an object implements, by the names that travel with it.
std::vector<std::string> InterfacesOf(const com::Dispatch& obj);

}  // namespace bus
