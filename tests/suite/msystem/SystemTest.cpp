// The system component reads the module state from the account set's settings.
#include "suite/msystem/System.h"

#include <gtest/gtest.h>

#include "../common/DemoAccountSet.h"
#include "suite/catalog/Sqlite.h"
#include "support/ErrorOf.h"

namespace suite::msystem {
namespace {

TEST(System, ArApInitializedFollowsTheSetting) {
    qavtest::DemoAccountSet demo;
    com::Registry registry;
    Register(registry);
    com::Object sys = registry.Create("QAVMSystem.System");
    EXPECT_EQ(sys.call("ArApInitialized", demo.PropsString()), vb::Variant(true));

    auto db = catalog::db::Database::Open(demo.Set().databaseFile, catalog::db::Database::Mode::ReadWrite);
    const std::pair<const char*, bool> cases[] = {{"0", false}, {" 1 ", true}, {"", false}, {nullptr, false}};
    for (auto [value, initialized] : cases) {
        auto stmt = db.Prepare(
            "UPDATE t_SystemProfile SET FValue = ? WHERE FCategory = 'ARAP' AND FKey = 'Initialized'");
        value ? stmt.Bind(1, value) : stmt.BindNull(1);
        stmt.Run();
        EXPECT_EQ(sys.call("ArApInitialized", demo.PropsString()), vb::Variant(initialized))
            << (value ? value : "Null");
    }
    db.Exec("DELETE FROM t_SystemProfile WHERE FCategory = 'ARAP'");
    EXPECT_EQ(sys.call("ArApInitialized", demo.PropsString()), vb::Variant(false));
    EXPECT_NE(qavtest::ErrorOf([&] { sys.call("ArApInitialized", "UserName=x;"); }).Number(), 0);
}

}  // namespace
}  // namespace suite::msystem
