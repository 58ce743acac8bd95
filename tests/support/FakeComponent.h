// A scripted stand-in for a component: answers and faults given by the test, and a record of every call.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "com/Registry.h"

namespace qavtest {

enum class CallKind { Get, Put, PutRef };  // Get covers method calls

// One call as the component saw it.
struct Call {
    std::string member;             // as the caller wrote it; "" for the default member
    CallKind kind = CallKind::Get;  //
    std::vector<vb::Variant> args;  // the arguments as passed in (before any write-back)
    vb::Variant value;              // what a put or putRef assigned
    bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Call& c);

// The scripted object. A member answers with what the test gave it; a member that was put and not
// scripted keeps and returns the value like a plain property; any other member is error 438, as on a
// real object. Every call is recorded before it runs, the failing ones too.
class FakeObject : public com::Dispatch {
public:
    using Getter = std::function<vb::Variant(com::Args&)>;
    using Putter = std::function<void(com::Args&, const vb::Variant&)>;

    // Reading or calling the member gives value (until a put replaces it).
    FakeObject& Returns(std::string_view member, vb::Variant value);
    // Every kind of call of the member raises error.
    FakeObject& Raises(std::string_view member, vb::Error error);
    // Reading or calling the member runs fn.
    FakeObject& Runs(std::string_view member, Getter fn);
    // A put or putRef of the member runs fn (the value is kept as well).
    FakeObject& OnPut(std::string_view member, Putter fn);
    // Calling the member writes value into argument index (0-based) and gives result.
    FakeObject& WritesBack(std::string_view member, size_t index, vb::Variant value, vb::Variant result = {});
    // The member that answers when the object itself is read with arguments.
    FakeObject& Default(std::string_view member);

    const std::vector<Call>& Calls() const { return calls_; }
    // The calls of one member (without regard to case).
    std::vector<Call> CallsTo(std::string_view member) const;
    // Member names in the order they were called: the shape of a conversation at a glance.
    std::vector<std::string> CalledMembers() const;
    // The value the member holds now (last put or Returns); Empty when none.
    vb::Variant ValueOf(std::string_view member) const;
    void ClearCalls() { calls_.clear(); }

    vb::Variant Get(std::string_view name, com::Args& args) override;
    void Put(std::string_view name, com::Args& args, const vb::Variant& value) override;
    void PutRef(std::string_view name, com::Args& args, const vb::Variant& value) override;

private:
    struct Script {
        std::optional<vb::Error> error;
        Getter get;
        Putter put;
        std::optional<vb::Variant> value;
    };
    Script& Declare(std::string_view member);
    vb::Variant Read(const std::string& key, com::Args& args);
    void Write(const std::string& key, com::Args& args, const vb::Variant& value);
    void Record(std::string_view name, CallKind kind, const com::Args& args, vb::Variant value = {});

    std::unordered_map<std::string, Script> scripts_;  // folded member name -> script
    std::vector<Call> calls_;
};

// Registers one FakeObject under a ProgID for the life of this fixture; CreateObject hands out that same
// object every time, so the test scripts it before and inspects it after. What was registered under the
// ProgID before comes back at the end.
//     qavtest::FakeComponent rpt("QAVPurchaseRpt.Rpt119");
//     rpt->Raises("GetReportData", vb::Error(5, "Rpt119", "no data"));
class FakeComponent {
public:
    explicit FakeComponent(std::string progId, com::Registry& registry = com::Registry::Process());
    FakeComponent(const FakeComponent&) = delete;
    FakeComponent& operator=(const FakeComponent&) = delete;

    FakeObject* operator->() const { return obj_.get(); }
    FakeObject& operator*() const { return *obj_; }
    com::Object object() const { return obj_; }

    // How often the component was created.
    int Created() const { return created_; }
    // From now on creating the component raises error (a missing or broken installation).
    FakeComponent& FailsToCreate(vb::Error error);

private:
    std::shared_ptr<FakeObject> obj_ = std::make_shared<FakeObject>();
    int created_ = 0;
    std::optional<vb::Error> createError_;
    com::ScopedRegistration registration_;  // last: its factory uses the members above
};

}  // namespace qavtest
