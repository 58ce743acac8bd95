// Owned SQLite handles and statements, and the table of handles that connections to one file share.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "ado/Connection.h"
#include "ado/Session.h"

namespace ado::detail {

// One open database file. Connections opened on the same file in this process share one handle, so a
// temporary table made through one of them is seen through the others; the handle closes with its last user.
class Database final : public Session {
public:
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const noexcept { return db_; }
    const std::string& path() const noexcept { return path_; }

    std::string DataSource() const override { return path_; }
    Dialect dialect() const override { return Dialect::SQLite; }
    RecordsetPtr Run(const Translation& batch, std::string_view source,
                     const std::vector<vb::Variant>& parameters, int64_t& changed) override;
    void RunNative(std::string_view sql) override;
    void Begin(int level) override;
    bool Commit(int level) override;
    void Rollback(int level) override;
    void Abandon() noexcept override;

private:
    friend class Handles;
    Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

    sqlite3* db_;
    std::string path_;
};

// Process-wide table of the handles in use, by the file's canonical path. It only observes: each handle is
// owned by its connections.
class Handles {
public:
    // The handle of an existing database file, shared when one is already open; raises when the file is
    // missing or is not a database. Never creates a file.
    std::shared_ptr<Database> Open(const std::filesystem::path& file);
    // Forgets handles whose connections are all gone.
    void Prune();

    // How long a new handle waits for another's lock, in milliseconds.
    int busyTimeoutMs = kDefaultBusyTimeoutMs;

private:
    std::map<std::string, std::weak_ptr<Database>> open_;
};

// A prepared statement, finalized when it goes.
class Statement {
public:
    // Prepares the first statement of `sql`; `rest` receives the text after it. An empty statement (blanks
    // or comments only) gives an empty Statement.
    Statement(sqlite3* db, std::string_view sql, std::string_view* rest);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const noexcept { return stmt_ != nullptr; }
    sqlite3_stmt* get() const noexcept { return stmt_; }
    // One step: true while it yields a row; raises the database's message on failure.
    bool Step();

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs a statement without results (transaction control), raising the database's message on failure.
void Exec(sqlite3* db, const char* sql);

// Registers the functions translated T-SQL calls (is-date test, date conversion and arithmetic).
void RegisterFunctions(sqlite3* db);

// The database's message for a failed call, raised as the connection's error.
[[noreturn]] void RaiseSqlite(sqlite3* db);

}  // namespace ado::detail
