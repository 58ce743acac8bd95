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
#include "ado/KeptTables.h"
#include "ado/Session.h"
#include "ado/StatementCache.h"

namespace ado::detail {

// The page cache of an account file's handle, in KiB. The pages the figures read again on every refresh (the
// ledger's balances, the stock balances' index) outgrow the engine's 2 MiB default at about a million
// document lines, and each refresh then reads them again from the system; 8 MiB holds them at twice that.
// The cache grows only as pages are read.
inline constexpr int kAccountCacheKiB = 8192;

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
    std::optional<vb::Variant> RunValue(const Translation& batch, const std::vector<vb::Variant>& parameters,
                                        int64_t& changed) override;
    void RunNative(std::string_view sql) override;
    void Begin(int level) override;
    bool Commit(int level) override;
    void Rollback(int level) override;
    void Abandon() noexcept override;
    void HoldReads() override;
    void ReleaseReads() noexcept override;
    // The file's data version as well: it changes with every change of the file, by any connection or
    // process (seen from the next statement that reads it on).
    uint64_t SchemaStamp() const override;
    std::optional<ColumnFacts> Column(std::string_view table, std::string_view column) override;

private:
    friend class Handles;
    Database(sqlite3* db, std::string path);
    // Runs a batch as Run describes; `take(statement, row)` reads the first statement that yields a rowset,
    // its first step taken (`row`: it yielded one), and leaves it stepped to its end.
    template <class Take>
    void RunBatch(const Translation& batch, const std::vector<vb::Variant>& parameters, int64_t& changed,
                  Take&& take);
    // After the outermost transaction: the temporary tables go back to keeping no journal.
    void Ended() noexcept;
    // Whether the shared read of ReadTogether is open (the engine ends it by itself after some failures).
    bool Reading() noexcept;
    // Whether a transaction of the connections (BeginTrans) is open.
    bool InTransaction() noexcept;
    // Before a statement while reads are held: one that writes only the temporary tables joins the shared
    // read (begun now if need be); one that writes anything else ends it and runs on its own.
    void ShareRead(bool writesOutside);
    void EndReading() noexcept;
    // Runs one of the shared read's own statements, prepared on first use: it begins and ends with almost
    // every figure, and parsing it each time cost as much as running it. The engine's result code.
    int StepOwn(sqlite3_stmt*& statement, const char* sql) noexcept;
    // The authorizer: guards the temporary tables' database and notes what a statement being prepared writes.
    static int Authorize(void* self, int action, const char* name, const char*, const char* schema,
                         const char*);

    sqlite3* db_;
    std::string path_;
    // The same texts come again and again; preparing one costs more than running it on a small set.
    StatementCache statements_;
    // Report batches drop and make the same temporary tables on every run, and every statement that reads one
    // is prepared again whenever the temporary tables' schema changed: they are kept instead (see KeptTables).
    KeptTables kept_;
    // ReadTogether: how many scopes hold reads, and whether the shared read is open. The file keeps its
    // journal ahead (write-ahead log) when it was opened: only then does a reader hold no writer up.
    int readHolds_ = 0;
    bool reading_ = false;
    bool aheadLog_ = false;
    // Set by the authorizer while a statement is prepared: it writes more than the temporary tables.
    bool writesOutside_ = false;
    // The shared read's BEGIN and COMMIT (see StepOwn).
    sqlite3_stmt* beginRead_ = nullptr;
    sqlite3_stmt* endRead_ = nullptr;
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
