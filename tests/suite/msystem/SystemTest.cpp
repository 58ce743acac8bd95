// The system component reads the module state from the account set's settings.
#include "suite/msystem/System.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../common/DemoAccountSet.h"
#include "../common/ServerAccountSet.h"
#include "ado/Connection.h"
#include "suite/catalog/Sqlite.h"
#include "support/ErrorOf.h"

namespace suite::msystem {
namespace {

void SetInitialized(const std::string& connectionString, const char* value) {
    ado::Connection cn;
    cn.Open(connectionString);
    cn.Execute("DELETE FROM t_SystemProfile WHERE FCategory = 'ARAP' AND FKey = 'Initialized'");
    cn.Execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('ARAP', 'Initialized', ?)",
               {vb::Variant(value)});
}

// The console makes a new object for every question, as here.
vb::Variant AskFresh(com::Registry& registry, const std::string& props) {
    return registry.Create("QAVMSystem.System").call("ArApInitialized", props);
}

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
        EXPECT_EQ(AskFresh(registry, demo.PropsString()), vb::Variant(initialized))
            << (value ? value : "Null");
    }
    db.Exec("DELETE FROM t_SystemProfile WHERE FCategory = 'ARAP'");
    EXPECT_EQ(sys.call("ArApInitialized", demo.PropsString()), vb::Variant(false));
    EXPECT_NE(qavtest::ErrorOf([&] { sys.call("ArApInitialized", "UserName=x;"); }).Number(), 0);
}

// Each login context reads its own account set, whichever was asked about before; a context whose set
// cannot be opened raises every time, and the others still answer afterwards.
TEST(System, EachLoginContextReadsItsOwnSet) {
    qavtest::DemoAccountSet demo;
    const std::string file = demo.Set().databaseFile.string();
    const std::string copy = (demo.Set().databaseFile.parent_path() / "QAVCOPY.db").string();
    std::filesystem::copy_file(file, copy);
    auto onCopy = [&](std::string text) { return text.replace(text.find(file), file.size(), copy); };
    const std::string copyProps = onCopy(demo.PropsString());
    const std::string copyConnect = onCopy(demo.Set().connectionString);
    SetInitialized(copyConnect, "0");

    com::Registry registry;
    Register(registry);
    std::string missingProps = copyProps;
    missingProps.replace(missingProps.find("QAVCOPY.db"), 10, "QAVNONE.db");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(AskFresh(registry, demo.PropsString()), vb::Variant(true)) << round;
        EXPECT_EQ(AskFresh(registry, copyProps), vb::Variant(false)) << round;
        EXPECT_EQ(AskFresh(registry, copyProps), vb::Variant(false)) << round;
        const vb::Error first = qavtest::ErrorOf([&] { AskFresh(registry, missingProps); });
        const vb::Error again = qavtest::ErrorOf([&] { AskFresh(registry, missingProps); });
        EXPECT_NE(first.Number(), 0) << round;
        EXPECT_EQ(again.Number(), first.Number()) << round;
        EXPECT_EQ(again.Description(), first.Description()) << round;
    }
    EXPECT_EQ(AskFresh(registry, copyProps), vb::Variant(false));
    EXPECT_EQ(AskFresh(registry, demo.PropsString()), vb::Variant(true));
}

// A set on a server whose session the server ended between two questions: the next question opens the
// database again and answers, instead of failing on the lost session.
TEST(System, ALostServerSessionIsReplaced) {
    qavtest::DemoAccountSet home;  // the catalogue the server set is registered in
    qavtest::ServerAccountSet server;
    SetInitialized(server.Set().connectionString, "1");
    com::Registry registry;
    Register(registry);
    EXPECT_EQ(AskFresh(registry, server.PropsString()), vb::Variant(true));
    qavtest::PgServer::Shared().Admin(
        "select pg_terminate_backend(pid) from pg_stat_activity where datname = '" +
        server.Set().databaseName + "'");
    EXPECT_EQ(AskFresh(registry, server.PropsString()), vb::Variant(true));
    SetInitialized(server.Set().connectionString, "0");
    EXPECT_EQ(AskFresh(registry, server.PropsString()), vb::Variant(false));
}

}  // namespace
}  // namespace suite::msystem
