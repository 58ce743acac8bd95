// Owned SQLite handles and statements, and the table of handles that connections to one file share.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ado/Connection.h"
#include "ado/Session.h"
#include "ado/StatementCache.h"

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
    // After the outermost transaction: the temporary tables go back to keeping no journal.
    void Ended() noexcept;
    // A statement about a kept temporary table (see kept_): run as it stands, run as `rewritten` (naming the
    // table that stands for one), or answered here.
    enum class Kept { Run, Rewritten, Done };
    Kept KeepTemporaryTable(const std::string& sql, std::string& rewritten);
    // Drops every table that stands for `name` (folded) and forgets it.
    void ForgetKeptTable(const std::string& name);
    // Leaves only the tables that stand, under their own names: before a transaction, a native statement or a
    // look at the schema.
    void SettleKeptTables();

    sqlite3* db_;
    std::string path_;
    // The same texts come again and again; preparing one costs more than running it on a small set.
    StatementCache statements_;
    // Report batches drop and make the same temporary tables on every run, and every statement that reads one
    // is prepared again whenever the temporary tables' schema changed. A table made by a plain CREATE TABLE is
    // kept here by its name (folded) with the texts that made it: dropping it empties it instead, and making
    // it again with a text seen before finds that table standing. A few definitions of one name (a component
    // that fills "#DATA" for customers, then for suppliers) each keep a table of their own, "<name>~<n>" for
    // the second on, and the statements that name the table are run naming the one that stands for it. Any
    // other statement that names a table dropped so drops it first for real; a transaction, a native statement
    // and a look at the schema first leave only the standing tables, under their own names (so a rollback
    // brings back tables the engine knows of).
    struct KeptTable {
        std::vector<std::string> creates;  // variant k is the table Physical(name, k)
        int current = 0;                   // the variant that stands for the table; -1: dropped
        static std::string Physical(const std::string& name, int variant);
    };
    static constexpr size_t kKeptVariants = 4;
    std::map<std::string, KeptTable> kept_;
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
    // The canonical path of a path as given, with the identity of the file it named then: finding it costs
    // a look at every folder on the way, and the console opens the same few files again and again.
    struct Resolved {
        uint64_t device;
        uint64_t inode;
        std::string canonical;
    };
    std::string CanonicalOf(const std::filesystem::path& file);

    std::map<std::string, std::weak_ptr<Database>> open_;
    std::map<std::string, Resolved> resolved_;
};

// Runs a statement without results (transaction control), raising the database's message on failure.
void Exec(sqlite3* db, const char* sql);

// Registers the functions translated T-SQL calls (is-date test, date conversion and arithmetic).
void RegisterFunctions(sqlite3* db);

// The database's message for a failed call, raised as the connection's error.
[[noreturn]] void RaiseSqlite(sqlite3* db);

}  // namespace ado::detail
