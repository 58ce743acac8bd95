// The client cache service.
#include "suite/clientcache/CacheService.h"

#include "runtime/Conversion.h"
#include "runtime/Strings.h"

namespace suite::clientcache {

// Keeps one map per process from a case-folded category and key to a value and its version text,
// and exposes it to late-bound callers through CacheFacade. Each CacheFacade method forwards to
// the same Store::Process() object, so what one instance adds, every other instance sees. Keys
// join the lowercased category and key with a 0x1F separator, so RemoveCategory can drop a whole
// category by prefix.
Store& Store::Process() {
    static Store store;
    return store;
}

std::string Store::Key(const std::string& category, const std::string& key) {
    // For example, ("Users", "Admin") becomes "users\x1fadmin". The separator keeps ("ab", "c")
    // apart from ("a", "bc").
    return vb::LCase(category) + '\x1f' + vb::LCase(key);
}

void Store::Add(const std::string& category, const std::string& key, vb::Variant value, std::string version) {
    // Assigning replaces any item already held under the same folded key, version included.
    items_[Key(category, key)] = Item{std::move(value), std::move(version)};
}

const Store::Item* Store::Find(const std::string& category, const std::string& key) const {
    auto it = items_.find(Key(category, key));
    // The pointer stays valid until that item is removed or replaced.
    return it == items_.end() ? nullptr : &it->second;
}

void Store::Remove(const std::string& category, const std::string& key) {
    items_.erase(Key(category, key));
}

void Store::RemoveCategory(const std::string& category) {
    // The prefix includes the separator, so removing "user" leaves the items of "users" alone.
    const std::string prefix = vb::LCase(category) + '\x1f';
    std::erase_if(items_, [&](const auto& entry) { return entry.first.starts_with(prefix); });
}

CacheFacade::CacheFacade() {
    Method("Add", [](com::Args& a) {
        Store::Process().Add(vb::CStr(a[0]), vb::CStr(a[1]), a[2],
                             a.given(3) ? vb::CStr(a[3]) : std::string());
        return vb::Variant();
    });
    Method("GetItem", [](com::Args& a) {
        const std::string category = vb::CStr(a[0]), key = vb::CStr(a[1]);
        const std::string version = a.given(3) ? vb::CStr(a[3]) : std::string();
        const Store::Item* item = Store::Process().Find(category, key);
        // An empty requested version accepts the item whatever version it holds.
        if (item && (version.empty() || item->version == version)) return item->value;
        // The default covers both a missing item and a version mismatch.
        if (a.given(2)) return a[2];
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, "ClientCacheService.CacheFacade",
                        "Could not find cached item \"" + key + "\"!");
    });
    Method("Remove", [](com::Args& a) {
        Store::Process().Remove(vb::CStr(a[0]), vb::CStr(a[1]));
        return vb::Variant();
    });
    Method("RemoveCategory", [](com::Args& a) {
        Store::Process().RemoveCategory(vb::CStr(a[0]));
        return vb::Variant();
    });
    Method("RemoveAll", [](com::Args&) {
        Store::Process().Clear();
        return vb::Variant();
    });
}

void Register(com::Registry& registry) {
    registry.Register<CacheFacade>("ClientCacheService.CacheFacade");
}

}  // namespace suite::clientcache
