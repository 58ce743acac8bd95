// Opening of shared database handles, prepared statements and the provider's process-wide state.
#include "ado/Sqlite.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "runtime/Error.h"

#include "ado/AdoError.h"
#include "ado/ProviderState.h"

namespace ado::detail {

namespace {

[[noreturn]] void RaiseOpen(const std::string& what, const std::filesystem::path& file) {
    RaiseAdo(AdoErr::ProviderFailure, kConnectionSource, what + ": " + file.string());
}

// Every page cache the engine opens (one for each interim table and sort of a statement) takes a block of
// twenty pages at once, and gives it back when the statement ends. At that size the C library serves it by
// growing and shrinking the heap on every statement, and a shrink of a process's heap stops its other threads'
// processors to flush their address caches: a report of a tenth of a millisecond then took two to four. The
// pages are taken one by one instead, from blocks the library keeps. Set before the engine starts, and once.
[[maybe_unused]] const bool kPageCacheOneByOne = [] {
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    return true;
}();

// A handle serves one thread at a time (the table of handles is not shared between threads): the engine's
// own lock around every call on it, taken and dropped for each value of each row read, is left out.
constexpr int kHandleFlags = SQLITE_OPEN_NOMUTEX;

struct CloseOnFailure {
    sqlite3* db;
    ~CloseOnFailure() {
        if (db) sqlite3_close_v2(db);
    }
};

}  // namespace

Database::~Database() {
    sqlite3_finalize(beginRead_);
    sqlite3_finalize(endRead_);
    statements_.Clear();
    sqlite3_close_v2(db_);
}

namespace {

void Bind(sqlite3_stmt* s, const std::vector<vb::Variant>& parameters, size_t& next) {
    const int count = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= count; ++i, ++next) {
        if (next >= parameters.size())
            RaiseAdo(AdoErr::ArgumentsWrong, kConnectionSource,
                     "No value given for one or more required parameters.");
        const vb::Variant& v = parameters[next];
        switch (v.kind()) {
            case vb::Variant::Kind::Empty:
            case vb::Variant::Kind::Null:
            case vb::Variant::Kind::Missing:
                sqlite3_bind_null(s, i);
                break;
            case vb::Variant::Kind::Boolean:
                sqlite3_bind_int(s, i, v.asBool() ? 1 : 0);
                break;
            case vb::Variant::Kind::Integer:
                sqlite3_bind_int(s, i, v.asInteger());
                break;
            case vb::Variant::Kind::Long:
                sqlite3_bind_int(s, i, v.asLong());
                break;
            case vb::Variant::Kind::Double:
                sqlite3_bind_double(s, i, v.asDouble());
                break;
            case vb::Variant::Kind::Date: {
                const std::string text = FormatSqlDate(v.asDate());
                sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
            case vb::Variant::Kind::String:
                sqlite3_bind_text(s, i, v.asString().data(), static_cast<int>(v.asString().size()),
                                  SQLITE_TRANSIENT);
                break;
            default:
                vb::Raise(vb::ErrNum::TypeMismatch, kConnectionSource);
        }
    }
}

// A column of the current row as stored, fetched once and then read for its type and contents.
StoredValue Stored(sqlite3_stmt* s, int i) {
    StoredValue v;
    sqlite3_value* value = sqlite3_column_value(s, i);
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            v.cls = StoredValue::Class::Integer;
            v.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            v.cls = StoredValue::Class::Real;
            v.real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT:
            v.cls = StoredValue::Class::Text;
            v.bytes = {reinterpret_cast<const char*>(sqlite3_value_text(value)),
                       static_cast<size_t>(sqlite3_value_bytes(value))};
            break;
        case SQLITE_BLOB: {
            v.cls = StoredValue::Class::Blob;
            const void* p = sqlite3_value_blob(value);
            v.bytes = {static_cast<const char*>(p), static_cast<size_t>(sqlite3_value_bytes(value))};
            break;
        }
        default:
            break;
    }
    return v;
}

// One step: true while it yields a row; raises the database's message on failure.
bool Step(sqlite3* db, sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    RaiseSqlite(db);
}

// The rows of a statement whose first step is taken (`row`: it yielded one).
RecordsetPtr ReadAll(sqlite3* db, sqlite3_stmt* s, bool row, std::string_view source) {
    const int n = sqlite3_column_count(s);
    std::vector<Column> columns(static_cast<size_t>(n));
    std::vector<DataTypeEnum> declared(columns.size());
    for (int i = 0; i < n; ++i) {
        const char* decl = sqlite3_column_decltype(s, i);
        columns[i].name = sqlite3_column_name(s, i);
        columns[i].type = declared[i] = TypeOfDeclared(decl ? decl : "");
    }
    // Every value straight into the one buffer of the rowset.
    Cells cells = Cells::Reusing(std::move(columns));
    for (; row; row = Step(db, s)) {
        for (int i = 0; i < n; ++i) {
            const StoredValue v = Stored(s, i);
            cells.values.push_back(TypedValue(declared[i], v));
            // An expression column takes the type of its first value.
            if (cells.columns[i].type == adEmpty && v.cls != StoredValue::Class::Null)
                cells.columns[i].type = TypeOfStorage(v.cls);
        }
        ++cells.rows;
    }
    return Recordset::FromCells(std::move(cells), std::string(source));
}

// After a batch failed part-way, the temporary tables it made would stop its next run ("already exists").
void DropTemporaryTables(sqlite3* db, const std::vector<std::string>& tables) {
    for (const std::string& name : tables) {
        const std::string sql = "DROP TABLE IF EXISTS " + TemporaryTableName(name);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
}

std::string SavepointName(int level) {
    return "ado_level_" + std::to_string(level);
}

// Outside a transaction the temporary tables keep no rollback journal: a report batch fills and empties them
// on every run, and journaling the pages freed by the last run doubled the cost of the fill. What a failing
// statement wrote there stays (a batch that fails drops the tables it made). Inside a transaction they are
// journaled again, so that a rollback takes their changes back with the rest.
int JournalTemporaryTables(sqlite3* db, bool journal) noexcept {
    char sql[64];
    std::snprintf(sql, sizeof sql, "PRAGMA %s.journal_mode = %s", kSqliteTemporarySchema,
                  journal ? "MEMORY" : "OFF");
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace

// The handle's temporary tables live in a database of their own, which no statement may take away.
int Database::Authorize(void* self, int action, const char* name, const char*, const char* schema,
                        const char*) {
    if (action == SQLITE_DETACH && name && sqlite3_stricmp(name, kSqliteTemporarySchema) == 0) return SQLITE_DENY;
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            break;
        default:
            // Anything else (a change, a pragma, transaction control) counts as writing unless it is done
            // in the temporary tables' own database.
            if (self && (!schema || sqlite3_stricmp(schema, kSqliteTemporarySchema) != 0))
                static_cast<Database*>(self)->writesOutside_ = true;
    }
    return SQLITE_OK;
}

bool Database::Reading() noexcept {
    if (reading_ && sqlite3_get_autocommit(db_)) reading_ = false;
    return reading_;
}

bool Database::InTransaction() noexcept {
    return !sqlite3_get_autocommit(db_) && !Reading();
}

void Database::ShareRead(bool writesOutside) {
    if (readHolds_ == 0 || !aheadLog_ || InTransaction()) return;
    if (writesOutside) {
        EndReading();
    } else if (!reading_) {
        if (StepOwn(beginRead_, "BEGIN") != SQLITE_OK) RaiseSqlite(db_);
        reading_ = true;
    }
}

int Database::StepOwn(sqlite3_stmt*& statement, const char* sql) noexcept {
    if (!statement) {
        const int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        if (rc != SQLITE_OK) return rc;
    }
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void Database::EndReading() noexcept {
    if (!Reading()) return;
    // It read the file and wrote at most the temporary tables, which keep no journal outside transactions:
    // ending it keeps what they hold either way.
    if (StepOwn(endRead_, "COMMIT") != SQLITE_OK) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    reading_ = false;
}

void Database::HoldReads() {
    ++readHolds_;
}

void Database::ReleaseReads() noexcept {
    if (readHolds_ > 0 && --readHolds_ == 0) EndReading();
}

Database::Database(sqlite3* db, std::string path)
    : db_(db),
      path_(std::move(path)),
      kept_(KeptTables::Engine{std::string(kSqliteTemporarySchema) + ".",
                               {"sqlite_", "pragma"},
                               [this](const std::string& sql) {
                                   const int before = sqlite3_total_changes(db_);
                                   Exec(db_, sql.c_str());
                                   return static_cast<int64_t>(sqlite3_total_changes(db_) - before);
                               },
                               // Emptied on every run of its report: prepared once, like the report's own
                               // statements.
                               [this](const std::string& table, int64_t&) {
                                   int rc = SQLITE_OK;
                                   const auto st = statements_.Acquire(db_, "DELETE FROM " + table, rc);
                                   if (rc != SQLITE_OK || sqlite3_step(st.get()) != SQLITE_DONE)
                                       RaiseSqlite(db_);
                               }}) {}

template <class Take>
void Database::RunBatch(const Translation& batch, const std::vector<vb::Variant>& parameters,
                        int64_t& changed, Take&& take) {
    bool taken = false;
    size_t nextParameter = 0;
    try {
        // Kept tables only outside transactions, where the engine's own rules for what a rollback undoes hold.
        const bool keep = !InTransaction();
        std::string rewritten;
        for (const std::string& sql : batch.statements) {
            const KeptTables::Kept kept = keep ? kept_.Statement(sql, rewritten) : KeptTables::Kept::Run;
            if (kept == KeptTables::Kept::Done) continue;
            std::string_view rest =
                kept == KeptTables::Kept::Rewritten ? std::string_view(rewritten) : std::string_view(sql);
            while (!rest.empty()) {
                const size_t left = rest.size();
                int rc = SQLITE_OK;
                writesOutside_ = false;
                // Every row is read before the lease goes back, so a statement is never lent out twice.
                auto st = statements_.Acquire(db_, rest, rc);
                if (rc != SQLITE_OK) RaiseSqlite(db_);
                rest.remove_prefix(std::min(st.used(), rest.size()));
                // A text the engine stops reading without a statement or a step forward would repeat for
                // ever.
                if (!st && rest.size() >= left)
                    RaiseAdo(AdoErr::ProviderFailure, kConnectionSource,
                             "The command text cannot be read past: " + std::string(rest.substr(0, 40)));
                if (!st) continue;
                if (st.fresh()) st.Mark(writesOutside_);
                ShareRead(st.marked());
                Bind(st.get(), parameters, nextParameter);
                const int before = sqlite3_total_changes(db_);
                // The columns are known after the first step: a kept statement made again for a changed
                // table (a temporary table dropped and made anew) only takes the table's new columns there.
                bool row = Step(db_, st.get());
                if (!taken && sqlite3_column_count(st.get()) > 0) {
                    taken = true;
                    take(st.get(), row);
                } else {
                    while (row) row = Step(db_, st.get());
                }
                changed += sqlite3_total_changes(db_) - before;
            }
            if (keep) kept_.Ran(sql);
        }
    } catch (...) {
        for (const std::string& name : batch.temporaryTables) kept_.Forget(name);
        DropTemporaryTables(db_, batch.temporaryTables);
        throw;
    }
}

RecordsetPtr Database::Run(const Translation& batch, std::string_view source,
                           const std::vector<vb::Variant>& parameters, int64_t& changed) {
    RecordsetPtr result;
    RunBatch(batch, parameters, changed,
             [&](sqlite3_stmt* s, bool row) { result = ReadAll(db_, s, row, source); });
    return result;
}

std::optional<vb::Variant> Database::RunValue(const Translation& batch,
                                              const std::vector<vb::Variant>& parameters, int64_t& changed) {
    std::optional<vb::Variant> value;
    RunBatch(batch, parameters, changed, [&](sqlite3_stmt* s, bool row) {
        if (!row) return;
        const char* decl = sqlite3_column_decltype(s, 0);
        value = TypedValue(TypeOfDeclared(decl ? decl : ""), Stored(s, 0));
        // The rest of its rows as Run would read them, so that it does all it would have done.
        while (Step(db_, s)) {
        }
    });
    return value;
}

void Database::RunNative(std::string_view sql) {
    EndReading();
    kept_.Settle();
    Exec(db_, std::string(sql).c_str());
}

void Database::Begin(int level) {
    // The write lock is taken at the start, waiting for other writers: a transaction that read first and
    // wrote later could only fail at once when another station writes at the same time.
    // A file that may only be read takes a plain read transaction.
    EndReading();
    kept_.Settle();
    if (level > 1) {
        Exec(db_, ("SAVEPOINT " + SavepointName(level)).c_str());
        return;
    }
    if (JournalTemporaryTables(db_, true) != SQLITE_OK) RaiseSqlite(db_);
    try {
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (sqlite3_db_readonly(db_, "main") != 1) RaiseSqlite(db_);
            Exec(db_, "BEGIN");
        }
    } catch (...) {
        Ended();
        throw;
    }
}

void Database::Ended() noexcept {
    if (sqlite3_get_autocommit(db_)) JournalTemporaryTables(db_, false);
}

bool Database::Commit(int level) {
    if (level > 1) {
        Exec(db_, ("RELEASE " + SavepointName(level)).c_str());
        return true;
    }
    // The database may already have ended it (a failure it cannot continue from): nothing was kept.
    if (sqlite3_get_autocommit(db_)) {
        Ended();
        return false;
    }
    Exec(db_, "COMMIT");
    Ended();
    return true;
}

void Database::Rollback(int level) {
    // The engine brings back what the transaction dropped and forgets what it made.
    kept_.Clear();
    if (level == 1) {
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        Ended();
    } else {
        const std::string name = SavepointName(level);
        Exec(db_, ("ROLLBACK TO " + name + "; RELEASE " + name).c_str());
    }
}

void Database::Abandon() noexcept {
    kept_.Clear();
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    reading_ = false;
    Ended();
}

std::optional<ColumnFacts> Database::Column(std::string_view table, std::string_view column) {
    const char* declared = nullptr;
    int notNull = 0;
    if (sqlite3_table_column_metadata(db_, "main", std::string(table).c_str(), std::string(column).c_str(),
                                      &declared, nullptr, &notNull, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    // Unique alone: a unique index (not a partial one) of the column alone, or the column as the table's
    // INTEGER PRIMARY KEY (the row id itself).
    static constexpr const char* kUnique =
        "SELECT EXISTS (SELECT 1 FROM pragma_index_list(?1, 'main') l WHERE l.\"unique\" AND NOT l.partial "
        "AND (SELECT COUNT(*) FROM pragma_index_info(l.name)) = 1 "
        "AND (SELECT name FROM pragma_index_info(l.name)) = ?2 COLLATE NOCASE) "
        "OR ((SELECT COUNT(*) FROM pragma_table_info(?1, 'main') WHERE pk > 0) = 1 "
        "AND EXISTS (SELECT 1 FROM pragma_table_info(?1, 'main') WHERE pk = 1 AND name = ?2 COLLATE NOCASE "
        "AND upper(type) = 'INTEGER'))";
    bool unique = false;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, kUnique, -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, column.data(), static_cast<int>(column.size()), SQLITE_TRANSIENT);
        unique = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) != 0;
    }
    sqlite3_finalize(s);
    return ColumnFacts{notNull != 0, SqliteAffinity(declared ? declared : ""), {}, unique};
}

uint64_t Database::SchemaStamp() const {
    unsigned int version = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return (schemaChanges << 32) + version;
}

std::string Handles::CanonicalOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        RaiseOpen("The database file cannot be found", file);
    const auto device = static_cast<uint64_t>(st.st_dev);
    const auto inode = static_cast<uint64_t>(st.st_ino);
    // The same path naming the same file as before: a file renamed, replaced or reached through a changed
    // folder is another file there and is looked up afresh.
    if (auto it = resolved_.find(file.native());
        it != resolved_.end() && it->second.device == device && it->second.inode == inode)
        return it->second.canonical;
    std::error_code ec;
    std::string canonical = std::filesystem::canonical(file, ec).string();
    if (ec) RaiseOpen("The database file cannot be found", file);
    // A few answers are enough: the console opens a handful of files.
    if (resolved_.size() >= 64) resolved_.clear();
    resolved_[file.native()] = Resolved{device, inode, canonical};
    return canonical;
}

namespace {

// A file URI of a path: the engine reads "?" and "#" as the start of the query and "%" as an escape.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

bool OnReadOnlyVolume(const std::string& file) {
    struct statvfs vfs {};
    return ::statvfs(std::filesystem::path(file).parent_path().c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
}

// The first look at the schema: SQLite reads the header lazily, and this tells a database from any other
// file. The engine's result code.
int FirstLook(sqlite3* db) {
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

// The journal mode of the file, as the engine names it ("wal", "delete", ...).
std::string JournalMode(sqlite3* db) {
    std::string mode;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        if (const unsigned char* text = sqlite3_column_text(s, 0)) mode = reinterpret_cast<const char*>(text);
    sqlite3_finalize(s);
    return mode;
}

// Account files keep their journal ahead of the file (write-ahead log): a statement outside a transaction
// then reads without taking and dropping the file's lock and checking for a hot journal each time, and
// readers no longer wait for a writer (nor a writer's commit for readers). Writers still wait for each other.
// The mode is the file's own and stays with it; a file written before is switched at its first read-write
// opening. The switch needs the file to itself for a moment: while another program holds it, the file keeps
// its mode for now (it still serves, only slower) and is switched at a later opening. A file that may only be
// read is left as it is.
void UseWriteAheadLog(sqlite3* db, int busyTimeoutMs) noexcept {
    if (sqlite3_db_readonly(db, "main") != 0) return;
    sqlite3_busy_timeout(db, 0);
    sqlite3_exec(db, "PRAGMA main.journal_mode = WAL", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // The first read in the new mode counts as a change of the file (Database::SchemaStamp): it is done here.
    FirstLook(db);
}

}  // namespace

std::shared_ptr<Database> Handles::Open(const std::filesystem::path& file) {
    // A call that reads a file as of one moment (ReadTogether) finds its files where they were at its
    // start: the components it runs open the same path again and again, and each look costs a system call.
    if (auto resolved = resolved_.find(file.native()); resolved != resolved_.end())
        if (auto it = open_.find(resolved->second.canonical); it != open_.end())
            if (auto shared = it->second.lock(); shared && shared->readHolds_ > 0) return shared;
    const std::string key = CanonicalOf(file);
    Prune();
    if (auto it = open_.find(key); it != open_.end())
        if (auto shared = it->second.lock()) return shared;

    CloseOnFailure guard{nullptr};
    // Read-write without CREATE: opening never makes an empty database where none was.
    if (sqlite3_open_v2(key.c_str(), &guard.db, kHandleFlags | SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        RaiseOpen(std::string("The database file cannot be opened (") +
                      (guard.db ? sqlite3_errmsg(guard.db) : "out of memory") + ")",
                  file);
    // Before anything reads the file: a writer holding it for a moment is waited for, not taken as a failure.
    sqlite3_busy_timeout(guard.db, busyTimeoutMs);
    int rc = FirstLook(guard.db);
    // A file in write-ahead mode on a volume that may only be read (a copy on a read-only medium) cannot be
    // read the usual way: the log and its index cannot be made beside it. Nothing can write it there either,
    // so it is read as a file that does not change.
    if ((rc & 0xFF) == SQLITE_CANTOPEN && OnReadOnlyVolume(key)) {
        sqlite3_close_v2(guard.db);
        guard.db = nullptr;
        if (sqlite3_open_v2((FileUri(key) + "?immutable=1").c_str(), &guard.db,
                            kHandleFlags | SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK)
            rc = FirstLook(guard.db);
        else
            rc = guard.db ? sqlite3_errcode(guard.db) : SQLITE_NOMEM;
    }
    if (rc != SQLITE_OK) {
        const std::string message = guard.db ? sqlite3_errmsg(guard.db) : "out of memory";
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
    UseWriteAheadLog(guard.db, busyTimeoutMs);
    RegisterFunctions(guard.db);
    // Temporary tables ("#name") of report batches live and die within a call: memory, not a file, and a
    // database of their own, so that making and dropping them keeps the handle's other statements prepared.
    // The engine's own sorts and interim tables keep its default store: held in memory, they cost a quarter
    // more time on every grouped report.
    if (sqlite3_exec(guard.db, (std::string("ATTACH DATABASE ':memory:' AS ") + kSqliteTemporarySchema).c_str(),
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        RaiseOpen(std::string("The database file cannot be opened (") + sqlite3_errmsg(guard.db) + ")", file);
    JournalTemporaryTables(guard.db, false);
    sqlite3_exec(guard.db, ("PRAGMA main.cache_size = -" + std::to_string(kAccountCacheKiB)).c_str(), nullptr,
                 nullptr, nullptr);
    sqlite3_set_authorizer(guard.db, Database::Authorize, nullptr);
    const bool aheadLog = JournalMode(guard.db) == "wal";

    std::shared_ptr<Database> db(new Database(guard.db, key));
    guard.db = nullptr;
    db->aheadLog_ = aheadLog;
    sqlite3_set_authorizer(db->db_, Database::Authorize, db.get());
    open_[key] = db;
    return db;
}

void Handles::Prune() {
    std::erase_if(open_, [](const auto& entry) { return entry.second.expired(); });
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
