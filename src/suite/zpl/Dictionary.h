// The foundation library's dictionary: named values of any subtype, kept in the order they were put.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "com/Object.h"
#include "com/Registry.h"
#include "runtime/Strings.h"

namespace zpl {

// Every parameter set of the system is one of these. Keys are texts and compare without regard to case
// ("AcctID" and "acctid" are one key; the spelling first put is kept). Values keep their subtype: a 16-bit
// Integer put is a 16-bit Integer read, and objects are held by reference.
// Late-bound members: Count, Item (the default member; read and write, also by reference),
// Lookup(key[, ignored]), GetValue(key[, default]), RemoveAll.
class Dictionary : public com::Dispatch {
public:
    Dictionary();
    static std::shared_ptr<Dictionary> New() { return com::New<Dictionary>(); }
    std::string ClassName() const override { return "Dictionary"; }

    int32_t Count() const noexcept { return static_cast<int32_t>(entries_.size()); }
    // The value under key; Empty when the key is missing (reading never adds the key).
    vb::Variant Item(std::string_view key) const;
    // Adds the key at the end, or replaces its value where it stands.
    void Put(std::string_view key, vb::Variant value);
    template <std::derived_from<com::Dispatch> T>
    void Put(std::string_view key, const std::shared_ptr<T>& obj) {
        Put(key, vb::Variant(obj));
    }
    // True when the key is present.
    bool Lookup(std::string_view key) const { return Value(key) != nullptr; }
    // The value under key, or fallback when the key is missing.
    vb::Variant GetValue(std::string_view key, vb::Variant fallback) const;
    void RemoveAll() noexcept;
    // The keys in the order they were first put.
    std::vector<std::string> Keys() const;

    // Shorter names for console code: filter->Put("OK", true); if (d->Has("AcctID")) d->Get("AcctID").
    vb::Variant Get(std::string_view key) const { return Item(key); }
    bool Has(std::string_view key) const { return Lookup(key); }
    using com::Dispatch::Get;
    using com::Dispatch::Put;

    // The value under key without a copy; nullptr when the key is missing. Valid until the next change.
    const vb::Variant* Value(std::string_view key) const;

protected:
    // Most dictionaries are filled and read from C++ only (every report filter): the member table is made
    // at the first late-bound call.
    void DeclareLateMembers() override;

private:
    struct Entry {
        std::string key;  // as first put
        size_t hash;      // vb::LCaseHash(key)
        vb::Variant value;
    };
    // Place of the key in entries_, or entries_.size().
    size_t Position(std::string_view key, size_t hash) const;

    // Keys compare as LCase makes them, without a folded copy. A filter holds a few dozen keys: those are
    // found by their hashes in order; a larger dictionary keeps an index of the hashes.
    static constexpr size_t kScanned = 32;
    std::vector<Entry> entries_;                     // in the order the keys were first put
    std::unordered_multimap<size_t, size_t> index_;  // hash -> place; only beyond kScanned entries
};

// Registers the library's creatable classes, "ZPL.Dictionary" and "ZPL.List".
void RegisterClasses(com::Registry& registry = com::Registry::Process());

}  // namespace zpl
