// A connection to a database file through the SQLite provider: open, run batches, transactions, close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ado/Recordset.h"
#include "com/Dispatch.h"

namespace ado {

namespace detail {
class Database;
}

enum CursorLocationEnum : int32_t { adUseServer = 2, adUseClient = 3 };

// Connections opened on one database file in this process share one SQLite handle, and with it the
// temporary tables ("#name") made through any of them. A component that opens the account set from the
// login context and leaves a result in #DATA can therefore hand back a Source that the console runs again
// on its own account connection; the table lives while any connection to the file is open, and Close of
// one connection leaves the others (and their temporary tables) working.
class Connection final : public com::Dispatch {
public:
    Connection();
    ~Connection() override;  // closes; an open transaction of this connection is rolled back

    // Opens the file named by the string's "Data Source" item with the engine of its "Provider" item.
    // A missing file, a file that is not a database or an unknown provider raises; nothing is created.
    // User and password are accepted for the callers' sake: the files have no logins.
    void Open(std::string_view connectionString, std::string_view userId = {}, std::string_view password = {},
              int32_t options = -1);
    void Close();
    ObjectStateEnum State() const;
    // The string it was opened with, without password items.
    const std::string& ConnectionString() const { return connectionString_; }
    // The file it works on (empty when closed).
    std::string DataSource() const;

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

    // Runs statements in the engine's own dialect, untranslated and without results: the schema work of the
    // program's own tools (summary tables and the triggers that keep them), never a text from outside.
    void ExecuteNative(std::string_view sql);

    // Transactions belong to the database handle, which connections to one file share: while one
    // connection holds a transaction, statements of the others run inside it, and only the holder may
    // begin another level, commit or roll back. Levels nest (returns the new level).
    int32_t BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    std::string ClassName() const override { return "Connection"; }

private:
    void RequireOpen() const;
    void DeclareMembers();

    std::shared_ptr<detail::Database> db_;
    std::string connectionString_;
    int32_t cursorLocation_ = adUseServer;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// How long opening a file and each statement wait for a lock another connection or process holds on it
// (another station saving, a backup) before failing with "locked" in the description. Handles opened
// afterwards use a new value; tests shorten it.
inline constexpr int kDefaultBusyTimeoutMs = 5000;
void SetBusyTimeout(int milliseconds);
int BusyTimeout();

}  // namespace ado
