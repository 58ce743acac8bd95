// The shared property store and its process-wide table.
#include "suite/propsmgr/ShareProps.h"

#include <utility>

#include "runtime/Conversion.h"
#include "runtime/Strings.h"

namespace suite::propsmgr {
namespace {

constexpr const char* kProgId = "QAVPropsMgr.ShareProps";

// Keys are stored lowercased, so names differing only in case share one entry.
std::string Fold(std::string_view name) {
    return vb::LCase(name);
}

// The process id as callers pass it: a Long usually, sometimes its text; anything else is a type mismatch.
int32_t ProcessIdArg(const com::Args& a) {
    if (!a.given(0)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
    return vb::CLng(a[0]);
}

std::string NameArg(const com::Args& a) {
    if (!a.given(1)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
    // Null and objects are refused before CStr, and an empty name after it, so every stored key
    // has at least one character.
    if (vb::IsNull(a[1]) || vb::IsObject(a[1])) throw vb::Error(vb::ErrNum::TypeMismatch, kProgId);
    std::string name = vb::CStr(a[1]);
    if (name.empty()) throw vb::Error(vb::ErrNum::InvalidProcedureCall, kProgId, "A property needs a name");
    return name;
}

}  // namespace

PropertyTable& PropertyTable::Process() {
    // One table for the whole program, shared by every ShareProps made with it; the process ids
    // inside are the callers' own keys.
    static PropertyTable table;
    return table;
}

void PropertyTable::Reset() noexcept {
    // Moved out first: releasing a stored object may run code that uses the store.
    auto gone = std::move(byProcess_);
    // gone keeps the old contents alive until the function returns, after byProcess_ is already
    // empty.
    byProcess_.clear();
}

void PropertyTable::Set(int32_t processId, std::string_view name, vb::Variant value) {
    // operator[] makes the process's map on first use.
    auto& props = byProcess_[processId];
    // An existing key keeps its Entry, so the stored spelling stays the first one: Set(7,
    // "UserName", a) then Set(7, "username", b) leaves one entry named UserName holding b.
    auto [it, added] = props.try_emplace(Fold(name), Entry{std::string(name), vb::Variant()});
    // The old value goes only after the new one is in place, for the same reason as in Reset.
    vb::Variant old = std::exchange(it->second.value, std::move(value));
}

std::optional<vb::Variant> PropertyTable::Get(int32_t processId, std::string_view name) const {
    auto process = byProcess_.find(processId);
    // find, not operator[]: an unknown process or name adds nothing and gives no value.
    if (process == byProcess_.end()) return std::nullopt;
    auto it = process->second.find(name);
    if (it == process->second.end()) return std::nullopt;
    return it->second.value;
}

bool PropertyTable::Remove(int32_t processId, std::string_view name) {
    auto process = byProcess_.find(processId);
    if (process == byProcess_.end()) return false;
    auto it = process->second.find(name);
    if (it == process->second.end()) return false;
    // old holds the value until return, so it is released only after the entry is erased.
    vb::Variant old = std::move(it->second.value);
    process->second.erase(it);
    return true;
}

ShareProps::ShareProps(PropertyTable& table) : table_(table) {
    Method("GetProperty", [this](com::Args& a) { return GetProperty(ProcessIdArg(a), NameArg(a)); });
    // The value is a required third argument and is stored as given, whatever its type.
    Method("addproperty", [this](com::Args& a) {
        int32_t pid = ProcessIdArg(a);
        std::string name = NameArg(a);
        if (!a.given(2)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
        AddProperty(pid, name, a[2]);
        return vb::Variant();
    });
    Method("delproperty",
           [this](com::Args& a) { return vb::Variant(DelProperty(ProcessIdArg(a), NameArg(a))); });
}

vb::Variant ShareProps::GetProperty(int32_t processId, std::string_view name) const {
    if (auto value = table_.Get(processId, name)) return *value;
    // A name never set and one removed raise the same kPropertyNotSet error, naming the property
    // and the process.
    throw vb::Error(
        kPropertyNotSet, kProgId,
        "Property \"" + std::string(name) + "\" is not set for process " + std::to_string(processId));
}

void ShareProps::AddProperty(int32_t processId, std::string_view name, vb::Variant value) {
    table_.Set(processId, name, std::move(value));
}

bool ShareProps::DelProperty(int32_t processId, std::string_view name) {
    return table_.Remove(processId, name);
}

void Register(com::Registry& registry) {
    registry.Register<ShareProps>(kProgId);
}

}  // namespace suite::propsmgr
