// Connections over shared engine sessions (SQLite files, PostgreSQL servers): opening, batches, transactions.
#include "ado/Connection.h"

#include <algorithm>

#include "ado/AdoError.h"
#include "ado/ConnectionString.h"
#include "ado/ProviderState.h"

namespace ado {
namespace {

using detail::ProviderState;

[[noreturn]] void RaiseConnection(int32_t number, std::string description = {}) {
    RaiseAdo(number, kConnectionSource, std::move(description));
}

}  // namespace

Connection::Connection() {
    DeclareMembers();
}

Connection::~Connection() {
    try {
        if (session_) Close();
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
    if (session_) RaiseConnection(AdoErr::ObjectOpen);
    const auto cs = ConnectionString::Parse(connectionString);
    Engine engine = Engine::SQLite;
    if (auto provider = cs.Get("Provider")) engine = EngineOf(*provider);
    if (engine == Engine::PostgreSQL) {
        session_ = ProviderState::Instance().servers.Open(detail::ServerAddress::Of(cs));
    } else {
        auto source = cs.Get("Data Source");
        if (!source || source->empty())
            RaiseConnection(AdoErr::ProviderFailure, "The connection string names no Data Source.");
        // Paths the console joins with "\\" name the same file here.
        std::replace(source->begin(), source->end(), '\\', '/');
        session_ = ProviderState::Instance().handles.Open(*source);
    }
    connectionString_ = cs.WithoutSecrets();
}

void Connection::Close() {
    RequireOpen();
    std::shared_ptr<detail::Session> session = std::move(session_);
    session_.reset();
    if (session->transactionOwner == this) {
        // Work left uncommitted by a closing connection is not kept.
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

void Connection::RequireOpen() const {
    if (!session_) RaiseConnection(AdoErr::ConnectionUnusable);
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
    const std::shared_ptr<const Translation> batch =
        ProviderState::Instance().translations.Get(text, session_->dialect());
    int64_t changed = 0;
    RecordsetPtr result = session_->Run(*batch, text, parameters, changed);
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
    session_->RunNative(sql);
}

void SetBusyTimeout(int milliseconds) {
    ProviderState::Instance().handles.busyTimeoutMs = std::max(0, milliseconds);
}

int BusyTimeout() {
    return ProviderState::Instance().handles.busyTimeoutMs;
}

int32_t Connection::BeginTrans() {
    RequireOpen();
    detail::Session& db = *session_;
    if (db.transactionOwner && db.transactionOwner != this)
        RaiseConnection(AdoErr::ProviderFailure,
                        "A transaction is already open on this database through another connection.");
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
    if (!db.Commit(level)) {
        db.transactionOwner = nullptr;
        db.transactionLevel = 0;
        RaiseConnection(AdoErr::NoTransaction, "The transaction was rolled back by the database.");
    }
    db.transactionLevel = level - 1;
    if (db.transactionLevel == 0) db.transactionOwner = nullptr;
}

void Connection::RollbackTrans() {
    RequireOpen();
    detail::Session& db = *session_;
    if (db.transactionOwner != this) RaiseConnection(AdoErr::NoTransaction);
    const int level = db.transactionLevel;
    db.Rollback(level);
    db.transactionLevel = level - 1;
    if (db.transactionLevel == 0) db.transactionOwner = nullptr;
}

}  // namespace ado
