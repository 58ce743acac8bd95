// SQLite wrapper: errors become exceptions carrying SQLite's own message.
#include "suite/catalog/Sqlite.h"

#include <sqlite3.h>

namespace catalog::db {
namespace {

// Wraps sqlite3 calls in owning objects whose failures throw Error. Database owns the connection
// and closes it on destruction. Statement owns its prepared statement but keeps the connection
// only as a raw pointer for error messages, so it must not outlive its Database. This helper
// appends sqlite3_errmsg whenever a connection exists. Transaction begins in its constructor and
// rolls back in its destructor unless Commit succeeded.
[[noreturn]] void Throw(sqlite3* db, std::string_view what) {
    std::string message(what);
    if (db) message += ": " + std::string(sqlite3_errmsg(db));
    throw Error(message);
}

}  // namespace

void Database::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

Database Database::Open(const std::filesystem::path& file, Mode mode) {
    // ReadOnly and ReadWrite never add SQLITE_OPEN_CREATE, so a missing file fails to open in
    // those modes.
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::Create) flags |= SQLITE_OPEN_CREATE;
    sqlite3* raw = nullptr;
    // NOMUTEX drops SQLite's per-connection lock, so two threads must not use one connection at
    // the same time.
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite can return a handle even when opening fails. Wrapping it first lets Throw still read
    // its message, and the handle is then closed as the exception unwinds.
    Database db(raw);
    if (rc != SQLITE_OK) Throw(raw, "cannot open " + file.string());
    sqlite3_extended_result_codes(raw, 1);
    // A lock held by another connection is waited on for up to 5000 ms before the call reports
    // busy.
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

void Database::Exec(std::string_view sql) {
    std::string text(sql);
    char* err = nullptr;
    if (sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // SQLite allocates err, so it is copied and then freed with sqlite3_free before throwing.
        std::string message = err ? err : "unknown error";
        sqlite3_free(err);
        throw Error(message);
    }
}

Statement Database::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // Passing the length lets a string_view that has no terminating NUL be prepared.
    if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
        Throw(db_.get(), "cannot prepare \"" + std::string(sql) + "\"");
    return Statement(db_.get(), stmt);
}

std::int64_t Database::Changes() const {
    return sqlite3_changes64(db_.get());
}

void Statement::Finalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

void Statement::Fail(std::string_view what) const {
    std::string message(what);
    if (const char* sql = sqlite3_sql(stmt_.get())) message += " \"" + std::string(sql) + "\"";
    Throw(db_, message);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) Fail("cannot bind");
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (sqlite3_bind_double(stmt_.get(), index, value) != SQLITE_OK) Fail("cannot bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away as soon as
    // Bind returns.
    if (sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        Fail("cannot bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) Fail("cannot bind");
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other code, such as busy or a constraint failure, throws. Fail is noreturn, so no return
    // value is needed after it.
    Fail("cannot run");
}

void Statement::Run() {
    while (Step()) {
    }
    Reset();
}

void Statement::Reset() {
    // sqlite3_reset alone would keep the old bindings. Clearing them sets every parameter back to
    // NULL.
    sqlite3_reset(stmt_.get());
    sqlite3_clear_bindings(stmt_.get());
}

int Statement::ColumnCount() const {
    return sqlite3_column_count(stmt_.get());
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_.get(), column);
}

double Statement::Double(int column) const {
    return sqlite3_column_double(stmt_.get(), column);
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(stmt_.get(), column);
    // A NULL column yields an empty string, the same as empty text.
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column)));
}

Transaction::Transaction(Database& db) : db_(db) {
    // IMMEDIATE takes the write lock at once, so a write later in the transaction cannot fail as
    // busy partway through.
    db_.Exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.Exec("ROLLBACK");
        } catch (const Error&) {
            // The transaction is already gone (the failure that brought us here ended it).
        }
    }
}

void Transaction::Commit() {
    db_.Exec("COMMIT");
    // done_ is set only after COMMIT succeeds. If COMMIT throws, the destructor still attempts
    // ROLLBACK.
    done_ = true;
}

}  // namespace catalog::db
