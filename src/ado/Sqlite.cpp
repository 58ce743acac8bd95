// Opening of shared database handles, prepared statements and the provider's process-wide state.
#include "ado/Sqlite.h"

#include <system_error>

#include "ado/AdoError.h"
#include "ado/ProviderState.h"

namespace ado::detail {

namespace {

[[noreturn]] void RaiseOpen(const std::string& what, const std::filesystem::path& file) {
    RaiseAdo(AdoErr::ProviderFailure, kConnectionSource, what + ": " + file.string());
}

struct CloseOnFailure {
    sqlite3* db;
    ~CloseOnFailure() {
        if (db) sqlite3_close_v2(db);
    }
};

}  // namespace

Database::~Database() {
    sqlite3_close_v2(db_);
}

std::shared_ptr<Database> Handles::Open(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) RaiseOpen("The database file cannot be found", file);
    const std::string key = std::filesystem::canonical(file, ec).string();
    if (ec) RaiseOpen("The database file cannot be found", file);
    Prune();
    if (auto it = open_.find(key); it != open_.end())
        if (auto shared = it->second.lock()) return shared;

    CloseOnFailure guard{nullptr};
    // Read-write without CREATE: opening never makes an empty database where none was.
    if (sqlite3_open_v2(key.c_str(), &guard.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        RaiseOpen(std::string("The database file cannot be opened (") +
                      (guard.db ? sqlite3_errmsg(guard.db) : "out of memory") + ")",
                  file);
    // Before anything reads the file: a writer holding it for a moment is waited for, not taken as a failure.
    sqlite3_busy_timeout(guard.db, busyTimeoutMs);
    // SQLite reads the header lazily; a first look at the schema tells a database from any other file.
    if (const int rc = sqlite3_exec(guard.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(guard.db);
        switch (rc & 0xFF) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                RaiseOpen("The database file is locked by another user (" + message + ")", file);
            case SQLITE_NOTADB:
                RaiseOpen("The file is not a database (" + message + ")", file);
            case SQLITE_CORRUPT:
                RaiseOpen("The database file is damaged (" + message + ")", file);
            default:
                RaiseOpen("The database file cannot be read (" + message + ")", file);
        }
    }
    RegisterFunctions(guard.db);
    // Temporary tables ("#name") of report batches live and die within a call: memory, not a file.
    sqlite3_exec(guard.db, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);

    std::shared_ptr<Database> db(new Database(guard.db, key));
    guard.db = nullptr;
    open_[key] = db;
    return db;
}

void Handles::Prune() {
    std::erase_if(open_, [](const auto& entry) { return entry.second.expired(); });
}

Statement::Statement(sqlite3* db, std::string_view sql, std::string_view* rest) : db_(db) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK)
        RaiseSqlite(db);
    if (rest) *rest = sql.substr(static_cast<size_t>(tail - sql.data()));
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    RaiseSqlite(db_);
}

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) RaiseSqlite(db);
}

void RaiseSqlite(sqlite3* db) {
    RaiseAdo(AdoErr::ProviderFailure, kConnectionSource, sqlite3_errmsg(db));
}

ProviderState& ProviderState::Instance() {
    static ProviderState state;
    return state;
}

void ProviderState::Reset() {
    translations.Clear();
    handles.Prune();
}

}  // namespace ado::detail
