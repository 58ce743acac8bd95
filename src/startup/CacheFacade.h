// The interface of the suite's client cache service, which the console's cache wrapper also implements.
#pragma once

#include <string>

#include "com/Dispatch.h"

namespace ClientCacheService {

// Components reach a cache by member name as well, so the interface derives virtually from Dispatch and the
// implementing class declares the same five members in its member table.
struct CacheFacade : virtual com::Dispatch {
    virtual void Add(const std::string& strCategory, const std::string& strKey, const vb::Variant& varValue,
                     const std::string& strVersion) = 0;
    virtual void Remove(const std::string& strCategory, const std::string& strKey) = 0;
    // vDefault and strVersion are optional: vb::Missing when the caller leaves them out.
    virtual vb::Variant GetItem(const std::string& strCategory, const std::string& strKey,
                                const vb::Variant& vDefault, const vb::Variant& strVersion) = 0;
    virtual void RemoveCategory(const std::string& strCategory) = 0;
    virtual void RemoveAll() = 0;
};

}  // namespace ClientCacheService
