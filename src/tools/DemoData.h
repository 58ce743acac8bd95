// Generation of a complete demo account set for a small trading company, and its registration.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "suite/catalog/Catalogue.h"
#include "suite/catalog/Password.h"

namespace demodata {

struct Options {
    std::chrono::year_month_day today{};  // the day the documents lead up to (and a few go beyond)
    std::optional<std::chrono::year_month_day>
        start;           // start of the books; default January 1 of today's year
    int weeksAhead = 3;  // documents continue this far past today
    std::uint64_t seed = 1;
    long documents = 3000;  // orders, stock bills, invoices, receipts and payments

    std::string number = "001";
    std::string name = "演示账套";
    std::string company = "江临恒远商贸有限公司";
    std::string databaseName;   // default "QAVDEMO" + number
    std::filesystem::path out;  // default <DataDir>/accounts/<databaseName>.db
    // Given: the set goes into this empty database on a PostgreSQL server instead of a file (out and
    // databaseName are then not used).
    std::optional<catalog::ServerDatabase> server;
    std::filesystem::path catalogue;  // default <DataDir>/AccountSets.db
    bool registerInCatalogue = true;

    std::string adminPassword;  // the administrator's, empty by default
    std::string userPassword;   // the other demo users'
    catalog::PasswordCost passwordCost = catalog::kPasswordCost;

    std::function<void(const std::string&)> progress;  // told now and then on long runs; may be empty
};

struct Result {
    std::filesystem::path file;  // empty for a set on a server
    int accountSetId = 0;        // 0 when not registered
    long documents = 0;
    long lines = 0;
};

// The smallest --documents that still leaves room for every kind of document.
inline constexpr long kMinimumDocuments = 50;
// Sets of fewer documents are made too quickly to tell the progress.
inline constexpr long kProgressFromDocuments = 20000;

// Writes the account set to a temporary file beside the target and moves it into place only when complete,
// so a failed run never damages an existing set. Throws std::invalid_argument for unusable options.
Result Generate(const Options& options);

// This run's temporary file for the target ("<file>.tmp.<process id>"); removes the temporaries that runs
// which were killed left beside it.
std::filesystem::path TemporaryFor(const std::filesystem::path& file);

// The files the engine keeps beside a database file: its write-ahead log and the log's index, and the
// rollback journal.
inline constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Raises when a program has the account file open: its connections would go on in the replaced file, and the
// last of them to close would take the new file's log beside it for the old one's and remove it.
void RefuseIfInUse(const std::filesystem::path& file);

// Moves a complete new file `made` over the account file `file`, removing the old file's companions first;
// refused while a program has `file` open.
void ReplaceAccountFile(const std::filesystem::path& made, const std::filesystem::path& file);

// Strict "YYYY-MM-DD" of a real calendar day.
std::optional<std::chrono::year_month_day> ParseDate(std::string_view text);
std::string FormatDate(std::chrono::year_month_day date);

std::string DefaultDatabaseName(std::string_view number);
std::filesystem::path DefaultAccountFile(std::string_view databaseName);

// The text of resources/sql/account_schema.sql.
std::string_view AccountSchemaSql();

}  // namespace demodata
