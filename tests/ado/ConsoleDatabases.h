// The console's two databases for tests: an account set from the shipped schema and the local file with its
// delivered rows, both real SQLite files opened with the strings the console builds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ado/AdoTestFiles.h"
#include "ado/Connection.h"
#include "dashboard/ReportTableScript.h"
#include "support/TempHome.h"

namespace adotest {

// The dashboard's create script of its report table.
using dashboard::kCreateReportTableScript;

inline std::string ReadResource(const std::string& relative) {
    // ctest names the folder; a test run by hand finds it beside the sources.
    const char* root = std::getenv("QAV_RESOURCES");
    const std::filesystem::path base =
        root ? std::filesystem::path(root)
             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
    std::ifstream in(base / relative, std::ios::binary);
    if (!in) throw std::runtime_error("missing resource " + (base / relative).string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The account set on the engine `engine()` names (a file unless a parameterised test says otherwise); the
// local file is always a file.
class ConsoleDatabases : public ::testing::Test {
protected:
    virtual Engine engine() const { return Engine::File; }

    void SetUp() override {
        accountFile = home.path() / "AIS20260101.db";
        localFile = home.path() / "QAV_Mird.dat";
        account =
            MakeAccountDatabase(engine(), accountFile, ReadResource("sql/account_schema.sql"), "AIS20260101");
        MakeDatabase(localFile, ReadResource("sql/local_file.sql"));
        main = Open(account);
        local = Open(LocalConnection(localFile));
    }

    static ado::ConnectionPtr Open(const std::string& connectionString) {
        auto cn = std::make_shared<ado::Connection>();
        cn->CursorLocation(ado::adUseClient);
        cn->Open(connectionString);
        return cn;
    }

    // The values of one column over every record of a recordset, as text (Null as "<null>").
    static std::vector<std::string> Texts(ado::Recordset& rs, const char* field) {
        std::vector<std::string> out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const vb::Variant v = rs.Fields()[field].Value();
            out.push_back(vb::IsNull(v)                     ? "<null>"
                          : v.is(vb::Variant::Kind::String) ? v.asString()
                                                            : "<number>");
        }
        return out;
    }

    // The first field of the first record of a query.
    vb::Variant Scalar(ado::Connection& cn, const std::string& sql) {
        auto rs = cn.Execute(sql);
        return rs->Eof() ? vb::Variant() : rs->Fields()[0].Value();
    }

    // The temporary tables alive on the account set's session.
    vb::Variant TemporaryTables() {
        return Scalar(*main,
                      engine() == Engine::File
                          ? "select count(*) from tempdb.sqlite_master"
                          : "select count(*) from pg_class where relpersistence = 't' and relkind = 'r'");
    }

    qavtest::TempHome home;
    std::filesystem::path accountFile, localFile;
    std::string account;  // the account set's connection string
    ado::ConnectionPtr main, local;
};

// The same on each engine of the test's parameter.
class ConsoleDatabasesOnEngines : public ConsoleDatabases, public ::testing::WithParamInterface<Engine> {
protected:
    Engine engine() const override { return GetParam(); }
};

}  // namespace adotest
