// An account set in a fresh database on the tests' PostgreSQL server, registered in the current home's
// catalogue: the shipped schema, the demo set's first users and its profile, as a station reaches a set
// that lives on a server.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "../common/DemoAccountSet.h"
#include "ado/Connection.h"
#include "suite/catalog/Catalogue.h"
#include "suite/catalog/Password.h"
#include "support/PgServer.h"

namespace qavtest {

// Building an instance creates a new database on the shared server, runs the schema script,
// inserts two users and three profile rows, and registers the set in the current home's catalogue.
class ServerAccountSet {
public:
    explicit ServerAccountSet(std::string number = "101", std::string name = "服务器账套") {
        auto& server = PgServer::Shared();
        const std::string database = server.NewDatabase();
        ado::Connection cn;
        cn.Open(server.ConnectionString(database));
        // The whole schema script is sent in a single Execute call.
        cn.Execute(Resource("sql/account_schema.sql"));
        const catalog::PasswordCost cheap{
            1, 64 * 1024};  // the hash's strength is not what these tests are about
        const std::pair<const char*, const std::string*> users[] = {{"Administrator", &kDemoAdminPassword},
                                                                    {"李秀兰", &kDemoUserPassword}};
        // Inside a braced list, ++id runs before id == 1 is read. So Administrator gets id 1 and
        // the admin flag, and the second user gets id 2, the id PropsString uses by default.
        int id = 0;
        for (const auto& [user, password] : users) {
            // Each user gets a fresh hash, and its salt and iteration count are stored beside it
            // so that a login can recompute it.
            const auto hash = catalog::HashPassword(*password, cheap);
            cn.Execute(
                "INSERT INTO t_User (FUserID, FName, FIsAdmin, FPwdSalt, FPwdIterations, FPwdHash, "
                "FCreateDate)"
                " VALUES (?, ?, ?, ?, ?, ?, ?)",
                {++id, user, id == 1 ? 1 : 0, hash.salt, hash.iterations, hash.hash, "2025-06-18 09:00:00"});
        }
        cn.Execute(
            "INSERT INTO t_SystemProfile (FCategory, FKey, FValue) VALUES ('GL', 'AccountType', '1'),"
            " ('General', 'CompanyType', '1'), ('General', 'CompanyName', '服务器公司')");
        // The two empty braces leave the last two fields at their defaults. Register returns the
        // stored entry, with its id and connection string.
        catalog::NewAccountSet entry{std::move(number), std::move(name), "服务器公司", database, {}, {}};
        // The location takes the same form the server demo tests use: the socket folder as host,
        // the test user, and the other two fields empty.
        entry.server = catalog::ServerLocation{server.socketFolder().string(), "", PgServer::kUser, ""};
        set_ = catalog::Catalogue::Open().Register(entry);
    }

    const catalog::AccountSet& Set() const { return set_; }
    int Id() const { return set_.id; }
    // With the defaults this gives "ConnectString={…};UserName=<second
    // user>;UserID=2;SubID=super;", which names the second user inserted above.
    std::string PropsString(int userId = 2, const std::string& userName = "李秀兰") const {
        return "ConnectString={" + set_.connectionString + "};UserName=" + userName +
               ";UserID=" + std::to_string(userId) + ";SubID=super;";
    }

    static std::string Resource(const std::string& relative) {
        const char* root = std::getenv("QAV_RESOURCES");
        // Without QAV_RESOURCES, four parent_path steps lead from this header through common,
        // suite and tests up to the root, followed by "resources". lexically_normal first removes
        // any ".." in __FILE__ so that the count of steps holds.
        const std::filesystem::path base = root ? std::filesystem::path(root)
                                                : std::filesystem::path(__FILE__)
                                                          .lexically_normal()
                                                          .parent_path()
                                                          .parent_path()
                                                          .parent_path()
                                                          .parent_path() /
                                                      "resources";
        std::ifstream in(base / relative, std::ios::binary);
        // A missing script fails at once, naming the full path that was tried.
        if (!in) throw std::runtime_error("missing resource " + (base / relative).string());
        std::ostringstream text;
        // The file is read whole and in binary mode, so the script reaches Execute byte for byte.
        text << in.rdbuf();
        return text.str();
    }

private:
    catalog::AccountSet set_;
};

}  // namespace qavtest
