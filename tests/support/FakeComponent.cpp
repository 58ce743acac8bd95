// Scripted fake component.
#include "support/FakeComponent.h"

#include <ostream>

namespace qavtest {

std::ostream& operator<<(std::ostream& os, const Call& c) {
    // Indexed by CallKind's value, so the array must follow the enum's order Get, Put, PutRef.
    static const char* const kinds[] = {"get", "put", "putRef"};
    os << kinds[static_cast<int>(c.kind)] << ' ' << (c.member.empty() ? "<default>" : c.member) << '(';
    for (size_t i = 0; i < c.args.size(); ++i) os << (i ? ", " : "") << c.args[i];
    os << ')';
    // A get has no assigned value, so only puts and putRefs print one.
    if (c.kind != CallKind::Get) os << " = " << c.value;
    return os;
}

// Registers the member once as a property whose read and both writes lead to Read or Write under
// the folded name. Later calls find it through HasMember and only return the script, which
// operator[] creates empty on first use.
FakeObject::Script& FakeObject::Declare(std::string_view member) {
    // Folding makes "Caption" and "caption" one script entry.
    std::string key = com::FoldName(member);
    if (!HasMember(member)) {
        // The member table gives the fake the same name rules and default-member handling as any object.
        Property(
            std::string(member), [this, key](com::Args& a) { return Read(key, a); },
            [this, key](com::Args& a, const vb::Variant& v) { Write(key, a, v); },
            [this, key](com::Args& a, const vb::Variant& v) { Write(key, a, v); });
    }
    return scripts_[key];
}

FakeObject& FakeObject::Returns(std::string_view member, vb::Variant value) {
    Declare(member).value = std::move(value);
    return *this;
}

FakeObject& FakeObject::Raises(std::string_view member, vb::Error error) {
    Declare(member).error = std::move(error);
    return *this;
}

FakeObject& FakeObject::Runs(std::string_view member, Getter fn) {
    Declare(member).get = std::move(fn);
    return *this;
}

FakeObject& FakeObject::OnPut(std::string_view member, Putter fn) {
    Declare(member).put = std::move(fn);
    return *this;
}

FakeObject& FakeObject::WritesBack(std::string_view member, size_t index, vb::Variant value,
                                   vb::Variant result) {
    // The lambda owns value and result, so the script outlives this call. a.ref(index) writes into
    // the caller's argument before result is returned.
    return Runs(member, [index, value = std::move(value), result = std::move(result)](com::Args& a) {
        a.ref(index) = value;
        return result;
    });
}

FakeObject& FakeObject::Default(std::string_view member) {
    // Declaring first puts the member in the table before DefaultMember names it.
    Declare(member);
    DefaultMember(std::string(member));
    return *this;
}

// A scripted error comes before a function, and a function before a stored value. A declared
// member with none of them raises NoSuchMember.
vb::Variant FakeObject::Read(const std::string& key, com::Args& args) {
    Script& s = scripts_.at(key);
    if (s.error) throw *s.error;
    if (s.get) return s.get(args);
    if (s.value) return *s.value;
    throw vb::Error(vb::ErrNum::NoSuchMember);
}

// A scripted error stops the write. Otherwise the value is kept even after a put function ran, so
// ValueOf and later reads see it.
void FakeObject::Write(const std::string& key, com::Args& args, const vb::Variant& value) {
    Script& s = scripts_.at(key);
    if (s.error) throw *s.error;
    if (s.put) s.put(args, value);
    s.value = value;
}

void FakeObject::Record(std::string_view name, CallKind kind, const com::Args& args, vb::Variant value) {
    Call c{std::string(name), kind, {}, std::move(value)};
    for (size_t i = 0; i < args.size(); ++i) c.args.push_back(args[i]);
    calls_.push_back(std::move(c));
}

// Recording comes before dispatch, so calls that then fail are in the log too.
vb::Variant FakeObject::Get(std::string_view name, com::Args& args) {
    Record(name, CallKind::Get, args);
    return Dispatch::Get(name, args);
}

void FakeObject::Put(std::string_view name, com::Args& args, const vb::Variant& value) {
    Record(name, CallKind::Put, args, value);
    // Declaring on the first put turns an unscripted member into a plain property; the empty
    // default-member name is not declared.
    if (!name.empty()) Declare(name);
    Dispatch::Put(name, args, value);
}

void FakeObject::PutRef(std::string_view name, com::Args& args, const vb::Variant& value) {
    Record(name, CallKind::PutRef, args, value);
    if (!name.empty()) Declare(name);
    Dispatch::PutRef(name, args, value);
}

// Compares folded names, so CallsTo("caption") finds calls written as "Caption".
std::vector<Call> FakeObject::CallsTo(std::string_view member) const {
    std::vector<Call> out;
    std::string key = com::FoldName(member);
    for (const Call& c : calls_)
        if (com::FoldName(c.member) == key) out.push_back(c);
    return out;
}

std::vector<std::string> FakeObject::CalledMembers() const {
    std::vector<std::string> out;
    for (const Call& c : calls_) out.push_back(c.member);
    return out;
}

vb::Variant FakeObject::ValueOf(std::string_view member) const {
    auto it = scripts_.find(com::FoldName(member));
    // Empty when the member was never declared or holds no value yet.
    return it != scripts_.end() && it->second.value ? *it->second.value : vb::Variant();
}

FakeComponent::FakeComponent(std::string progId, com::Registry& registry)
    : registration_(
          std::move(progId),
          [this]() -> com::Object {
              // The error is thrown before counting, so a failed creation does not raise Created;
              // each success hands out the same obj_.
              if (createError_) throw *createError_;
              ++created_;
              return obj_;
          },
          registry) {}

FakeComponent& FakeComponent::FailsToCreate(vb::Error error) {
    // Only later creations fail, and obj_ itself stays usable.
    createError_ = std::move(error);
    return *this;
}

}  // namespace qavtest
