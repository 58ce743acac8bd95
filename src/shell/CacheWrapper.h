// The cache the console hands to components: plain values stay in the process, objects and versioned
// values go to the suite's client cache service, every category is qualified with the process id.
#pragma once

#include <cstdint>
#include <string>

#include "com/Object.h"
#include "startup/CacheFacade.h"

inline constexpr const char* kClientCacheProgID = "ClientCacheService.CacheFacade";
inline constexpr const char* kCacheWrapperSource = "HvMain.CacheWrapper";

class CacheWrapper final : public ClientCacheService::CacheFacade {
public:
    CacheWrapper();
    std::string ClassName() const override { return "CacheWrapper"; }

    void Add(const std::string& strCategory, const std::string& strKey, const vb::Variant& varValue,
             const std::string& strVersion) override;
    void Remove(const std::string& strCategory, const std::string& strKey) override;
    vb::Variant GetItem(const std::string& strCategory, const std::string& strKey,
                        const vb::Variant& vDefault, const vb::Variant& strVersion) override;
    void RemoveCategory(const std::string& strCategory) override;
    void RemoveAll() override;

    // 1 lets RemoveCategory and RemoveAll work; every other wrapper has 0.
    void SetCallLevel(int32_t level) { callLevel_ = level; }

    // The qualified category: the process id, "_" and the category.
    static std::string QualifyCategory(const std::string& category);

private:
    const com::Object& GetInnerCache();
    static int32_t FindLocalItem(const std::string& category, const std::string& key);
    static void AddToLocalIndex(const std::string& category, const std::string& key, const vb::Variant& value,
                                bool noVersion);
    static void RemoveFromLocalIndex(int32_t position);

    int32_t callLevel_ = 0;
    com::Object inner_;
};
