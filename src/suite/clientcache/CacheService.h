// "ClientCacheService.CacheFacade": the suite's client cache service, shared by every component of the
// machine's console processes (here: of this process).
#pragma once

#include <map>
#include <string>

#include "com/Dispatch.h"
#include "com/Registry.h"

namespace suite::clientcache {

// Late-bound members (categories and keys compare without regard to case):
//   Add(category, key, value, version)          stores the value (an object is held by reference) with its
//                                                version text ("" for none), replacing an item of that key
//   GetItem(category, key[, default][, version]) the value; with a version given, only an item of that very
//                                                version counts; a missing item gives the default, or error 5
//                                                when none was given
//   Remove(category, key)                        drops the item; an item that is not held is no error
//   RemoveCategory(category), RemoveAll()
class CacheFacade final : public com::Dispatch {
public:
    CacheFacade();
    std::string ClassName() const override { return "CacheFacade"; }
};

// The items every instance shares.
class Store {
public:
    static Store& Process();
    struct Item {
        vb::Variant value;
        std::string version;
    };
    void Add(const std::string& category, const std::string& key, vb::Variant value, std::string version);
    const Item* Find(const std::string& category, const std::string& key) const;
    void Remove(const std::string& category, const std::string& key);
    void RemoveCategory(const std::string& category);
    void Clear() { items_.clear(); }
    size_t Count() const { return items_.size(); }

private:
    static std::string Key(const std::string& category, const std::string& key);
    std::map<std::string, Item> items_;  // folded "category\x1fkey" -> item
};

void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::clientcache
