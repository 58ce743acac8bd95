// Connections over shared SQLite handles: opening, batches with typed results, transactions.
#include "ado/Connection.h"

#include <algorithm>

#include "ado/AdoError.h"
#include "ado/ConnectionString.h"
#include "ado/ProviderState.h"

namespace ado {
namespace {

using detail::ProviderState;
using detail::Statement;

[[noreturn]] void RaiseConnection(int32_t number, std::string description = {}) {
    RaiseAdo(number, kConnectionSource, std::move(description));
}

void Bind(const Statement& st, const std::vector<vb::Variant>& parameters, size_t& next) {
    const int count = sqlite3_bind_parameter_count(st.get());
    for (int i = 1; i <= count; ++i, ++next) {
        if (next >= parameters.size())
            RaiseConnection(AdoErr::ArgumentsWrong, "No value given for one or more required parameters.");
        const vb::Variant& v = parameters[next];
        sqlite3_stmt* s = st.get();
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

StoredValue Stored(sqlite3_stmt* s, int i) {
    StoredValue v;
    switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
            v.cls = StoredValue::Class::Integer;
            v.integer = sqlite3_column_int64(s, i);
            break;
        case SQLITE_FLOAT:
            v.cls = StoredValue::Class::Real;
            v.real = sqlite3_column_double(s, i);
            break;
        case SQLITE_TEXT:
            v.cls = StoredValue::Class::Text;
            v.bytes = {reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                       static_cast<size_t>(sqlite3_column_bytes(s, i))};
            break;
        case SQLITE_BLOB: {
            v.cls = StoredValue::Class::Blob;
            const void* p = sqlite3_column_blob(s, i);
            v.bytes = {static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s, i))};
            break;
        }
        default:
            break;
    }
    return v;
}

RecordsetPtr ReadAll(Statement& st, std::string_view source) {
    sqlite3_stmt* s = st.get();
    const int n = sqlite3_column_count(s);
    std::vector<Column> columns(static_cast<size_t>(n));
    std::vector<DataTypeEnum> declared(columns.size());
    for (int i = 0; i < n; ++i) {
        const char* decl = sqlite3_column_decltype(s, i);
        columns[i].name = sqlite3_column_name(s, i);
        columns[i].type = declared[i] = TypeOfDeclared(decl ? decl : "");
    }
    std::vector<Row> rows;
    while (st.Step()) {
        Row row(columns.size());
        for (int i = 0; i < n; ++i) {
            const StoredValue v = Stored(s, i);
            row[i] = TypedValue(declared[i], v);
            // An expression column takes the type of its first value.
            if (columns[i].type == adEmpty && v.cls != StoredValue::Class::Null)
                columns[i].type = TypeOfStorage(v.cls);
        }
        rows.push_back(std::move(row));
    }
    return Recordset::FromRows(std::move(columns), std::move(rows), std::string(source));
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

}  // namespace

Connection::Connection() {
    DeclareMembers();
}

Connection::~Connection() {
    try {
        if (db_) Close();
    } catch (...) {  // closing never fails the owner's destruction
    }
}

void Connection::DeclareMembers() {
    auto text = [](const vb::Variant& v) {
        return vb::IsMissing(v) || vb::IsEmpty(v) ? std::string() : v.asString();
    };
    Method("Open", [this, text](com::Args& a) {
        Open(text(a[0]), text(a[1]), text(a[2]));
        return vb::Variant();
    });
    Method("Close", [this](com::Args&) {
        Close();
        return vb::Variant();
    });
    Method("Execute", [this, text](com::Args& a) {
        int32_t affected = 0;
        RecordsetPtr rs = Execute(text(a[0]), &affected);
        if (a.isByRef(1)) a.ref(1) = vb::Long(affected);
        return vb::Variant(std::static_pointer_cast<com::Dispatch>(rs));
    });
    Method("BeginTrans", [this](com::Args&) { return vb::Variant(BeginTrans()); });
    Method("CommitTrans", [this](com::Args&) {
        CommitTrans();
        return vb::Variant();
    });
    Method("RollbackTrans", [this](com::Args&) {
        RollbackTrans();
        return vb::Variant();
    });
    Property("State", [this](com::Args&) { return vb::Variant(static_cast<int32_t>(State())); });
    Property("ConnectionString", [this](com::Args&) { return vb::Variant(ConnectionString()); });
    Property(
        "CursorLocation", [this](com::Args&) { return vb::Variant(CursorLocation()); },
        [this](com::Args&, const vb::Variant& v) {
            CursorLocation(v.is(vb::Variant::Kind::Integer) ? v.asInteger() : v.asLong());
        });
}

void Connection::Open(std::string_view connectionString, std::string_view, std::string_view, int32_t) {
    if (db_) RaiseConnection(AdoErr::ObjectOpen);
    const auto cs = ConnectionString::Parse(connectionString);
    if (auto provider = cs.Get("Provider")) EngineOf(*provider);
    auto source = cs.Get("Data Source");
    if (!source || source->empty())
        RaiseConnection(AdoErr::ProviderFailure, "The connection string names no Data Source.");
    // Paths the console joins with "\" name the same file here.
    std::replace(source->begin(), source->end(), '\\', '/');
    db_ = ProviderState::Instance().handles.Open(*source);
    connectionString_ = cs.WithoutSecrets();
}

void Connection::Close() {
    RequireOpen();
    std::shared_ptr<detail::Database> db = std::move(db_);
    db_.reset();
    if (db->transactionOwner == this) {
        // Work left uncommitted by a closing connection is not kept.
        sqlite3_exec(db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        db->transactionOwner = nullptr;
        db->transactionLevel = 0;
    }
}

ObjectStateEnum Connection::State() const {
    return db_ ? adStateOpen : adStateClosed;
}

std::string Connection::DataSource() const {
    return db_ ? db_->path() : std::string();
}

void Connection::RequireOpen() const {
    if (!db_) RaiseConnection(AdoErr::ConnectionUnusable);
}

RecordsetPtr Connection::Execute(std::string_view text, int32_t* recordsAffected, int32_t) {
    return Execute(text, {}, recordsAffected);
}

RecordsetPtr Connection::Execute(std::string_view text, const std::vector<vb::Variant>& parameters,
                                 int32_t* recordsAffected) {
    RequireOpen();
    // The engine ends a statement text at a NUL byte; what follows it would silently never run.
    if (text.find('\0') != std::string_view::npos)
        RaiseConnection(AdoErr::ProviderFailure, "The command text holds a NUL character.");
    const std::shared_ptr<const Translation> batch = ProviderState::Instance().translations.Get(text);
    sqlite3* db = db_->handle();
    RecordsetPtr result;
    int64_t changed = 0;
    size_t nextParameter = 0;
    try {
        for (const std::string& sql : batch->statements) {
            std::string_view rest = sql;
            while (!rest.empty()) {
                const size_t left = rest.size();
                Statement st(db, rest, &rest);
                // A text the engine stops reading without a statement or a step forward would repeat for
                // ever.
                if (!st && rest.size() >= left)
                    RaiseConnection(AdoErr::ProviderFailure, "The command text cannot be read past: " +
                                                                 std::string(rest.substr(0, 40)));
                if (!st) continue;
                Bind(st, parameters, nextParameter);
                const int before = sqlite3_total_changes(db);
                if (!result && sqlite3_column_count(st.get()) > 0) {
                    result = ReadAll(st, text);
                } else {
                    while (st.Step()) {
                    }
                }
                changed += sqlite3_total_changes(db) - before;
            }
        }
    } catch (...) {
        DropTemporaryTables(db, batch->temporaryTables);
        throw;
    }
    if (recordsAffected) *recordsAffected = static_cast<int32_t>(changed);
    if (!result) {
        result = std::make_shared<Recordset>();
        result->Source(std::string(text));
    }
    return result;
}

void Connection::ExecuteNative(std::string_view sql) {
    RequireOpen();
    if (sql.find('\0') != std::string_view::npos)
        RaiseConnection(AdoErr::ProviderFailure, "The command text holds a NUL character.");
    detail::Exec(db_->handle(), std::string(sql).c_str());
}

void SetBusyTimeout(int milliseconds) {
    ProviderState::Instance().handles.busyTimeoutMs = std::max(0, milliseconds);
}

int BusyTimeout() {
    return ProviderState::Instance().handles.busyTimeoutMs;
}

int32_t Connection::BeginTrans() {
    RequireOpen();
    detail::Database& db = *db_;
    if (db.transactionOwner && db.transactionOwner != this)
        RaiseConnection(AdoErr::ProviderFailure,
                        "A transaction is already open on this database through another connection.");
    const int level = db.transactionLevel + 1;
    // The write lock is taken at the start, waiting for other writers: a transaction that read first and
    // wrote later could only fail at once when another station writes at the same time.
    // A file that may only be read takes a plain read transaction.
    if (level > 1)
        detail::Exec(db.handle(), ("SAVEPOINT " + SavepointName(level)).c_str());
    else if (sqlite3_exec(db.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (sqlite3_db_readonly(db.handle(), "main") != 1) detail::RaiseSqlite(db.handle());
        detail::Exec(db.handle(), "BEGIN");
    }
    db.transactionOwner = this;
    db.transactionLevel = level;
    return level;
}

void Connection::CommitTrans() {
    RequireOpen();
    detail::Database& db = *db_;
    if (db.transactionOwner != this) RaiseConnection(AdoErr::NoTransaction);
    const int level = db.transactionLevel;
    if (level == 1) {
        if (sqlite3_get_autocommit(db.handle())) {
            // The database already ended it (a failure it cannot continue from): nothing was kept.
            db.transactionOwner = nullptr;
            db.transactionLevel = 0;
            RaiseConnection(AdoErr::NoTransaction, "The transaction was rolled back by the database.");
        }
        detail::Exec(db.handle(), "COMMIT");
    } else {
        detail::Exec(db.handle(), ("RELEASE " + SavepointName(level)).c_str());
    }
    db.transactionLevel = level - 1;
    if (db.transactionLevel == 0) db.transactionOwner = nullptr;
}

void Connection::RollbackTrans() {
    RequireOpen();
    detail::Database& db = *db_;
    if (db.transactionOwner != this) RaiseConnection(AdoErr::NoTransaction);
    const int level = db.transactionLevel;
    if (level == 1) {
        if (!sqlite3_get_autocommit(db.handle())) detail::Exec(db.handle(), "ROLLBACK");
    } else {
        const std::string name = SavepointName(level);
        detail::Exec(db.handle(), ("ROLLBACK TO " + name + "; RELEASE " + name).c_str());
    }
    db.transactionLevel = level - 1;
    if (db.transactionLevel == 0) db.transactionOwner = nullptr;
}

}  // namespace ado
