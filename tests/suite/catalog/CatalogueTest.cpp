// The account-set catalogue and the password hashes the login reads.
#include "suite/catalog/Catalogue.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "suite/catalog/Password.h"
#include "support/TempHome.h"

namespace {

using catalog::Catalogue;
using catalog::NewAccountSet;

// Each test runs under a new temporary home, so the default catalogue path and the set files start
// empty.
class CatalogueTest : public ::testing::Test {
protected:
    qavtest::TempHome home;
    // Only builds a path under the home's sets folder; no file is created.
    std::filesystem::path File(const std::string& name) const { return home.path() / "sets" / name; }
};

TEST_F(CatalogueTest, OpensUnderTheDataFolderAndKeepsWhatWasRegistered) {
    auto path = Catalogue::DefaultPath();
    EXPECT_EQ(path, home.path() / "data" / "AccountSets.db");
    {
        auto catalogue = Catalogue::Open();
        EXPECT_TRUE(catalogue.List().empty());
        catalogue.Register(
            {"002", "分公司账套", "江临恒远商贸有限公司东区分公司", "QAVDEMO002", File("b.db")});
        catalogue.Register({"001", "演示账套", "江临恒远商贸有限公司", "QAVDEMO001", File("a.db")});
    }
    auto sets = Catalogue::Open(path).List();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].number, "001");  // listed by number, not by registration
    EXPECT_EQ(sets[0].name, "演示账套");
    EXPECT_EQ(sets[0].companyName, "江临恒远商贸有限公司");
    EXPECT_EQ(sets[0].databaseFile, File("a.db"));
    EXPECT_EQ(sets[0].connectionString, "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" +
                                            File("a.db").string() + ";Initial Catalog=QAVDEMO001");
    // Only the length of the created timestamp is checked, to match the date-and-time layout.
    EXPECT_EQ(sets[0].createdDate.size(), std::string("2025-01-01 00:00:00").size());
    EXPECT_EQ(sets[1].number, "002");

    auto found = Catalogue::Open(path).Find(sets[1].id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->databaseName, "QAVDEMO002");
    // An id larger than the sum of both ids can be neither of them. For example, ids 1 and 2 give
    // 4, and Find returns empty.
    EXPECT_FALSE(Catalogue::Open(path).Find(sets[0].id + sets[1].id + 1));
}

TEST_F(CatalogueTest, RegisteringTheSameNumberReplacesTheEntryAndKeepsItsId) {
    auto catalogue = Catalogue::Open();
    auto first = catalogue.Register({"A01", "旧账套", "旧公司", "OLDSET", File("old.db")});
    auto other = catalogue.Register({"B01", "另一账套", "", "OTHER", File("other.db")});
    // The number "a01" still matches "A01", so numbers are compared without case and the first
    // entry is replaced, not joined by a third.
    auto second = catalogue.Register({"a01", "新账套", "新公司", "NEWSET", File("new.db")});

    // The replacement keeps the id of the first registration, so lookups by that id still find it.
    EXPECT_EQ(second.id, first.id);
    auto sets = catalogue.List();
    ASSERT_EQ(sets.size(), 2u);
    auto replaced = catalogue.Find(first.id);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->name, "新账套");
    EXPECT_EQ(replaced->databaseFile, File("new.db"));
    EXPECT_EQ(replaced->connectionString.substr(replaced->connectionString.rfind(';')),
              ";Initial Catalog=NEWSET");
    EXPECT_EQ(catalogue.Find(other.id)->name, "另一账套");
}

TEST_F(CatalogueTest, RelativeFilesAreStoredAbsolute) {
    auto catalogue = Catalogue::Open();
    // A relative path with ".." is made absolute and normalised before it is stored. The expected
    // path is resolved against the current directory, not the home.
    auto set = catalogue.Register({"001", "演示账套", "", "QAVDEMO001", "sets/../sets/demo.db"});
    EXPECT_TRUE(set.databaseFile.is_absolute());
    EXPECT_EQ(set.databaseFile, std::filesystem::absolute("sets/demo.db"));
}

TEST_F(CatalogueTest, RefusesWhatAConnectionStringCannotCarry) {
    struct Case {
        const char* what;
        NewAccountSet set;
    };
    // Each case breaks one field that goes into the connection string: an empty value, a blank, a
    // ';' or a brace.
    const Case cases[] = {
        {"no number", {"", "账套", "", "DB1", File("a.db")}},
        {"no name", {"001", "", "", "DB1", File("a.db")}},
        {"empty database name", {"001", "账套", "", "", File("a.db")}},
        {"database name with a blank", {"001", "账套", "", "DB 1", File("a.db")}},
        {"database name with ';'", {"001", "账套", "", "DB1;x=y", File("a.db")}},
        {"path with ';'", {"001", "账套", "", "DB1", File("a;b.db")}},
        {"path with a brace", {"001", "账套", "", "DB1", File("a}b.db")}},
    };
    auto catalogue = Catalogue::Open();
    for (const auto& c : cases) EXPECT_THROW(catalogue.Register(c.set), std::invalid_argument) << c.what;
    // No refused registration leaves a partial entry behind.
    EXPECT_TRUE(catalogue.List().empty());
}

TEST_F(CatalogueTest, ASetOnAServerIsStoredAsItsServerAndDatabaseWithoutAPassword) {
    auto catalogue = Catalogue::Open();
    // A server set has no file, only a location of host, port, user and SSL mode. The expected
    // strings show that empty fields are left out.
    NewAccountSet local{"S01", "服务器账套",
                        "",    "qav_sales",
                        {},    catalog::ServerLocation{"/run/postgresql", "5433", "qav", ""}};
    NewAccountSet remote{"S02", "远程账套",
                         "",    "qav_hq",
                         {},    catalog::ServerLocation{"db.example.com", "", "", "verify-full"}};
    catalogue.Register(local);
    catalogue.Register(remote);
    catalogue.Register({"F01", "文件账套", "", "FILESET", File("f.db")});
    const auto sets = catalogue.List();
    ASSERT_EQ(sets.size(), 3u);
    // Listed by number, the file set F01 comes first and has no server.
    EXPECT_FALSE(sets[0].server);
    EXPECT_EQ(
        sets[1].connectionString,
        "Provider=PostgreSQL;Data Source=/run/postgresql;Port=5433;User ID=qav;Initial Catalog=qav_sales");
    EXPECT_EQ(sets[1].server, local.server);
    EXPECT_TRUE(sets[1].databaseFile.empty());
    EXPECT_EQ(sets[2].connectionString,
              "Provider=PostgreSQL;Data Source=db.example.com;SSL Mode=verify-full;Initial Catalog=qav_hq");

    // The string a user gives for a server set reads back as the same place.
    const auto parsed = catalog::ParseServerConnection(sets[1].connectionString);
    EXPECT_EQ(parsed.server, local.server);
    EXPECT_EQ(parsed.database, "qav_sales");
}

TEST_F(CatalogueTest, RefusesAServerTheDataLayerWouldRefuse) {
    using catalog::ServerLocation;
    // A network host is accepted only with "verify-full"; "require" or no mode is refused. A
    // separator smuggled into a field or a port that is not a number is refused too.
    const std::pair<const char*, ServerLocation> cases[] = {
        {"no host", {"", "", "", ""}},
        {"another machine without verification", {"db.example.com", "", "", "require"}},
        {"an address without verification", {"10.1.2.3", "", "", ""}},
        {"a password smuggled into the host", {"/run/postgresql;Password=x", "", "", ""}},
        {"a port that is no number", {"/run/postgresql", "54x", "", ""}},
        {"a user with a brace", {"/run/postgresql", "", "q}v", ""}},
    };
    auto catalogue = Catalogue::Open();
    for (const auto& [what, server] : cases) {
        NewAccountSet set{"S01", "账套", "", "qav_sales", {}, server};
        EXPECT_THROW(catalogue.Register(set), std::invalid_argument) << what;
    }
    EXPECT_TRUE(catalogue.List().empty());
    // Parsing refuses a string that carries a password, one with a provider other than PostgreSQL,
    // and one with no Initial Catalog.
    for (const char* cs : {"Provider=PostgreSQL;Data Source=/run/postgresql;Initial Catalog=a;Password=x",
                           "Provider=SQLOLEDB.1;Data Source=a.db;Initial Catalog=a",
                           "Provider=PostgreSQL;Data Source=/run/postgresql"})
        EXPECT_THROW(catalog::ParseServerConnection(cs), std::invalid_argument) << cs;
}

TEST_F(CatalogueTest, RemoveTakesOutOneEntry) {
    auto catalogue = Catalogue::Open();
    auto a = catalogue.Register({"001", "甲", "", "A", File("a.db")});
    auto b = catalogue.Register({"002", "乙", "", "B", File("b.db")});
    // Remove reports whether it found the entry, so a second removal of the same id returns false.
    EXPECT_TRUE(catalogue.Remove(a.id));
    EXPECT_FALSE(catalogue.Remove(a.id));
    ASSERT_EQ(catalogue.List().size(), 1u);
    EXPECT_EQ(catalogue.List()[0].id, b.id);
}

// Argon2id at a small cost: its strength is not what these tests are about.
constexpr catalog::PasswordCost kCheap{1, 64 * 1024};

TEST(PasswordTest, OnlyTheRightPasswordVerifiesInBothForms) {
    // The empty password is included: both forms must hash and verify it, and adding one character
    // must make it fail.
    for (const char* password : {"", "secret", "密码123"}) {
        auto argon = catalog::HashPassword(password, kCheap);
        // Argon2id keeps its tag and salt inside one encoded string, so the separate salt stays
        // empty. PBKDF2 stores salt and iteration count apart, with a 64-character hash.
        EXPECT_EQ(argon.hash.rfind("$argon2id$", 0), 0u);
        EXPECT_TRUE(argon.salt.empty());
        auto pbkdf2 = catalog::HashPasswordPbkdf2(password, 1000);
        EXPECT_EQ(pbkdf2.iterations, 1000);
        EXPECT_EQ(pbkdf2.hash.size(), 64u);
        for (const auto& stored : {argon, pbkdf2}) {
            EXPECT_TRUE(catalog::VerifyPassword(password, stored)) << password;
            EXPECT_FALSE(catalog::VerifyPassword(std::string(password) + "x", stored)) << password;
        }
    }
}

TEST(PasswordTest, SaltMakesEqualPasswordsHashDifferently) {
    auto a = catalog::HashPassword("", kCheap);
    auto b = catalog::HashPassword("", kCheap);
    EXPECT_NE(a.hash, b.hash);
    auto c = catalog::HashPasswordPbkdf2("", 1000);
    auto d = catalog::HashPasswordPbkdf2("", 1000);
    // Each call draws a fresh salt, so even the empty password hashes differently twice.
    EXPECT_NE(c.salt, d.salt);
    EXPECT_NE(c.hash, d.hash);
}

TEST(PasswordTest, DamagedStoredHashesNeverVerify) {
    auto good = catalog::HashPasswordPbkdf2("pw", 1000);
    auto argon = catalog::HashPassword("pw", kCheap);
    // The damaged forms are cut or altered hash text, a missing salt, a zero or changed iteration
    // count, cut Argon2id strings, and an Argon2id string given a salt or an iteration count. Each
    // must return false.
    catalog::PasswordHash damaged[] = {
        {good.salt, good.iterations, good.hash.substr(2)},
        {good.salt, good.iterations, "zz" + good.hash.substr(2)},
        {"", good.iterations, good.hash},
        {good.salt, 0, good.hash},
        {good.salt, good.iterations + 1, good.hash},
        {"", 0, argon.hash.substr(0, argon.hash.size() - 2)},
        {"", 0, argon.hash.substr(0, 12)},
        {"", 0, "$argon2id$"},
        {"ab", 0, argon.hash},
        {"", 5, argon.hash},
    };
    for (const auto& d : damaged) EXPECT_FALSE(catalog::VerifyPassword("pw", d)) << d.hash;
}

TEST(PasswordTest, OnlyTodaysFormAndCostNeedNoRehash) {
    // A PBKDF2 hash, or Argon2id at less than the default cost, needs rehashing; only HashPassword
    // at its default cost does not.
    EXPECT_TRUE(catalog::NeedsRehash(catalog::HashPasswordPbkdf2("pw", 1000)));
    EXPECT_TRUE(catalog::NeedsRehash(catalog::HashPassword("pw", kCheap)));
    EXPECT_FALSE(catalog::NeedsRehash(catalog::HashPassword("pw")));
}

}  // namespace
