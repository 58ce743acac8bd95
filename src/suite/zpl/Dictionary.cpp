// The foundation library's dictionary and the registration of the library's classes.
#include "suite/zpl/Dictionary.h"

#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "suite/zpl/List.h"

namespace zpl {

namespace {
// A late-bound key: a text as it is, a number as its text (Item(12) is Item("12")).
std::string KeyArg(const com::Args& a) {
    if (!a.given(0)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
    return vb::CStr(a[0]);
}
}  // namespace

Dictionary::Dictionary() = default;

void Dictionary::DeclareLateMembers() {
    Property("Count", [this](com::Args&) { return vb::Long(Count()); });
    Property(
        "Item", [this](com::Args& a) { return Item(KeyArg(a)); },
        [this](com::Args& a, const vb::Variant& v) { Put(KeyArg(a), v); },
        [this](com::Args& a, const vb::Variant& v) { Put(KeyArg(a), v); });
    DefaultMember("Item");
    Method("Lookup", [this](com::Args& a) { return vb::Variant(Lookup(KeyArg(a))); });
    Method("GetValue", [this](com::Args& a) { return GetValue(KeyArg(a), a.valueOr(1, vb::Variant())); });
    Method("RemoveAll", [this](com::Args&) {
        RemoveAll();
        return vb::Variant();
    });
}

size_t Dictionary::Position(std::string_view key, size_t hash) const {
    if (index_.empty()) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].hash == hash && vb::LCaseEqual(entries_[i].key, key)) return i;
        return entries_.size();
    }
    for (auto [it, end] = index_.equal_range(hash); it != end; ++it)
        if (vb::LCaseEqual(entries_[it->second].key, key)) return it->second;
    return entries_.size();
}

const vb::Variant* Dictionary::Value(std::string_view key) const {
    const size_t at = Position(key, vb::LCaseHash(key));
    return at < entries_.size() ? &entries_[at].value : nullptr;
}

vb::Variant Dictionary::Item(std::string_view key) const {
    const vb::Variant* v = Value(key);
    return v ? *v : vb::Variant();
}

void Dictionary::Put(std::string_view key, vb::Variant value) {
    const size_t hash = vb::LCaseHash(key);
    if (const size_t at = Position(key, hash); at < entries_.size()) {
        entries_[at].value = std::move(value);
        return;
    }
    // A report filter takes a few dozen keys: room for the first ones at once instead of growing by doubling.
    if (entries_.empty()) entries_.reserve(16);
    entries_.push_back({std::string(key), hash, std::move(value)});
    try {
        if (!index_.empty()) {
            index_.emplace(hash, entries_.size() - 1);
        } else if (entries_.size() > kScanned) {
            index_.reserve(entries_.size() * 2);
            for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].hash, i);
        }
    } catch (...) {
        index_.clear();
        entries_.pop_back();
        throw;
    }
}

vb::Variant Dictionary::GetValue(std::string_view key, vb::Variant fallback) const {
    const vb::Variant* v = Value(key);
    return v ? *v : std::move(fallback);
}

void Dictionary::RemoveAll() noexcept {
    // Moved out first: releasing a value may run code that reads this dictionary.
    auto gone = std::move(entries_);
    entries_.clear();
    index_.clear();
}

std::vector<std::string> Dictionary::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.key);
    return keys;
}

void RegisterClasses(com::Registry& registry) {
    registry.Register<Dictionary>("ZPL.Dictionary");
    registry.Register<List>("ZPL.List");
}

}  // namespace zpl
