// A connection to an account database -- an SQLite file or a PostgreSQL server -- : open, run batches,
// transactions, close.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ado/Recordset.h"
#include "ado/TSql.h"
#include "com/Dispatch.h"

namespace ado {

namespace detail {
class Session;
}

enum CursorLocationEnum : int32_t { adUseServer = 2, adUseClient = 3 };

// Connections opened on one database in this process share one session (an SQLite handle on a file, a
// server session on a PostgreSQL database), and with it the temporary tables ("#name") made through any of
// them. A component that opens the account set from the
// login context and leaves a result in #DATA can therefore hand back a Source that the console runs again
// on its own account connection; the table lives while any connection to the file is open, and Close of
// one connection leaves the others (and their temporary tables) working.
class Connection final : public com::Dispatch {
public:
    Connection();
    ~Connection() override;  // closes; an open transaction of this connection is rolled back

    // Opens the database the string names with the engine of its "Provider" item: for a file, "Data Source"
    // names the file; for "Provider=PostgreSQL", "Data Source" names the server (a host or a socket folder),
    // with "Port", "Initial Catalog" (the database), "User ID" and "SSL Mode" (see ServerAddress).
    // A missing file, a file that is not a database, an unknown provider or a server that cannot be reached
    // raises; nothing is created. User and password arguments are accepted for the callers' sake and not
    // used: files have no logins, and the server's password comes from libpq's password file or environment.
    void Open(std::string_view connectionString, std::string_view userId = {}, std::string_view password = {},
              int32_t options = -1);
    void Close();
    ObjectStateEnum State() const;
    // The string it was opened with, without password items.
    const std::string& ConnectionString() const { return connectionString_; }
    // The file it works on, or "server/database" (empty when closed).
    std::string DataSource() const;
    // The engine it works on, for the program's own schema work in that engine's words; raises when closed.
    Dialect EngineDialect() const;

    int32_t CursorLocation() const { return cursorLocation_; }
    void CursorLocation(int32_t location) { cursorLocation_ = location; }

    // Runs a T-SQL text: one statement or a batch, statements in order. The result holds the rows of the
    // first statement that yields rows (its Source is the text); without one it is a closed recordset.
    // `recordsAffected` receives the rows inserted, updated or deleted by the whole batch.
    RecordsetPtr Execute(std::string_view text, int32_t* recordsAffected = nullptr, int32_t options = -1);
    // The same with values bound to the "?" placeholders of the batch, in order (Null and Empty bind
    // NULL, Boolean 1 or 0, dates their stored text).
    RecordsetPtr Execute(std::string_view text, const std::vector<vb::Variant>& parameters,
                         int32_t* recordsAffected = nullptr);

    // The first value of the first row that Execute would give, read without building the rowset, typed as
    // its field's Value; nothing when there is no such row. For the one-value questions asked on every call
    // (a setting of the system profile): the value is read afresh each time, never kept.
    std::optional<vb::Variant> ExecuteValue(std::string_view text,
                                            const std::vector<vb::Variant>& parameters = {});

    // Runs statements in the engine's own dialect (SQLite or PostgreSQL), untranslated and without results:
    // the schema work of the program's own tools (summary tables and the triggers that keep them), never a
    // text from outside.
    void ExecuteNative(std::string_view sql);

    // Transactions belong to the session, which connections to one database share: while one
    // connection holds a transaction, statements of the others run inside it, and only the holder may
    // begin another level, commit or roll back. Levels nest (returns the new level).
    int32_t BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    // A fact about the database that a caller keeps with the session the connections to it share, for
    // what is asked on every call and only a change of the schema alters (whether the summary tables are
    // there). SessionFact gives nothing when it was not kept or when the schema may have changed since: a
    // statement of this process that creates, alters or drops (outside the temporary tables), ExecuteNative,
    // a rollback, and on a file any change of it by anyone. A fact is not a query's result: the rows are
    // always read afresh. Both raise when the connection is closed.
    std::optional<int64_t> SessionFact(std::string_view key) const;
    void KeepSessionFact(std::string_view key, int64_t value);

    std::string ClassName() const override { return "Connection"; }

protected:
    void DeclareLateMembers() override;

private:
    friend class ReadTogether;
    void RequireOpen() const;
    // The translation of a text about to run on the open session, with the schema's change noted.
    std::shared_ptr<const Translation> Prepared(std::string_view text);

    std::shared_ptr<detail::Session> session_;
    std::string connectionString_;
    int32_t cursorLocation_ = adUseServer;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// One call's statements (a figure's refresh: its settings, its report's fill and reads) read the database as
// of one moment, taking the file's read lock once instead of for every statement. The scope belongs to the
// database the connection is open on, and so covers the statements of every connection to it (the report
// components' own ones too) until it ends; it should be no longer than the call, so that the next call sees
// what was written meanwhile. Writers are never kept waiting: it is used only on a file that keeps its journal
// ahead (where readers hold no writer up), a statement that writes the database itself (not the temporary
// tables) and a transaction (BeginTrans) run on their own as always, and the statements after them look
// anew. Within it a path opened before in the call names the same file as then. On a closed connection, a
// server or a file in another mode it does nothing.
class ReadTogether {
public:
    explicit ReadTogether(const Connection& connection);
    ~ReadTogether();
    ReadTogether(const ReadTogether&) = delete;
    ReadTogether& operator=(const ReadTogether&) = delete;

private:
    std::weak_ptr<detail::Session> session_;
};

// Work that stations on one account set must do one at a time because it looks and then writes in separate
// statements (a table made on first use and filled from another, a check and the lock it takes): on a server,
// a lock of the server's under `key` (one number for each such piece of work in the program), which the
// connection's session takes on construction, waiting for a session of another station that holds it, and
// gives back on destruction (or the server when the session ends); on a file nothing, as the file lets one
// writer in at a time and each statement sees what was written before it.
class OneAtATime {
public:
    OneAtATime(Connection& connection, int32_t key);
    ~OneAtATime();
    OneAtATime(const OneAtATime&) = delete;
    OneAtATime& operator=(const OneAtATime&) = delete;

private:
    Connection& connection_;
    int32_t key_;
    bool held_ = false;
};

// How long opening a file and each statement wait for a lock another connection or process holds on it
// (another station saving, a backup) before failing with "locked" in the description. Handles opened
// afterwards use a new value; tests shorten it.
inline constexpr int kDefaultBusyTimeoutMs = 5000;
void SetBusyTimeout(int milliseconds);
int BusyTimeout();

}  // namespace ado
