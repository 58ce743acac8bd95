// Typed proxies of the suite's objects.
#include "app/BusInterfaces.h"

#include "bus/Bus.h"
#include "suite/zpl/Dictionary.h"

namespace app {
namespace {

// Every member call goes to the dictionary in the other program; nothing is kept here.
class RemoteDictionary final : public zpl::Dictionary, public bus::Forwarding {
public:
    explicit RemoteDictionary(com::Object remote) : remote_(std::move(remote)) {}
    com::Object Remote() const override { return remote_; }

    vb::Variant Get(std::string_view name, com::Args& args) override { return remote_->Get(name, args); }
    void Put(std::string_view name, com::Args& args, const vb::Variant& value) override {
        remote_->Put(name, args, value);
    }
    void PutRef(std::string_view name, com::Args& args, const vb::Variant& value) override {
        remote_->PutRef(name, args, value);
    }
    vb::Variant CallById(int dispId, com::Args& args) override { return remote_->CallById(dispId, args); }

private:
    com::Object remote_;
};

}  // namespace

void RegisterBusInterfaces() {
    bus::RegisterInterface(
        "ZPL.Dictionary",
        [](const com::Dispatch& d) { return dynamic_cast<const zpl::Dictionary*>(&d) != nullptr; },
        [](const com::Object& remote) { return std::make_shared<RemoteDictionary>(remote); });
}

}  // namespace app
