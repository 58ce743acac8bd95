// The account component answers from the catalogue.
#include "suite/svrmgr/clsAct.h"

#include <gtest/gtest.h>

#include "../common/DemoAccountSet.h"
#include "support/ErrorOf.h"

namespace suite::svrmgr {
namespace {

TEST(clsAct, NamesTheAccountSetsOfTheCatalogue) {
    qavtest::DemoAccountSet demo;
    com::Registry registry;
    Register(registry);
    // Register fills a registry local to the test, and the component is created from that one.
    com::Object act = registry.Create("QAVSvrmgr.clsAct");
    EXPECT_EQ(act.call("GetAccountName", demo.Id()), vb::Variant("演示账套"));
    // The id given as its decimal text names the same account set as the number does.
    EXPECT_EQ(act.call("GetAccountName", std::to_string(demo.Id())), vb::Variant("演示账套"));
    // An id one past the demo's is not in the catalogue, so the call raises kUnknownAccountSet.
    EXPECT_EQ(qavtest::ErrorOf([&] { act.call("GetAccountName", demo.Id() + 1); }).Number(),
              kUnknownAccountSet);
}

}  // namespace
}  // namespace suite::svrmgr
