// The catalogue of account sets (AccountSets.db): which account sets exist and how to connect to each.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "suite/catalog/Sqlite.h"

namespace catalog {

struct AccountSet {
    int id = 0;
    std::string number;  // unique, compared without regard to case
    std::string name;
    std::string companyName;
    std::string databaseName;  // the Initial Catalog of the connection string
    std::filesystem::path databaseFile;
    std::string connectionString;
    std::string createdDate;  // 'YYYY-MM-DD hh:mm:ss'
};

struct NewAccountSet {
    std::string number;
    std::string name;
    std::string companyName;
    std::string databaseName;
    std::filesystem::path databaseFile;  // made absolute when registered
};

// The string the console and the components open an account set with. Initial Catalog is the last item:
// readers take the database name from the end of the string.
std::string ConnectionString(const std::filesystem::path& databaseFile, std::string_view databaseName);

// Throws std::invalid_argument when the set cannot be registered: no number or name, a database name that is
// not a plain identifier, or a file path holding ';', '{' or '}' (the connection string could not carry it).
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
