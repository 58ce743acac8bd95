// The suite's shared property store: named values and object references kept per process id.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "com/Dispatch.h"
#include "com/Registry.h"
#include "runtime/Strings.h"

namespace suite::propsmgr {

// The error GetProperty raises for a property that was never written (or was removed) for that process.
// Callers that collect a set of properties count on it to tell "not there" from "there and empty".
inline constexpr int32_t kPropertyNotSet = vb::ErrNum::ObjectError + 1;

// Every property of the process, whatever object wrote it: all store objects share this one table, as all
// clients of the suite's store saw the same properties. Names compare without regard to case; the spelling
// first written is kept.
class PropertyTable {
public:
    static PropertyTable& Process();
    // Forgets every property (tests start from an empty store).
    void Reset() noexcept;

    void Set(int32_t processId, std::string_view name, vb::Variant value);
    std::optional<vb::Variant> Get(int32_t processId, std::string_view name) const;
    // False when there was nothing to remove.
    bool Remove(int32_t processId, std::string_view name);

private:
    struct Entry {
        std::string name;
        vb::Variant value;
    };
    // folded name -> entry; a name is looked up as the caller spells it
    std::map<int32_t, std::unordered_map<std::string, Entry, vb::LCaseHasher, vb::LCaseEqualTo>> byProcess_;
};

// "QAVPropsMgr.ShareProps". Late-bound members, each taking the process id (a number, or its decimal text)
// and the property name first:
//   GetProperty(pid, name)         the value as written (an object reference stays one); error
//   kPropertyNotSet
//                                  when the property is not there
//   addproperty(pid, name, value)  adds the property or replaces its value
//   delproperty(pid, name)         removes it; True when it was there (removing a missing one is no error)
class ShareProps final : public com::Dispatch {
public:
    explicit ShareProps(PropertyTable& table = PropertyTable::Process());
    std::string ClassName() const override { return "ShareProps"; }

    vb::Variant GetProperty(int32_t processId, std::string_view name) const;
    void AddProperty(int32_t processId, std::string_view name, vb::Variant value);
    bool DelProperty(int32_t processId, std::string_view name);

private:
    PropertyTable& table_;
};

// Registers "QAVPropsMgr.ShareProps".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::propsmgr
