// Account-set catalogue over its own small SQLite file.
#include "suite/catalog/Catalogue.h"

#include <ctime>
#include <stdexcept>

#include "ado/ConnectionString.h"
#include "ado/Postgres.h"
#include "runtime/Error.h"
#include "win32/Paths.h"

namespace catalog {
namespace {

// IF NOT EXISTS lets Open run this every time without touching existing rows. FNumber's NOCASE
// collation makes both its uniqueness and the "FNumber = ?1" lookups ignore case, so "a01" and
// "A01" name one account set.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS t_AccountSet (
    FAcctID        INTEGER        PRIMARY KEY,
    FNumber        nvarchar(30)   NOT NULL COLLATE NOCASE UNIQUE,
    FName          nvarchar(80)   NOT NULL,
    FCompanyName   nvarchar(120)  NOT NULL DEFAULT '',
    FDBName        nvarchar(60)   NOT NULL,
    FDBFile        nvarchar(1024) NOT NULL,
    FConnectString nvarchar(2048) NOT NULL,
    FCreateDate    datetime       NOT NULL
);
)sql";

// This column order is the one Read takes by index, 0 to 7.
constexpr std::string_view kColumns =
    "SELECT FAcctID, FNumber, FName, FCompanyName, FDBName, FDBFile, FConnectString, FCreateDate "
    "FROM t_AccountSet ";

// Local time as year-month-day hours:minutes:seconds with fixed-width fields, so the texts sort in
// time order.
std::string Now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The connection string is split at ";" and "=" and the login context cuts it at braces, so none of these
// may appear inside a value.
void CheckConnectionValue(std::string_view what, std::string_view value) {
    // For example, a host "db;x" throws, and a host "db.local" passes.
    if (value.find_first_of(";{}") != std::string_view::npos)
        throw std::invalid_argument(std::string(what) +
                                    " must not contain ';', '{' or '}': " + std::string(value));
}

void CheckDatabaseName(std::string_view name) {
    // An empty name fails, and one character outside A–Z, a–z, 0–9 and '_' fails the whole name,
    // so "acct_01" passes and "acct-01" does not.
    bool ok = !name.empty();
    for (char c : name)
        ok = ok && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    if (!ok)
        throw std::invalid_argument("a database name is made of letters, digits and '_': " +
                                    std::string(name));
}

std::filesystem::path AbsoluteFile(const NewAccountSet& set) {
    // This is the path that gets stored: a relative path is resolved against the current
    // directory, and ".." parts are removed, so "/x/a/../b.db" becomes "/x/b.db".
    return std::filesystem::absolute(set.databaseFile).lexically_normal();
}

AccountSet Read(const db::Statement& row) {
    // server stays empty when the stored string is rejected by ParseServerConnection.
    AccountSet set{static_cast<int>(row.Int(0)),       row.Text(1),  row.Text(2), row.Text(3), row.Text(4),
                   std::filesystem::path(row.Text(5)), std::nullopt, row.Text(6), row.Text(7)};
    try {
        set.server = ParseServerConnection(set.connectionString).server;
    } catch (const std::invalid_argument&) {  // a file's string
    }
    return set;
}

void CheckServer(const ServerLocation& server, std::string_view databaseName) {
    CheckConnectionValue("the server", server.host);
    CheckConnectionValue("the server's port", server.port);
    CheckConnectionValue("the server's user", server.user);
    CheckConnectionValue("the SSL mode", server.sslMode);
    // An empty port passes, and ConnectionString then leaves it out.
    if (server.port.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("a server's port is a number: " + server.port);
    // The built string is parsed back, so a server the parser rejects fails here with
    // invalid_argument rather than going unnoticed when the set is later read.
    ParseServerConnection(ConnectionString(server, databaseName));
}

}  // namespace

std::string ConnectionString(const std::filesystem::path& databaseFile, std::string_view databaseName) {
    // The file path and database name go in unquoted; Validate therefore rejects ';', '{' and '}'
    // in the path and allows only letters, digits and '_' in the name.
    return "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" + databaseFile.string() +
           ";Initial Catalog=" + std::string(databaseName);
}

std::string ConnectionString(const ServerLocation& server, std::string_view databaseName) {
    std::string cs = "Provider=PostgreSQL;Data Source=" + server.host;
    // An empty port, user or SSL mode is left out, so only the host and the database are required.
    if (!server.port.empty()) cs += ";Port=" + server.port;
    if (!server.user.empty()) cs += ";User ID=" + server.user;
    if (!server.sslMode.empty()) cs += ";SSL Mode=" + server.sslMode;
    return cs + ";Initial Catalog=" + std::string(databaseName);
}

ServerDatabase ParseServerConnection(std::string_view connectionString) {
    const auto cs = ado::ConnectionString::Parse(connectionString);
    try {
        const auto provider = cs.Get("Provider");
        // Any other provider, or none, is rejected; a vb::Error while reading the address becomes
        // invalid_argument, so callers catch one type.
        if (!provider || ado::EngineOf(*provider) != ado::Engine::PostgreSQL)
            throw std::invalid_argument("not a PostgreSQL server's connection string (Provider=PostgreSQL)");
        const auto address = ado::detail::ServerAddress::Of(cs);
        return {{address.host, address.port, address.user, address.sslMode}, address.database};
    } catch (const vb::Error& e) {
        throw std::invalid_argument(e.Description());
    }
}

std::filesystem::path Catalogue::DefaultPath() {
    return win32::paths::DataDir() / "AccountSets.db";
}

Catalogue Catalogue::Open(const std::filesystem::path& path) {
    // Creating the parent folders first lets a new catalogue be made in a folder that does not
    // exist yet.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    auto db = db::Database::Open(path, db::Database::Mode::Create);
    db.Exec(kSchema);
    return Catalogue(std::move(db));
}

std::vector<AccountSet> Catalogue::Query(db::Statement& stmt) {
    std::vector<AccountSet> sets;
    while (stmt.Step()) sets.push_back(Read(stmt));
    return sets;
}

std::vector<AccountSet> Catalogue::List() const {
    // Rows are ordered by number, then by id.
    auto stmt = db_.Prepare(std::string(kColumns) + "ORDER BY FNumber, FAcctID");
    return Query(stmt);
}

std::optional<AccountSet> Catalogue::Find(int id) const {
    auto stmt = db_.Prepare(std::string(kColumns) + "WHERE FAcctID = ?1");
    stmt.Bind(1, id);
    auto sets = Query(stmt);
    // FAcctID is the key, so at most one row comes back.
    if (sets.empty()) return std::nullopt;
    return sets.front();
}

std::optional<AccountSet> Catalogue::FindByNumber(std::string_view number) const {
    auto stmt = db_.Prepare(std::string(kColumns) + "WHERE FNumber = ?1");
    stmt.Bind(1, number);
    auto sets = Query(stmt);
    if (sets.empty()) return std::nullopt;
    return sets.front();
}

void Validate(const NewAccountSet& set) {
    if (set.number.empty()) throw std::invalid_argument("an account set needs a number");
    if (set.name.empty()) throw std::invalid_argument("an account set needs a name");
    CheckDatabaseName(set.databaseName);
    // A server set checks its server fields; a file set checks its absolute path, which is the one
    // Register stores.
    if (set.server)
        CheckServer(*set.server, set.databaseName);
    else
        CheckConnectionValue("the account set's file path", AbsoluteFile(set).string());
}

AccountSet Catalogue::Register(const NewAccountSet& set) {
    Validate(set);
    const std::filesystem::path file = set.server ? std::filesystem::path() : AbsoluteFile(set);
    const std::string connectionString = set.server ? ConnectionString(*set.server, set.databaseName)
                                                    : ConnectionString(file, set.databaseName);

    // The lookup and the write share one transaction. Registering a number that already exists, in
    // any letter case, updates that row in place and keeps its FAcctID, storing the number as now
    // spelled.
    db::Transaction tx(db_);
    auto existing = FindByNumber(set.number);
    auto stmt = db_.Prepare(
        existing ? "UPDATE t_AccountSet SET FNumber = ?2, FName = ?3, FCompanyName = ?4, "
                   "FDBName = ?5, FDBFile = ?6, FConnectString = ?7, FCreateDate = ?8 "
                   "WHERE FAcctID = ?1"
                 : "INSERT INTO t_AccountSet (FAcctID, FNumber, FName, FCompanyName, FDBName, "
                   "FDBFile, FConnectString, FCreateDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (existing)
        stmt.Bind(1, existing->id);
    else
        stmt.BindNull(1);
    stmt.Bind(2, set.number)
        .Bind(3, set.name)
        .Bind(4, set.companyName)
        .Bind(5, set.databaseName)
        .Bind(6, file.string())
        .Bind(7, connectionString)
        .Bind(8, Now())
        .Run();
    tx.Commit();
    // The set is read back by number after the commit, so the returned set carries the id SQLite
    // assigned.
    auto stored = FindByNumber(set.number);
    if (!stored) throw db::Error("the account set " + set.number + " was not stored");
    return *stored;
}

bool Catalogue::Remove(int id) {
    auto stmt = db_.Prepare("DELETE FROM t_AccountSet WHERE FAcctID = ?1");
    stmt.Bind(1, id).Run();
    // false when no row had this id.
    return db_.Changes() > 0;
}

}  // namespace catalog
