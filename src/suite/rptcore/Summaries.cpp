// Summary tables on demand: present, made now, or unavailable.
#include "suite/rptcore/Summaries.h"

#include <sys/stat.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "runtime/Conversion.h"
#include "suite/rptcore/AccountSummaries.h"

namespace suite::rpt {

namespace {

bool& Enabled() {
    static bool enabled = true;
    return enabled;
}

// Files of this process known to hold their summaries and indexes: every report asks, and the answer of a
// file does not change while it stays the same file (its summaries are never dropped). The file's identity
// is part of the key, so a set made afresh under the same name is looked at again.
using FileId = std::tuple<std::string, unsigned long long, unsigned long long>;

std::set<FileId>& Known() {
    static std::set<FileId> known;
    return known;
}

std::optional<FileId> IdOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{path, static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// Runs a script of the engine's own SQL in one step: all of it or nothing.
void RunAtomically(ado::Connection& db, std::string_view sql) {
    db.ExecuteNative("SAVEPOINT qav_summaries");
    try {
        db.ExecuteNative(sql);
        db.ExecuteNative("RELEASE qav_summaries");
    } catch (...) {
        db.ExecuteNative("ROLLBACK TO qav_summaries; RELEASE qav_summaries");
        throw;
    }
}

}  // namespace

void UseSummaries(bool use) {
    Enabled() = use;
}

bool HasSummaries(ado::Connection& db) {
    if (!Enabled()) return false;
    const auto id = IdOf(db.DataSource());
    if (id && Known().contains(*id)) return true;
    try {
        auto rs = db.Execute(
            "SELECT COUNT(*) AS n, COUNT(CASE WHEN type = 'index' THEN 1 END) AS i FROM sqlite_master "
            "WHERE (type = 'table' AND name IN ('t_OrderExecSum', 't_RP_Balance', 't_RP_BalanceKey', "
            "'t_SaleProfitSum')) OR (type = 'index' AND name = 'ix_ICInventory_Held')");
        const int32_t indexes = vb::CLng(rs->Fields()["i"].Value());
        const int32_t tables = vb::CLng(rs->Fields()["n"].Value()) - indexes;
        if (tables == 0) {
            RunAtomically(db, AccountSummariesSql());
        } else if (tables != 4) {
            return false;  // someone else's half: leave it alone
        } else if (indexes == 0) {
            // Summaries made before the indexes: the figures are right without them, only slower.
            try {
                RunAtomically(db, AccountIndexesSql());
            } catch (const vb::Error&) {
            }
        }
        if (id) Known().insert(*id);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

}  // namespace suite::rpt
