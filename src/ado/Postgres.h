// Sessions on PostgreSQL servers through libpq: the server's address in a connection string, the sessions
// that connections to one database share, and the typing of their results.
#pragma once

#include <libpq-fe.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ado/ConnectionString.h"
#include "ado/KeptTables.h"
#include "ado/Session.h"

namespace ado::detail {

// Where a server set lives, from a connection string with "Provider=PostgreSQL":
//   Data Source (or Host, Server)   a host name or address, or an absolute socket folder
//   Port                            optional; libpq's default otherwise
//   Initial Catalog (or Database)   the database
//   User ID (or UID, User)          optional; libpq's default (PGUSER, the login name) otherwise
//   SSL Mode (or sslmode)           required as "verify-full" for a server on another machine
// A password item is refused: the password comes from libpq's password file (PGPASSFILE, ~/.pgpass) or
// PGPASSWORD, never from a string the catalogue or the login context holds.
struct ServerAddress {
    std::string host, port, database, user, sslMode;

    // Raises a clear error for a string that names no server or database, holds a password, or reaches
    // another machine without "verify-full".
    static ServerAddress Of(const ConnectionString& cs);
    // A socket folder or the loopback host: nothing crosses the network.
    bool IsLocal() const;
    std::string Key() const;
};

// A command sent ahead of a statement in its round trip; `emptied` names the kept table it empties, if any.
struct Ahead {
    std::string sql;
    std::string emptied;
};

struct ServerConnectionCloser {
    void operator()(PGconn* conn) const noexcept { PQfinish(conn); }
};
using ServerConnection = std::unique_ptr<PGconn, ServerConnectionCloser>;

// A libpq connection to the address's database, with the session settings every server session has (ISO
// dates, UTF-8, quiet notices) and the citext extension in place; raises a clear error otherwise. For the
// sessions below and for tools that load a set in bulk.
ServerConnection ConnectServer(const ServerAddress& address);

class ServerSession final : public Session {
public:
    explicit ServerSession(const ServerAddress& address);  // connects and prepares the session; raises
    ~ServerSession() override;
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    std::string DataSource() const override { return label_; }
    Dialect dialect() const override { return Dialect::PostgreSQL; }
    RecordsetPtr Run(const Translation& batch, std::string_view source,
                     const std::vector<vb::Variant>& parameters, int64_t& changed) override;
    void RunNative(std::string_view sql) override;
    void Begin(int level) override;
    bool Commit(int level) override;
    void Rollback(int level) override;
    void Abandon() noexcept override;

    // The connection to the server was lost: every further call fails, and a new Open makes a new session.
    bool Lost() const noexcept { return lost_; }
    // A kept session taken up again: its temporary tables (and the translation's functions) are dropped, as
    // a new session would not have them. False when the server no longer answers.
    bool Reset() noexcept;
    // One round trip per table, whose columns are kept while this process changes no schema.
    std::optional<ColumnFacts> Column(std::string_view table, std::string_view column) override;
    // Lost, or ended by the server since the last call (a restart, an administrator): what the server sent
    // meanwhile is read without waiting, so that a new Open does not share a session that is already gone.
    bool LostSinceLastCall() noexcept;

private:
    struct ResultDeleter {
        void operator()(PGresult* r) const noexcept { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, ResultDeleter>;

    void RequireUsable() const;
    // One statement with its parameters (nullptr for NULL); raises the server's message. Inside a
    // transaction a failing statement is undone alone, as on the file, instead of spoiling the transaction:
    // its savepoint is set and released in the statement's own round trip.
    Result Statement(const std::string& sql, const std::vector<const char*>& values,
                     const std::vector<Oid>& types);
    // Runs a statement: a query or a change of rows as a prepared statement of this session, prepared on its
    // first run and reused while its text and parameter types stay the same (the server keeps its parse and
    // plans); anything else (tables made or dropped, settings) as it comes. `behind` (or nullptr) is a
    // command sent right after the statement, in its round trip, that runs only when the statement succeeded.
    Result Execute(const std::string& sql, const std::vector<const char*>& values,
                   const std::vector<Oid>& types, const char* behind = nullptr);
    // Sends the commands ahead, then the statement (`prepared` names it, or nullptr: `sql` as it stands) and
    // then `behind`, if any, in one round trip; `prepare` prepares the statement under that name first, in
    // the same round trip, and says whether the server kept it. They run as one: the first failure is the
    // statement's (a command ahead that failed stops it), and it undoes the commands ahead, which are queued
    // again.
    Result Send(const char* prepared, const std::string& sql, int n, const Oid* types,
                const char* const* values, bool* prepare = nullptr, const char* behind = nullptr);
    // The first failure among the results of `ahead` and what followed them, or nullptr when none failed
    // (the rows emptied are then counted).
    Result Answered(const std::vector<Ahead>& ahead, std::vector<Result>& results);
    // The commands ahead, on their own; raises the first failure.
    void Flush();
    // Sends `ahead` and then the `lastCommands` commands that `last` sends (1 when it sent them all) in one
    // pipeline ended by one sync, and reads every result: one for each, nullptr for one the server never
    // answered (the connection was lost).
    std::vector<Result> Together(const std::vector<Ahead>& ahead, const std::function<int()>& last,
                                 size_t lastCommands = 1);
    // Transaction control and setup: raises on failure.
    void Command(const std::string& sql);
    // A statement of the session's own without parameters: the rows it changed; raises on failure.
    int64_t Changing(const std::string& sql);
    // `sql`, which writes only temporary tables or functions (and the catalogue rows that describe them), so
    // that outside a transaction its commit does not wait for the disk: a crash loses them anyway.
    std::string TemporaryOnly(const std::string& sql) const;
    [[noreturn]] void RaiseFailure(const PGresult* r);

    PGconn* conn_ = nullptr;
    std::string label_;
    // The columns of the tables Column was asked of (by folded name), as of schemaChanges = columnsStamp_.
    std::map<std::string, std::map<std::string, ColumnFacts>, std::less<>> columns_;
    uint64_t columnsStamp_ = 0;
    bool lost_ = false;
    // How the server plans a prepared statement with parameters: once for any values (generic), or anew for
    // the values of each run (custom).
    enum class PlanMode { Unknown, Generic, Custom };
    // A prepared statement of the session: its server-side name, and the way of planning it that ran faster.
    // The first runs try both: two custom runs, then three generic ones (the first of which makes the plan).
    struct Prepared {
        std::string name;
        int trials = 0;
        double custom = 0, generic = 0;  // the fastest run of each way, in seconds
        PlanMode chosen = PlanMode::Unknown;
    };
    // The session's prepared statements by text and parameter types.
    std::map<std::string, Prepared> prepared_;
    unsigned long preparedCount_ = 0;
    // The way the session's plan setting (plan_cache_mode) stands at; Unknown after anything that may have
    // undone a change of it. A server before version 12 has no such setting.
    PlanMode planMode_ = PlanMode::Unknown;
    bool planModes_ = false;
    // Commands that the next statement takes along in its round trip: a change of the plan setting, and the
    // emptying of a kept table (each a round trip of its own otherwise). Nothing waits here once Run returns.
    std::vector<Ahead> ahead_;
    // Of each kept table (its quoted name): the rows emptied out of it since it was last made small again,
    // or -1 when it once held many (it is then always truncated).
    std::map<std::string, int64_t> emptiedRows_;
    bool functionsMade_ = false;  // the translation's functions (kPostgresSessionFunctions) are in place
    // "#name" tables dropped and made again outside transactions: each drop and create would write the
    // system catalogues and wait for the commit to reach the disk; emptying a kept table writes nothing
    // the server must make durable.
    KeptTables kept_;
};

// The sessions in use, by server, database and user: each session is owned by its connections. When the last
// of them closes, the session's server connection is kept for the next Open of the same database (one per
// database), without its temporary tables: a process that opens and closes the set again and again (the
// login, then the console) connects once.
class Servers {
public:
    Servers();
    ~Servers();
    Servers(const Servers&) = delete;
    Servers& operator=(const Servers&) = delete;

    std::shared_ptr<ServerSession> Open(const ServerAddress& address);

    // The sessions no connection holds, by key; shared with the sessions' owners, which may outlive this.
    struct Idle {
        std::map<std::string, std::unique_ptr<ServerSession>> sessions;
    };

private:
    std::map<std::string, std::weak_ptr<ServerSession>> open_;
    std::shared_ptr<Idle> idle_;
};

// The functions translated T-SQL calls on PostgreSQL, made in the session's temporary schema.
extern const char* const kPostgresSessionFunctions;

}  // namespace ado::detail
