// Connections over shared engine sessions (SQLite files, PostgreSQL servers): opening, batches, transactions.
#include "ado/Connection.h"

#include <algorithm>
#include <cctype>

#include "ado/AdoError.h"
#include "ado/ConnectionString.h"
#include "ado/ProviderState.h"
#include "ado/Session.h"

namespace ado {
namespace {

using detail::ProviderState;

// Each error a connection raises carries kConnectionSource; without a description it falls back to
// the text from AdoDescription.
[[noreturn]] void RaiseConnection(int32_t number, std::string description = {}) {
    RaiseAdo(number, kConnectionSource, std::move(description));
}

// The first word of a statement, past blanks and comments.
std::string_view FirstWord(std::string_view sql) {
    for (;;) {
        const size_t start = sql.find_first_not_of(" \t\r\n(");
        if (start == std::string_view::npos) return {};
        sql.remove_prefix(start);
        if (sql.starts_with("--")) {
            const size_t end = sql.find('\n');
            // A line comment with no line break after it takes the rest, so the next pass finds
            // nothing and returns an empty word.
            sql.remove_prefix(end == std::string_view::npos ? sql.size() : end);
        } else if (sql.starts_with("/*")) {
            const size_t end = sql.find("*/", 2);
            sql.remove_prefix(end == std::string_view::npos ? sql.size() : end + 2);
        } else {
            // Only letters count: "DROP#x" gives "DROP", and a statement that starts with a digit
            // or a quote gives an empty word.
            size_t n = 0;
            while (n < sql.size() && std::isalpha(static_cast<unsigned char>(sql[n]))) ++n;
            return sql.substr(0, n);
        }
    }
}

// The translation of a text that gains by knowing the schema, for the session's database: made once and kept
// with the session while its schema stays as it was.
std::shared_ptr<const Translation> ForTheSchema(detail::Session& db, std::string_view text) {
    // A change of the session's schema stamp drops every kept translation, since each one was made
    // against the older schema.
    if (const uint64_t stamp = db.SchemaStamp(); stamp != db.schemaTranslationsStamp) {
        db.schemaTranslations.clear();
        db.schemaTranslationsStamp = stamp;
    }
    if (const auto it = db.schemaTranslations.find(text); it != db.schemaTranslations.end())
        return it->second;
    // Facts lets the translator ask this session about a table's columns while it translates; it
    // borrows the session only for this call.
    struct Facts final : SchemaFacts {
        explicit Facts(detail::Session& session) : db(session) {}
        std::optional<ColumnFacts> Column(std::string_view table, std::string_view column) override {
            return db.Column(table, column);
        }
        detail::Session& db;
    } facts(db);
    // Unlike the translations from ProviderState, which are looked up by text and dialect alone,
    // this one depends on this session's columns, so it is kept with the session.
    auto batch = std::make_shared<const Translation>(TranslateTSql(text, db.dialect(), &facts));
    // Only the few batches that read a temporary table once come here; a text that joins values in would
    // otherwise fill it without end.
    if (db.schemaTranslations.size() >= 64) db.schemaTranslations.clear();
    db.schemaTranslations.emplace(std::string(text), batch);
    return batch;
}

// Whether a translated batch may change the schema: a statement that creates, alters or drops anything but a
// temporary table (a report batch makes and drops its "#name" tables on every run).
bool ChangesSchema(const Translation& batch, Dialect dialect) {
    // Built once per process: the name a "#t" temporary table takes in each dialect. Its text up
    // to and including the first '.' is the schema prefix that marks temporary tables.
    static const std::string kTemporary[2] = {TemporaryTableName("#t", Dialect::SQLite),
                                              TemporaryTableName("#t", Dialect::PostgreSQL)};
    const std::string& temporary = kTemporary[dialect == Dialect::PostgreSQL ? 1 : 0];
    // If that name holds no '.', find gives npos and npos + 1 wraps to 0, so the prefix is empty;
    // the test below then counts every CREATE, ALTER or DROP as a schema change.
    const std::string_view temporarySchema(temporary.data(), temporary.find('.') + 1);
    // Compares a word, ignoring its case, with a keyword written in upper case, so "create" and
    // "Create" both match "CREATE".
    auto is = [](std::string_view word, std::string_view upper) {
        return word.size() == upper.size() &&
               std::equal(word.begin(), word.end(), upper.begin(), [](char a, char b) {
                   return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
               });
    };
    for (const std::string& sql : batch.statements) {
        const std::string_view word = FirstWord(sql);
        if (!is(word, "CREATE") && !is(word, "ALTER") && !is(word, "DROP")) continue;
        // The object's name comes before any column list or query.
        const std::string_view head = std::string_view(sql).substr(0, sql.find_first_of("(\n"));
        // A CREATE, ALTER or DROP counts as a schema change unless its head names the temporary
        // schema prefix; the first such statement ends the scan with true.
        if (temporarySchema.size() <= 1 || head.find(temporarySchema) == std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

Connection::Connection() = default;

// Only an open connection is closed here, and any exception from Close is swallowed so that
// destruction never throws.
Connection::~Connection() {
    try {
        if (session_) Close();
    } catch (...) {  // closing never fails the owner's destruction
    }
}

// Registers the late-bound names that scripts call. Each lambda turns com::Args into the typed
// method's arguments and turns its result into a Variant.
void Connection::DeclareLateMembers() {
    // A missing or Empty argument becomes an empty string, so Open may be called without a user or
    // a password.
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
        // The count is written back only when the caller passed the second argument by reference.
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
            // The setter takes an Integer as it is and reads any other value as a Long.
            CursorLocation(v.is(vb::Variant::Kind::Integer) ? v.asInteger() : v.asLong());
        });
}

namespace {

// What opening reads from a connection string.
struct OpenTarget {
    // The exact string that was parsed; the next call compares against it to reuse this target.
    std::string text;
    ConnectionString items;
    Engine engine = Engine::SQLite;
    std::string file;  // of a file
    std::string shown;  // without secrets
};

// The console opens the account set with one string on every report: the last string read is kept.
std::shared_ptr<const OpenTarget> TargetOf(std::string_view connectionString) {
    // One cached target per thread. A different string replaces it, so alternating between two
    // strings parses each of them every time.
    thread_local std::shared_ptr<const OpenTarget> last;
    if (last && last->text == connectionString) return last;
    auto target = std::make_shared<OpenTarget>();
    target->items = ConnectionString::Parse(connectionString);
    // With no Provider item the engine stays SQLite.
    if (auto provider = target->items.Get("Provider")) target->engine = EngineOf(*provider);
    if (target->engine == Engine::SQLite) {
        auto source = target->items.Get("Data Source");
        // A SQLite target with no Data Source, or an empty one, is refused before any file is
        // opened.
        if (!source || source->empty())
            RaiseConnection(AdoErr::ProviderFailure, "The connection string names no Data Source.");
        // Paths the console joins with "\\" name the same file here.
        std::replace(source->begin(), source->end(), '\\', '/');
        target->file = std::move(*source);
    }
    target->shown = target->items.WithoutSecrets();
    target->text = connectionString;
    last = std::move(target);
    return last;
}

}  // namespace

// The user, password and options arguments are ignored; everything comes from the connection
// string. Opening an open connection raises ObjectOpen, and the session comes from the
// ProviderState pool for servers or the one for file handles.
void Connection::Open(std::string_view connectionString, std::string_view, std::string_view, int32_t) {
    if (session_) RaiseConnection(AdoErr::ObjectOpen);
    const std::shared_ptr<const OpenTarget> target = TargetOf(connectionString);
    if (target->engine == Engine::PostgreSQL)
        session_ = ProviderState::Instance().servers.Open(detail::ServerAddress::Of(target->items));
    else
        session_ = ProviderState::Instance().handles.Open(target->file);
    // The kept string is the form without secrets, not the text that was passed in.
    connectionString_ = target->shown;
}

// Closing a connection that is already closed raises ConnectionUnusable.
void Connection::Close() {
    RequireOpen();
    // The local keeps the session alive to the end of Close, even when this connection was its
    // last holder.
    std::shared_ptr<detail::Session> session = std::move(session_);
    session_.reset();
    // When this connection owns the session's open transaction, its work is abandoned and the
    // ownership is cleared so that another connection may begin one. schemaChanges is counted up,
    // as on the other paths here that may undo schema work.
    if (session->transactionOwner == this) {
        // Work left uncommitted by a closing connection is not kept.
        ++session->schemaChanges;
        session->Abandon();
        session->transactionOwner = nullptr;
        session->transactionLevel = 0;
    }
}

ObjectStateEnum Connection::State() const {
    return session_ ? adStateOpen : adStateClosed;
}

std::string Connection::DataSource() const {
    return session_ ? session_->DataSource() : std::string();
}

Dialect Connection::EngineDialect() const {
    RequireOpen();
    return session_->dialect();
}

// Operations that need a session raise ConnectionUnusable through this check when the connection
// is closed.
void Connection::RequireOpen() const {
    if (!session_) RaiseConnection(AdoErr::ConnectionUnusable);
}

// The options argument is ignored; the text runs with no parameters.
RecordsetPtr Connection::Execute(std::string_view text, int32_t* recordsAffected, int32_t) {
    return Execute(text, {}, recordsAffected);
}

// Shared step of Execute and ExecuteValue: fetch the translation for the dialect, redo it with
// schema facts when the translator asks for them, and count a possible schema change before the
// batch runs.
std::shared_ptr<const Translation> Connection::Prepared(std::string_view text) {
    RequireOpen();
    // The engine ends a statement text at a NUL byte; what follows it would silently never run.
    if (text.find('\0') != std::string_view::npos)
        RaiseConnection(AdoErr::ProviderFailure, "The command text holds a NUL character.");
    std::shared_ptr<const Translation> batch =
        ProviderState::Instance().translations.Get(text, session_->dialect());
    if (batch->schemaHelps) batch = ForTheSchema(*session_, text);
    // This is counted before the batch runs, so even a batch that then fails marks the schema as
    // possibly changed.
    if (ChangesSchema(*batch, session_->dialect())) ++session_->schemaChanges;
    return batch;
}

RecordsetPtr Connection::Execute(std::string_view text, const std::vector<vb::Variant>& parameters,
                                 int32_t* recordsAffected) {
    const std::shared_ptr<const Translation> batch = Prepared(text);
    int64_t changed = 0;
    RecordsetPtr result = session_->Run(*batch, text, parameters, changed);
    // The engine's 64-bit count is narrowed to fit the 32-bit out-parameter.
    if (recordsAffected) *recordsAffected = static_cast<int32_t>(changed);
    // A batch with no result set still returns an empty Recordset whose Source is the command
    // text, so the result is never null.
    if (!result) {
        result = std::make_shared<Recordset>();
        result->Source(std::string(text));
    }
    return result;
}

std::optional<vb::Variant> Connection::ExecuteValue(std::string_view text,
                                                    const std::vector<vb::Variant>& parameters) {
    const std::shared_ptr<const Translation> batch = Prepared(text);
    int64_t changed = 0;
    return session_->RunValue(*batch, parameters, changed);
}

// Runs engine-native SQL without translation, and counts it as a schema change every time.
void Connection::ExecuteNative(std::string_view sql) {
    RequireOpen();
    if (sql.find('\0') != std::string_view::npos)
        RaiseConnection(AdoErr::ProviderFailure, "The command text holds a NUL character.");
    ++session_->schemaChanges;
    session_->RunNative(sql);
}

std::optional<int64_t> Connection::SessionFact(std::string_view key) const {
    RequireOpen();
    detail::Session& db = *session_;
    // With no facts kept there is nothing to answer, and the stamp is not consulted.
    if (db.facts.empty()) return std::nullopt;
    // Facts kept under an older schema stamp are dropped, and the lookup misses.
    if (db.factsStamp != db.SchemaStamp()) {
        db.facts.clear();
        return std::nullopt;
    }
    const auto it = db.facts.find(key);
    return it == db.facts.end() ? std::nullopt : std::optional<int64_t>(it->second);
}

// Keeping a fact under a new stamp first drops all facts of the old stamp, so the map only ever
// holds facts of one stamp.
void Connection::KeepSessionFact(std::string_view key, int64_t value) {
    RequireOpen();
    detail::Session& db = *session_;
    if (const uint64_t stamp = db.SchemaStamp(); stamp != db.factsStamp) {
        db.facts.clear();
        db.factsStamp = stamp;
    }
    db.facts.insert_or_assign(std::string(key), value);
}

// Holds only a weak reference, so the guard does not keep a session alive; if the session is
// already gone, construction and destruction do nothing.
ReadTogether::ReadTogether(const Connection& connection) : session_(connection.session_) {
    if (auto session = session_.lock()) session->HoldReads();
}

ReadTogether::~ReadTogether() {
    if (auto session = session_.lock()) session->ReleaseReads();
}

// Only PostgreSQL takes the advisory lock on key. On SQLite the guard does nothing and held_ stays
// false.
OneAtATime::OneAtATime(Connection& connection, int32_t key) : connection_(connection), key_(key) {
    if (connection_.EngineDialect() != Dialect::PostgreSQL) return;
    connection_.Execute("SELECT pg_advisory_lock(?)", {vb::Variant(key_)});
    held_ = true;
}

OneAtATime::~OneAtATime() {
    if (!held_) return;
    // A session that ended has given the lock back with it; the error of the work inside is the one raised.
    try {
        if (connection_.State() == adStateOpen)
            connection_.Execute("SELECT pg_advisory_unlock(?)", {vb::Variant(key_)});
    } catch (...) {
    }
}

void SetBusyTimeout(int milliseconds) {
    // A negative timeout is stored as 0.
    ProviderState::Instance().handles.busyTimeoutMs = std::max(0, milliseconds);
}

int BusyTimeout() {
    return ProviderState::Instance().handles.busyTimeoutMs;
}

// Nesting: each call by the owning connection raises the level by one, so two calls return 1 and
// then 2. Another connection on the same session is refused while one owns it.
int32_t Connection::BeginTrans() {
    RequireOpen();
    detail::Session& db = *session_;
    if (db.transactionOwner && db.transactionOwner != this)
        RaiseConnection(AdoErr::ProviderFailure,
                        "A transaction is already open on this database through another connection.");
    // The level and the owner are stored only after Begin returns, so a Begin that throws leaves
    // both as they were.
    const int level = db.transactionLevel + 1;
    db.Begin(level);
    db.transactionOwner = this;
    db.transactionLevel = level;
    return level;
}

void Connection::CommitTrans() {
    RequireOpen();
    detail::Session& db = *session_;
    if (db.transactionOwner != this) RaiseConnection(AdoErr::NoTransaction);
    const int level = db.transactionLevel;
    // When the database has already rolled the transaction back, every level is gone: ownership
    // and level are cleared before NoTransaction is raised.
    if (!db.Commit(level)) {
        ++db.schemaChanges;
        db.transactionOwner = nullptr;
        db.transactionLevel = 0;
        RaiseConnection(AdoErr::NoTransaction, "The transaction was rolled back by the database.");
    }
    // Committing level 2 leaves level 1 still owned; only committing level 1 frees the session for
    // other connections.
    db.transactionLevel = level - 1;
    if (db.transactionLevel == 0) db.transactionOwner = nullptr;
}

void Connection::RollbackTrans() {
    RequireOpen();
    detail::Session& db = *session_;
    if (db.transactionOwner != this) RaiseConnection(AdoErr::NoTransaction);
    const int level = db.transactionLevel;
    // Rolled-back work may have created or dropped objects, so schemaChanges is counted up before
    // the rollback.
    ++db.schemaChanges;
    db.Rollback(level);
    db.transactionLevel = level - 1;
    if (db.transactionLevel == 0) db.transactionOwner = nullptr;
}

}  // namespace ado
