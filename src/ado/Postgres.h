// Sessions on PostgreSQL servers through libpq: the server's address in a connection string, the sessions
// that connections to one database share, and the typing of their results.
#pragma once

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <string>

#include "ado/ConnectionString.h"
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
    // transaction a failing statement is undone alone, as on the file, instead of spoiling the transaction.
    Result Statement(const std::string& sql, const std::vector<const char*>& values,
                     const std::vector<Oid>& types);
    // Runs a statement: a query or a change of rows as a prepared statement of this session, prepared on its
    // first run and reused while its text and parameter types stay the same (the server keeps its parse and
    // plans); anything else (tables made or dropped, settings) as it comes.
    Result Execute(const std::string& sql, const std::vector<const char*>& values, const std::vector<Oid>& types);
    // Transaction control and setup: raises on failure.
    void Command(const std::string& sql);
    [[noreturn]] void RaiseFailure(const PGresult* r);

    PGconn* conn_ = nullptr;
    std::string label_;
    bool lost_ = false;
    // The session's prepared statements: their server-side names by text and parameter types.
    std::map<std::string, std::string> prepared_;
    unsigned long preparedCount_ = 0;
    bool functionsMade_ = false;  // the translation's functions (kPostgresSessionFunctions) are in place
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
