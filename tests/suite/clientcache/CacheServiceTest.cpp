// The client cache service: items by category and key, versions, defaults and removals.
#include <gtest/gtest.h>

#include "suite/clientcache/CacheService.h"
#include "support/ErrorOf.h"

namespace {

TEST(ClientCache, VersionsDefaultsAndRemovals) {
    // Items live in a store for the whole process, not in each facade. Clear empties it so that
    // earlier tests cannot leave items behind.
    suite::clientcache::Register();
    suite::clientcache::Store::Process().Clear();
    com::Object cache = com::CreateObject("ClientCacheService.CacheFacade");
    com::Object other = com::CreateObject("ClientCacheService.CacheFacade");
    cache.call("Add", "42_Rates", "USD", 7.1, "2025-06");
    // Every instance sees the same items; case does not matter.
    EXPECT_EQ(other.call("GetItem", "42_rates", "usd"), vb::Variant(7.1));
    // The fourth argument is a version. With "2025-06" the stored value comes back. With "2025-07"
    // the third argument, 0, is returned instead.
    EXPECT_EQ(other.call("GetItem", "42_Rates", "USD", 0, "2025-06"), vb::Variant(7.1));
    EXPECT_EQ(other.call("GetItem", "42_Rates", "USD", 0, "2025-07"), vb::Variant(0));
    // A missing key with no default raises error 5 rather than returning Empty.
    EXPECT_EQ(qavtest::ErrorNumberOf([&] { other.call("GetItem", "42_Rates", "EUR"); }), 5);

    cache.call("Add", "42_Rates", "EUR", 7.8, "");
    cache.call("Add", "43_Rates", "EUR", 7.9, "");
    // Removing a key that is not there raises nothing.
    cache.call("Remove", "42_Rates", "none");
    // Category names match case-insensitively, so "42_RATES" drops both items of "42_Rates".
    // "43_Rates" is kept.
    cache.call("RemoveCategory", "42_RATES");
    EXPECT_EQ(cache.call("GetItem", "42_Rates", "EUR", "gone"), vb::Variant("gone"));
    EXPECT_EQ(cache.call("GetItem", "43_Rates", "EUR"), vb::Variant(7.9));
    cache.call("RemoveAll");
    EXPECT_EQ(suite::clientcache::Store::Process().Count(), 0u);
}

}  // namespace
