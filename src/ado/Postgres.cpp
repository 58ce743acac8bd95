// PostgreSQL sessions: connecting with the address's rules, batches with typed results, transactions.
#include "ado/Postgres.h"

#include <poll.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "ado/AdoError.h"
#include "ado/FieldType.h"
#include "com/Dispatch.h"
#include "runtime/Error.h"

namespace ado::detail {
namespace {

// PostgreSQL's fixed type numbers (pg_type oids) of the built-in types a result column can have.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

[[noreturn]] void Raise(std::string description) {
    RaiseAdo(AdoErr::ProviderFailure, kConnectionSource, std::move(description));
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// The field type of a column read from a table; expression columns are typed by their first value, as on
// the file (adEmpty), except binary data. A date expression comes as the file's date text, as it does there.
DataTypeEnum TypeOfColumn(Oid type, bool fromTable) {
    if (!fromTable && type != kBytea) return adEmpty;
    switch (type) {
        case kDate:
            return adDBDate;
        case kTimestamp:
        case kTimestampTz:
            return adDBTimeStamp;
        case kBytea:
            return adLongVarBinary;
        default:
            break;
    }
    if (!fromTable) return adEmpty;
    switch (type) {
        case kBool:
            return adBoolean;
        case kInt2:
            return adSmallInt;
        case kInt4:
        case kOid:
            return adInteger;
        case kInt8:
            return adBigInt;
        case kFloat4:
        case kFloat8:
            return adDouble;
        case kNumeric:
            return adNumeric;
        case kBpchar:
            return adChar;
        case kText:
            return adLongVarChar;
        default:  // varchar, citext and any other type sent as text
            return adVarWChar;
    }
}

// One value as the server sent it (text format), in the storage classes the typing knows. A whole numeric
// value of an expression is stored as a whole number, as the file keeps whole quantities.
StoredValue Stored(Oid type, bool fromTable, const char* text, int length, std::string& buffer) {
    StoredValue v;
    const std::string_view s(text, static_cast<size_t>(length));
    switch (type) {
        case kDate:
        case kTimestamp:
            if (!fromTable)
                if (auto d = ParseSqlDate(s)) {
                    buffer = FormatSqlDate(*d);
                    v.cls = StoredValue::Class::Text;
                    v.bytes = buffer;
                    return v;
                }
            break;
        case kBool:
            v.cls = StoredValue::Class::Integer;
            v.integer = s == "t" ? 1 : 0;
            return v;
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid:
            if (std::from_chars(s.data(), s.data() + s.size(), v.integer).ec == std::errc()) {
                v.cls = StoredValue::Class::Integer;
                return v;
            }
            break;
        case kFloat4:
        case kFloat8:
        case kNumeric: {
            buffer.assign(s);
            char* end = nullptr;
            const double d = std::strtod(buffer.c_str(), &end);
            if (end && *end == '\0') {
                if (type == kNumeric && std::trunc(d) == d && std::fabs(d) < 9.0e15) {
                    v.cls = StoredValue::Class::Integer;
                    v.integer = static_cast<int64_t>(d);
                } else {
                    v.cls = StoredValue::Class::Real;
                    v.real = d;
                }
                return v;
            }
            break;
        }
        case kBytea: {
            size_t n = 0;
            unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
            buffer.assign(raw ? reinterpret_cast<const char*>(raw) : "", raw ? n : 0);
            PQfreemem(raw);
            v.cls = StoredValue::Class::Blob;
            v.bytes = buffer;
            return v;
        }
        default:
            break;
    }
    v.cls = StoredValue::Class::Text;
    v.bytes = s;
    return v;
}

RecordsetPtr ReadAll(const PGresult* r, std::string_view source) {
    const int n = PQnfields(r);
    std::vector<Column> columns(static_cast<size_t>(n));
    std::vector<DataTypeEnum> declared(columns.size());
    std::vector<Oid> types(columns.size());
    std::vector<bool> fromTable(columns.size());
    for (int i = 0; i < n; ++i) {
        columns[i].name = PQfname(r, i);
        types[i] = PQftype(r, i);
        fromTable[i] = PQftable(r, i) != InvalidOid;
        columns[i].type = declared[i] = TypeOfColumn(types[i], fromTable[i]);
    }
    const int count = PQntuples(r);
    // Every value straight into the one buffer of the rowset.
    Cells cells = Cells::Reusing(std::move(columns));
    cells.rows = static_cast<size_t>(count);
    cells.values.reserve(cells.rows * cells.columns.size());
    std::string buffer;
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < n; ++i) {
            if (PQgetisnull(r, k, i)) {
                cells.values.emplace_back(vb::Null);
                continue;
            }
            const StoredValue v =
                Stored(types[i], fromTable[i], PQgetvalue(r, k, i), PQgetlength(r, k, i), buffer);
            cells.values.push_back(TypedValue(declared[i], v));
            // An expression column takes the type of its first value.
            if (cells.columns[i].type == adEmpty) cells.columns[i].type = TypeOfStorage(v.cls);
        }
    }
    return Recordset::FromCells(std::move(cells), std::string(source));
}

// A parameter's text as the server reads it; nullopt for NULL.
std::optional<std::string> ParameterText(const vb::Variant& v) {
    switch (v.kind()) {
        case vb::Variant::Kind::Empty:
        case vb::Variant::Kind::Null:
        case vb::Variant::Kind::Missing:
            return std::nullopt;
        case vb::Variant::Kind::Boolean:
            return v.asBool() ? "1" : "0";
        case vb::Variant::Kind::Integer:
            return std::to_string(v.asInteger());
        case vb::Variant::Kind::Long:
            return std::to_string(v.asLong());
        case vb::Variant::Kind::Double: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
            return buf;
        }
        case vb::Variant::Kind::Date:
            return FormatSqlDate(v.asDate());
        case vb::Variant::Kind::String:
            // The server's texts cannot hold NUL; the value would be cut short there.
            if (v.asString().find('\0') != std::string::npos)
                Raise("A parameter's text holds a NUL character.");
            return v.asString();
        default:
            vb::Raise(vb::ErrNum::TypeMismatch, kConnectionSource);
    }
}

// A date is sent as a date (a day) or a timestamp, so that it compares as one wherever it stands, also as a
// column of a derived table ("SELECT ? AS first_day"); every other value leaves its type to the statement.
Oid ParameterType(const vb::Variant& v) {
    if (v.kind() != vb::Variant::Kind::Date) return 0;
    const double serial = v.asDate().serial;
    return std::trunc(serial) == serial ? kDate : kTimestamp;
}

std::string SavepointName(int level) {
    return "ado_level_" + std::to_string(level);
}

bool IsCommandWithRows(const PGresult* r) {
    const std::string_view status = PQcmdStatus(const_cast<PGresult*>(r));
    return status.starts_with("INSERT") || status.starts_with("UPDATE") || status.starts_with("DELETE");
}

}  // namespace

// --- The address ---

ServerAddress ServerAddress::Of(const ConnectionString& cs) {
    auto first = [&](std::initializer_list<std::string_view> keys) {
        for (std::string_view key : keys)
            if (auto v = cs.Get(key)) return *v;
        return std::string();
    };
    if (cs.Get("Password") || cs.Get("Pwd"))
        Raise(
            "A server set's connection string holds no password: the password comes from the PostgreSQL "
            "password file (PGPASSFILE or ~/.pgpass) or PGPASSWORD.");
    ServerAddress a;
    a.host = first({"Data Source", "Host", "Server"});
    a.port = first({"Port"});
    a.database = first({"Initial Catalog", "Database"});
    a.user = first({"User ID", "UID", "User"});
    a.sslMode = com::FoldName(first({"SSL Mode", "sslmode"}));
    if (a.host.empty()) Raise("The connection string names no database server (Data Source).");
    if (a.database.empty()) Raise("The connection string names no database on the server (Initial Catalog).");
    if (!a.IsLocal() && a.sslMode != "verify-full")
        Raise("The database server " + a.host +
              " is on another machine: it is reached only over TLS with its certificate verified, so the "
              "connection string must say \"SSL Mode=verify-full\".");
    return a;
}

bool ServerAddress::IsLocal() const {
    return host.starts_with('/') || host == "localhost" || host == "127.0.0.1" || host == "::1";
}

std::string ServerAddress::Key() const {
    return host + '\n' + port + '\n' + database + '\n' + user;
}

// --- The session ---

ServerConnection ConnectServer(const ServerAddress& a) {
    const std::string label = a.host + (a.port.empty() ? "" : ":" + a.port) + "/" + a.database;
    std::vector<const char*> keys, values;
    auto add = [&](const char* key, const std::string& value) {
        if (value.empty()) return;
        keys.push_back(key);
        values.push_back(value.c_str());
    };
    add("host", a.host);
    add("port", a.port);
    add("dbname", a.database);
    add("user", a.user);
    // Another machine is always verify-full (Of refused anything else), whatever PGSSLMODE says.
    add("sslmode", a.sslMode);
    const std::string appName = "qav", timeout = "10", encoding = "UTF8";
    add("application_name", appName);
    add("connect_timeout", timeout);
    add("client_encoding", encoding);
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0: the database name is a name, never a second connection string.
    ServerConnection conn(PQconnectdbParams(keys.data(), values.data(), 0));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
        Raise("The database server cannot be reached or refused the login (" + label +
              "): " + (conn ? Trimmed(PQerrorMessage(conn.get())) : std::string("out of memory")));
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    auto exec = [&conn](const char* sql) {
        std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn.get(), sql), &PQclear);
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        return std::make_pair(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK,
                              r && status == PGRES_TUPLES_OK ? PQntuples(r.get()) : 0);
    };
    // No JIT compiling: it pays off only for queries that run for seconds, and the reports' queries run for
    // milliseconds to a few hundred, where compiling them would cost more than it saves.
    if (!exec("SET client_min_messages = warning; SET DateStyle = 'ISO, YMD'; SET IntervalStyle = postgres; "
              "SET standard_conforming_strings = on; SET jit = off")
             .first)
        Raise("The database server " + label +
              " refused the session's settings: " + Trimmed(PQerrorMessage(conn.get())));
    // Case-blind texts (the key columns) are citext; the database's owner adds it once, or a user who may.
    // Two first sessions may add it at once: the one that loses finds it there afterwards.
    auto hasCitext = [&] {
        const auto has = exec("SELECT 1 FROM pg_extension WHERE extname = 'citext'");
        if (!has.first) Raise(Trimmed(PQerrorMessage(conn.get())));
        return has.second > 0;
    };
    if (!hasCitext() && !exec("CREATE EXTENSION IF NOT EXISTS citext").first) {
        const std::string refusal = Trimmed(PQerrorMessage(conn.get()));
        if (!hasCitext())
            Raise("The database " + a.database +
                  " lacks the citext extension (case-blind texts) and this user cannot add it: " + refusal);
    }
    return conn;
}

namespace {

// An emptied table keeps the room its rows took until the server compacts it, which it never does by itself
// for a temporary table: a table emptied of this many rows since is truncated instead, and one that held
// more than the second count at once is always truncated (deleting many rows costs more than the commit).
constexpr int64_t kCompactAfterRows = 20000;
constexpr int64_t kTruncateFromRows = 2000;

}  // namespace

ServerSession::ServerSession(const ServerAddress& a)
    : kept_(KeptTables::Engine{"pg_temp.",
                               {"pg_catalog", "information_schema", "pg_class", "pg_tables", "pg_attribute",
                                "pg_namespace", "regclass"},
                               [this](const std::string& sql) { return Changing(TemporaryOnly(sql)); },
                               // The rows emptied are counted here, by table, as the emptying is
                               // done later: with the next statement, in its round trip.
                               [this](const std::string& table, int64_t&) {
                                   int64_t& since = emptiedRows_[table];
                                   if (since < 0 || since >= kCompactAfterRows) {
                                       Changing(TemporaryOnly("TRUNCATE " + table));
                                       if (since > 0) since = 0;
                                       return;
                                   }
                                   ahead_.push_back({"DELETE FROM " + table, table});
                               }}) {
    label_ = a.host + (a.port.empty() ? "" : ":" + a.port) + "/" + a.database;
    conn_ = ConnectServer(a).release();
    planModes_ = PQserverVersion(conn_) >= 120000;
}

ServerSession::~ServerSession() {
    PQfinish(conn_);
}

void ServerSession::RequireUsable() const {
    if (lost_)
        Raise("The connection to the database server " + label_ +
              " was lost; work not committed before was not kept. Open the connection again.");
}

void ServerSession::RaiseFailure(const PGresult* r) {
    std::string message;
    if (r)
        if (const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) message = primary;
    if (message.empty()) message = Trimmed(PQerrorMessage(conn_));
    planMode_ = PlanMode::Unknown;  // a failure undoes what its transaction or savepoint changed
    if (PQstatus(conn_) == CONNECTION_BAD) {
        lost_ = true;
        ahead_.clear();
        Raise("The connection to the database server " + label_ +
              " was lost; the open transaction, if any, was not committed (" + message + ")");
    }
    Raise(message);
}

void ServerSession::Command(const std::string& sql) {
    Changing(sql);
}

std::string ServerSession::TemporaryOnly(const std::string& sql) const {
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) return sql;
    return "SET LOCAL synchronous_commit = off; " + sql;
}

std::optional<ColumnFacts> ServerSession::Column(std::string_view table, std::string_view column) {
    if (columnsStamp_ != schemaChanges) {
        columns_.clear();
        columnsStamp_ = schemaChanges;
    }
    const std::string name = com::FoldName(table);
    auto it = columns_.find(name);
    if (it == columns_.end()) {
        std::map<std::string, ColumnFacts> columns;
        const Result r = Statement(
            "SELECT a.attname, a.attnotnull, format_type(a.atttypid, a.atttypmod), "
            "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisunique "
            "AND i.indnkeyatts = 1 AND i.indkey[0] = a.attnum AND i.indpred IS NULL AND i.indexprs IS NULL) "
            "FROM pg_attribute a WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped",
            {name.c_str()}, {25});
        for (int k = 0; k < PQntuples(r.get()); ++k)
            columns.emplace(com::FoldName(PQgetvalue(r.get(), k, 0)),
                            ColumnFacts{PQgetvalue(r.get(), k, 1)[0] == 't', 'B', PQgetvalue(r.get(), k, 2),
                                        PQgetvalue(r.get(), k, 3)[0] == 't'});
        it = columns_.emplace(name, std::move(columns)).first;
    }
    const auto found = it->second.find(com::FoldName(column));
    return found == it->second.end() ? std::nullopt : std::optional<ColumnFacts>(found->second);
}

int64_t ServerSession::Changing(const std::string& sql) {
    RequireUsable();
    Flush();  // a text of several statements cannot join a pipeline: what waits goes first
    Result r(PQexec(conn_, sql.c_str()));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY)
        RaiseFailure(r.get());
    return std::atoll(PQcmdTuples(r.get()));
}

namespace {

// Statements worth keeping prepared: queries and changes of rows, which the reports run again and again.
bool Preparable(const std::string& sql) {
    const size_t at = sql.find_first_not_of(" \t\r\n(");
    if (at == std::string::npos) return false;
    for (std::string_view word : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"}) {
        if (sql.size() - at < word.size()) continue;
        bool same = true;
        for (size_t i = 0; i < word.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(sql[at + i])) == word[i];
        if (same) return true;
    }
    return false;
}

// A prepared statement whose tables were made again with other columns: it is prepared once more.
bool ResultTypeChanged(const PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state && std::string_view(state) == "0A000";
}

// Enough for every text of the console and the components; a session that runs more starts over.
constexpr size_t kPreparedLimit = 512;

}  // namespace

ServerSession::Result ServerSession::Execute(const std::string& sql, const std::vector<const char*>& values,
                                             const std::vector<Oid>& types, const char* behind) {
    const int n = static_cast<int>(values.size());
    if (!Preparable(sql)) {
        // Outside a transaction only queries and changes of rows take the commands ahead along: anything else
        // (a table made, a setting) runs in a transaction of its own, as some must.
        if (transactionLevel == 0) Flush();
        return Send(nullptr, sql, n, types.data(), values.data(), nullptr, behind);
    }
    std::string key = sql;
    for (Oid type : types) key += '\0' + std::to_string(type);
    auto prepare = [&](const std::string& name) {
        Result made(PQprepare(conn_, name.c_str(), sql.c_str(), n, types.data()));
        if (made && PQresultStatus(made.get()) == PGRES_COMMAND_OK) return Result();
        return made;  // the failure, as the statement's own
    };
    auto found = prepared_.find(key);
    // A statement new to the session is prepared in the round trip of its first run.
    const bool fresh = found == prepared_.end();
    if (fresh) {
        if (prepared_.size() >= kPreparedLimit) {
            Result discard(PQexec(conn_, "DEALLOCATE ALL"));
            prepared_.clear();
        }
        Prepared made;
        made.name = "ado_" + std::to_string(++preparedCount_);
        found = prepared_.emplace(key, std::move(made)).first;
    }
    // Without parameters the server plans a statement once whatever the setting. With them, a plan for any
    // values saves planning on every run, but for some statements it is much slower than one for the values
    // (a range of days that the server must guess): each way is tried on the first runs and the faster kept.
    Prepared& p = found->second;
    const bool choosing = n > 0 && planModes_;
    if (choosing) {
        const PlanMode want = p.chosen != PlanMode::Unknown ? p.chosen
                              : p.trials < 2                ? PlanMode::Custom
                                                            : PlanMode::Generic;
        if (want != planMode_) {
            ahead_.push_back({want == PlanMode::Generic ? "SET plan_cache_mode = force_generic_plan"
                                                        : "SET plan_cache_mode = force_custom_plan",
                              {}});
            planMode_ = want;
        }
    }
    const auto started = std::chrono::steady_clock::now();
    bool kept = fresh;
    Result r = Send(p.name.c_str(), sql, n, types.data(), values.data(), fresh ? &kept : nullptr, behind);
    if (fresh && !kept) {
        prepared_.erase(found);  // the server refused the text (or never got to it): nothing was prepared
        return r;
    }
    if (choosing && r && PQresultStatus(r.get()) != PGRES_FATAL_ERROR) {
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (p.chosen == PlanMode::Unknown) {
            ++p.trials;
            if (p.trials <= 2) p.custom = p.trials == 1 ? took : std::min(p.custom, took);
            if (p.trials >= 4) p.generic = p.trials == 4 ? took : std::min(p.generic, took);
            if (p.trials == 5) p.chosen = p.generic < p.custom ? PlanMode::Generic : PlanMode::Custom;
            // A plan for any values that is far slower than the plans for the values (a range of days it
            // must guess) is not tried again: the plan's making aside, it can only save the planning.
            if (p.trials >= 3 && took > 2 * p.custom + 0.0005) p.chosen = PlanMode::Custom;
        } else if (p.chosen == PlanMode::Generic && took > 2 * p.custom + 0.0005) {
            // Values far from those of the trials (a year where a day was tried): both ways are tried again.
            p.chosen = PlanMode::Unknown;
            p.trials = 0;
        }
    }
    if (!ResultTypeChanged(r.get())) return r;
    // Inside a transaction the failure spoiled it up to the statement's savepoint (Statement set one).
    if (transactionLevel > 0) Result back(PQexec(conn_, "ROLLBACK TO SAVEPOINT ado_statement"));
    const std::string name = p.name;
    Result discard(PQexec(conn_, ("DEALLOCATE " + name).c_str()));
    prepared_.erase(found);
    if (Result failed = prepare(name)) return failed;
    Prepared again;
    again.name = name;
    const Prepared& made = prepared_.emplace(std::move(key), std::move(again)).first->second;
    if (choosing && planMode_ != PlanMode::Custom) {
        ahead_.push_back({"SET plan_cache_mode = force_custom_plan", {}});
        planMode_ = PlanMode::Custom;
    }
    return Send(made.name.c_str(), sql, n, types.data(), values.data(), nullptr, behind);
}

ServerSession::Result ServerSession::Send(const char* prepared, const std::string& sql, int n,
                                          const Oid* types, const char* const* values, bool* prepare,
                                          const char* behind) {
    if (ahead_.empty() && !prepare && !behind)
        return Result(prepared ? PQexecPrepared(conn_, prepared, n, values, nullptr, nullptr, 0)
                               : PQexecParams(conn_, sql.c_str(), n, types, values, nullptr, nullptr, 0));
    const std::vector<Ahead> ahead = std::exchange(ahead_, {});
    const size_t statement = ahead.size() + (prepare ? 1 : 0);  // the statement's result among them all
    std::vector<Result> results = Together(
        ahead,
        [&] {
            if (prepare && PQsendPrepare(conn_, prepared, sql.c_str(), n, types) != 1) return 0;
            const int sent =
                prepared ? PQsendQueryPrepared(conn_, prepared, n, values, nullptr, nullptr, 0)
                         : PQsendQueryParams(conn_, sql.c_str(), n, types, values, nullptr, nullptr, 0);
            if (sent != 1 || !behind) return sent;
            return PQsendQueryParams(conn_, behind, 0, nullptr, nullptr, nullptr, nullptr, 0);
        },
        statement - ahead.size() + 1 + (behind ? 1 : 0));
    if (prepare) {
        const PGresult* made = results[ahead.size()].get();
        *prepare = made && PQresultStatus(made) == PGRES_COMMAND_OK;
    }
    if (Result failure = Answered(ahead, results)) return failure;
    return std::move(results[statement]);
}

ServerSession::Result ServerSession::Answered(const std::vector<Ahead>& ahead, std::vector<Result>& results) {
    const auto failure = std::find_if(results.begin(), results.end(), [](const Result& r) {
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY;
    });
    if (failure == results.end()) {
        for (size_t k = 0; k < ahead.size(); ++k)
            if (!ahead[k].emptied.empty()) {
                int64_t& since = emptiedRows_[ahead[k].emptied];
                const int64_t rows = std::atoll(PQcmdTuples(results[k].get()));
                since = rows >= kTruncateFromRows ? -1 : since + rows;
            }
        return Result();
    }
    // Undone with the failure: the plan setting is unknown again, and the tables are emptied once more before
    // whatever comes next.
    planMode_ = PlanMode::Unknown;
    if (PQstatus(conn_) != CONNECTION_BAD)
        for (const Ahead& a : ahead)
            if (!a.emptied.empty()) ahead_.push_back(a);
    if (*failure) return std::move(*failure);
    return Result(PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR));  // the connection's own message tells
}

void ServerSession::Flush() {
    if (ahead_.empty()) return;
    const std::vector<Ahead> ahead = std::exchange(ahead_, {});
    std::vector<Result> results = Together(ahead, {});
    if (Result failure = Answered(ahead, results)) RaiseFailure(failure.get());
}

std::vector<ServerSession::Result> ServerSession::Together(const std::vector<Ahead>& ahead,
                                                           const std::function<int()>& last,
                                                           size_t lastCommands) {
    const size_t count = ahead.size() + (last ? lastCommands : 0);
    std::vector<Result> results(count);
    if (PQenterPipelineMode(conn_) != 1) return results;  // the connection is busy or gone: the failure
    // What could not be sent stays without a result (the failure); what went out is answered up to the sync.
    bool sent = true;
    for (const Ahead& a : ahead)
        sent = sent && PQsendQueryParams(conn_, a.sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    if (last && sent) sent = last() == 1;
    // Each command's results end with a null; the sync's comes last. A lost connection answers nothing more.
    const bool synced = PQpipelineSync(conn_) == 1;
    size_t k = 0;
    for (size_t read = 0; synced && read < 2 * count + 2; ++read) {
        PGresult* raw = PQgetResult(conn_);
        if (!raw) {
            if (PQstatus(conn_) == CONNECTION_BAD) break;
            ++k;
            continue;
        }
        Result r(raw);
        if (PQresultStatus(raw) == PGRES_PIPELINE_SYNC) break;
        if (k < count) results[k] = std::move(r);
    }
    PQexitPipelineMode(conn_);
    return results;
}

ServerSession::Result ServerSession::Statement(const std::string& sql, const std::vector<const char*>& values,
                                               const std::vector<Oid>& types) {
    RequireUsable();
    const bool guarded = transactionLevel > 0;
    if (guarded) ahead_.push_back({"SAVEPOINT ado_statement", {}});
    Result r = Execute(sql, values, types, guarded ? "RELEASE SAVEPOINT ado_statement" : nullptr);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY) return r;
    if (guarded && PQstatus(conn_) == CONNECTION_OK)
        Result discard(PQexec(conn_, "ROLLBACK TO SAVEPOINT ado_statement; RELEASE SAVEPOINT ado_statement"));
    RaiseFailure(r.get());
}

RecordsetPtr ServerSession::Run(const Translation& batch, std::string_view source,
                                const std::vector<vb::Variant>& parameters, int64_t& changed) {
    RequireUsable();
    // The functions of the translation are made when a text first calls one: most sessions never do, and
    // making them costs a start-up as much as its queries. They live in the session's temporary schema, so
    // that outside a transaction their commit need not wait for the disk.
    if (!functionsMade_ &&
        std::any_of(batch.statements.begin(), batch.statements.end(),
                    [](const std::string& s) { return s.find("tsql_") != std::string::npos; })) {
        Command(TemporaryOnly(kPostgresSessionFunctions));
        functionsMade_ = true;
    }
    RecordsetPtr result;
    size_t next = 0;
    // Kept tables only outside transactions, where the engine's own rules for what a rollback undoes hold.
    const bool keep = transactionLevel == 0 && PQtransactionStatus(conn_) == PQTRANS_IDLE;
    std::string rewritten;
    try {
        for (size_t s = 0; s < batch.statements.size(); ++s) {
            const int count = s < batch.parameterCounts.size() ? batch.parameterCounts[s] : 0;
            std::vector<std::optional<std::string>> texts;
            std::vector<Oid> types;
            for (int k = 0; k < count; ++k, ++next) {
                if (next >= parameters.size())
                    RaiseAdo(AdoErr::ArgumentsWrong, kConnectionSource,
                             "No value given for one or more required parameters.");
                texts.push_back(ParameterText(parameters[next]));
                types.push_back(ParameterType(parameters[next]));
            }
            std::vector<const char*> values;
            for (const auto& t : texts) values.push_back(t ? t->c_str() : nullptr);
            const std::string& sql = batch.statements[s];
            const KeptTables::Kept kept = keep ? kept_.Statement(sql, rewritten) : KeptTables::Kept::Run;
            if (kept == KeptTables::Kept::Done) continue;
            const std::string& text = kept == KeptTables::Kept::Rewritten ? rewritten : sql;
            if (keep && count == 0 && kept_.Parse(sql).kind != KeptTables::Parsed::Kind::Other) {
                Changing(TemporaryOnly(text));  // a temporary table made or dropped
                kept_.Ran(sql);
                continue;
            }
            Result r = Statement(text, values, types);
            if (keep) kept_.Ran(sql);
            if (PQresultStatus(r.get()) == PGRES_TUPLES_OK) {
                if (!result) result = ReadAll(r.get(), source);
            } else if (IsCommandWithRows(r.get())) {
                changed += std::atoll(PQcmdTuples(r.get()));
            }
        }
        Flush();
    } catch (...) {
        // The tables waiting to be emptied are emptied (they were dropped: their rows must not come back),
        // however that goes, and the temporary tables the batch made are dropped, as they would stop its next
        // run; the error raised is the batch's.
        if (!lost_) {
            try {
                Flush();
            } catch (...) {
                ahead_.clear();
            }
        }
        if (!lost_)
            for (const std::string& name : batch.temporaryTables) {
                kept_.Forget(name);
                Result discard(PQexec(
                    conn_,
                    ("DROP TABLE IF EXISTS " + TemporaryTableName(name, Dialect::PostgreSQL)).c_str()));
            }
        throw;
    }
    return result;
}

void ServerSession::RunNative(std::string_view sql) {
    RequireUsable();
    kept_.Settle();
    planMode_ = PlanMode::Unknown;  // the text may set it, or undo a change of it
    // The statements of one text are all done or none: outside a transaction the server runs them as one;
    // inside, a savepoint takes a failure back without spoiling the transaction, as on the file.
    if (PQtransactionStatus(conn_) != PQTRANS_INTRANS) {
        Command(std::string(sql));
        return;
    }
    Command("SAVEPOINT ado_native");
    try {
        Command(std::string(sql));
    } catch (...) {
        if (PQstatus(conn_) == CONNECTION_OK)
            Result discard(PQexec(conn_, "ROLLBACK TO SAVEPOINT ado_native; RELEASE SAVEPOINT ado_native"));
        throw;
    }
    Command("RELEASE SAVEPOINT ado_native");
}

void ServerSession::Begin(int level) {
    kept_.Settle();
    Command(level > 1 ? "SAVEPOINT " + SavepointName(level) : std::string("BEGIN"));
}

bool ServerSession::Commit(int level) {
    if (level > 1) {
        Command("RELEASE SAVEPOINT " + SavepointName(level));
        return true;
    }
    RequireUsable();
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    if (status == PQTRANS_IDLE) return false;
    if (status == PQTRANS_INERROR) {
        Result discard(PQexec(conn_, "ROLLBACK"));
        return false;
    }
    Result r(PQexec(conn_, "COMMIT"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
        if (PQstatus(conn_) == CONNECTION_BAD) {
            lost_ = true;
            Raise("The connection to the database server " + label_ +
                  " was lost while committing; the server keeps the work only if the commit reached it.");
        }
        RaiseFailure(r.get());
    }
    return true;
}

void ServerSession::Rollback(int level) {
    // A lost connection has nothing to roll back: the server ended the transaction without keeping it.
    if (lost_) return;
    functionsMade_ = false;  // made inside what is undone, they are gone
    planMode_ = PlanMode::Unknown;
    if (level == 1) {
        if (PQtransactionStatus(conn_) != PQTRANS_IDLE) Command("ROLLBACK");
    } else {
        const std::string name = SavepointName(level);
        Command("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
    }
}

void ServerSession::Abandon() noexcept {
    functionsMade_ = false;
    planMode_ = PlanMode::Unknown;
    if (!lost_ && conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE)
        Result discard(PQexec(conn_, "ROLLBACK"));
}

bool ServerSession::LostSinceLastCall() noexcept {
    // Between calls the server speaks unasked only to say why it ends the session, and the end follows: a
    // first look does not wait, and once something came the end is waited for a moment.
    for (int i = 0; i < 4 && !lost_ && conn_ && PQstatus(conn_) == CONNECTION_OK; ++i) {
        pollfd ready{PQsocket(conn_), POLLIN, 0};
        if (::poll(&ready, 1, i == 0 ? 0 : 200) <= 0) break;
        if (!PQconsumeInput(conn_)) break;
    }
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) lost_ = true;
    return lost_;
}

// --- Shared sessions ---

bool ServerSession::Reset() noexcept {
    if (lost_ || !conn_ || PQtransactionStatus(conn_) != PQTRANS_IDLE) return false;
    kept_.Clear();
    emptiedRows_.clear();
    Result r(PQexec(conn_, "DISCARD TEMP"));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) return false;
    functionsMade_ = false;
    planMode_ = PlanMode::Unknown;
    transactionOwner = nullptr;
    transactionLevel = 0;
    return true;
}

Servers::Servers() : idle_(std::make_shared<Idle>()) {}

Servers::~Servers() = default;

std::shared_ptr<ServerSession> Servers::Open(const ServerAddress& address) {
    std::erase_if(open_, [](const auto& entry) { return entry.second.expired(); });
    const std::string key = address.Key();
    if (auto it = open_.find(key); it != open_.end())
        if (auto shared = it->second.lock(); shared && !shared->LostSinceLastCall()) return shared;
    std::unique_ptr<ServerSession> session;
    if (auto kept = idle_->sessions.find(key); kept != idle_->sessions.end()) {
        session = std::move(kept->second);
        idle_->sessions.erase(kept);
        if (!session->Reset()) session.reset();
    }
    if (!session) session = std::make_unique<ServerSession>(address);
    // The last connection to let it go hands it back, unless it is lost or no one keeps sessions any more.
    std::weak_ptr<Idle> pool = idle_;
    std::shared_ptr<ServerSession> shared(session.release(), [pool, key](ServerSession* released) {
        std::unique_ptr<ServerSession> owned(released);
        auto idle = pool.lock();
        if (!idle || owned->Lost()) return;
        owned->Abandon();
        try {
            idle->sessions[key] = std::move(owned);  // a session kept before under this key is closed
        } catch (...) {
        }
    });
    open_[key] = shared;
    return shared;
}

}  // namespace ado::detail
