// Database files for the data-access tests, made with SQLite directly (opening a connection never creates
// one).
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "support/PgServer.h"

namespace adotest {

// Creates (or extends) the database file and runs `sql` on it in SQLite's own dialect.
inline void MakeDatabase(const std::filesystem::path& file, const std::string& sql = {}) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot create " + file.string());
    }
    char* message = nullptr;
    // One transaction: a schema of many statements is written with one sync instead of one each.
    const std::string script =
        "BEGIN;\n" + (sql.empty() ? std::string("PRAGMA user_version = 1;") : sql) + "\n;COMMIT;";
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
    std::string error = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("setting up " + file.string() + ": " + error);
}

// The account-set connection string the console opens (Initial Catalog last, as the login builds it).
inline std::string AccountConnection(const std::filesystem::path& file,
                                     std::string_view catalog = "AIS_DEMO") {
    return "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" + file.string() +
           ";Initial Catalog=" + std::string(catalog);
}

// The local file's connection string as the console joins it.
inline std::string LocalConnection(const std::filesystem::path& file) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.string() + ";Persist Security Info=False";
}

// The engines an account set can live on: an SQLite file, or a database on the tests' PostgreSQL server.
enum class Engine { File, Server };

inline std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::File ? "File" : "Server";
}

// A fresh account database on `engine`, set up with `sql` -- on the file in SQLite's dialect as MakeDatabase
// runs it, on the server through a connection and its translation -- and its connection string.
inline std::string MakeAccountDatabase(Engine engine, const std::filesystem::path& file,
                                       const std::string& sql, std::string_view catalog = "AIS_DEMO") {
    if (engine == Engine::File) {
        MakeDatabase(file, sql);
        return AccountConnection(file, catalog);
    }
    auto& server = qavtest::PgServer::Shared();
    const std::string cs = server.ConnectionString(server.NewDatabase());
    if (!sql.empty()) {
        ado::Connection cn;
        cn.Open(cs);
        cn.Execute(sql);
    }
    return cs;
}

}  // namespace adotest
