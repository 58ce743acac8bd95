// The catalogue of account sets (AccountSets.db): which account sets exist and how to connect to each -- an
// SQLite file, or a database on a PostgreSQL server.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/catalog/Sqlite.h"

namespace catalog {

// A PostgreSQL server an account set lives on. No password: libpq reads it from its password file
// (PGPASSFILE, ~/.pgpass) or PGPASSWORD, so neither the catalogue nor a login context ever holds one.
struct ServerLocation {
    std::string host;     // a host name or address, or an absolute socket folder
    std::string port;     // empty: libpq's default
    std::string user;     // empty: libpq's default
    std::string sslMode;  // "verify-full" is required for a server on another machine
    bool operator==(const ServerLocation&) const = default;
};

// A set's database on a server, as a connection string names it.
struct ServerDatabase {
    ServerLocation server;
    std::string database;
};

struct AccountSet {
    int id = 0;
    std::string number;  // unique, compared without regard to case
    std::string name;
    std::string companyName;
    std::string databaseName;              // the Initial Catalog of the connection string
    std::filesystem::path databaseFile;    // empty for a set on a server
    std::optional<ServerLocation> server;  // the server of a set that lives on one
    std::string connectionString;
    std::string createdDate;  // 'YYYY-MM-DD hh:mm:ss'
};

struct NewAccountSet {
    std::string number;
    std::string name;
    std::string companyName;
    std::string databaseName;            // on a server: the database's name there
    std::filesystem::path databaseFile;  // made absolute when registered; not used for a set on a server
    std::optional<ServerLocation> server =
        std::nullopt;  // given: the set lives in the database databaseName there
};

// The string the console and the components open an account set with. Initial Catalog is the last item:
// readers take the database name from the end of the string.
std::string ConnectionString(const std::filesystem::path& databaseFile, std::string_view databaseName);
// "Provider=PostgreSQL;Data Source=<host>[;Port=..][;User ID=..][;SSL Mode=..];Initial Catalog=<database>".
std::string ConnectionString(const ServerLocation& server, std::string_view databaseName);

// The server and database a "Provider=PostgreSQL" connection string names. Throws std::invalid_argument for
// another provider, a string naming no server or database, one holding a password, or a server on another
// machine without "SSL Mode=verify-full" -- the rules the data layer opens it with.
ServerDatabase ParseServerConnection(std::string_view connectionString);

// Throws std::invalid_argument when the set cannot be registered: no number or name, a database name that is
// not a plain identifier, a file path or server value holding ';', '{' or '}' (the connection string could
// not carry it), or a server the data layer would refuse (see ParseServerConnection).
void Validate(const NewAccountSet& set);

class Catalogue {
public:
    // <DataDir>/AccountSets.db
    static std::filesystem::path DefaultPath();

    // Opens the catalogue, creating the file (and its folder) when it does not exist yet.
    static Catalogue Open(const std::filesystem::path& path = DefaultPath());

    // Every account set, ordered by number.
    std::vector<AccountSet> List() const;
    std::optional<AccountSet> Find(int id) const;
    std::optional<AccountSet> FindByNumber(std::string_view number) const;

    // Adds an account set, or replaces the one with the same number (which keeps its id, so a login that
    // remembers the id finds the new set). Throws std::invalid_argument for a value that cannot be stored
    // in a connection string.
    AccountSet Register(const NewAccountSet& set);

    // False when no account set has this id.
    bool Remove(int id);

private:
    explicit Catalogue(db::Database db) : db_(std::move(db)) {}
    static std::vector<AccountSet> Query(db::Statement& stmt);
    mutable db::Database db_;
};

}  // namespace catalog
