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

// Runs a script of the engine's own SQL in one step: all of it or nothing. The server runs a script of several
// statements as one transaction, or inside a savepoint of the one that is open.
void RunAtomically(ado::Connection& db, std::string_view sql) {
    if (db.EngineDialect() == ado::Dialect::PostgreSQL) {
        db.ExecuteNative(sql);
        return;
    }
    db.ExecuteNative("SAVEPOINT qav_summaries");
    try {
        db.ExecuteNative(sql);
        db.ExecuteNative("RELEASE qav_summaries");
    } catch (...) {
        db.ExecuteNative("ROLLBACK TO qav_summaries; RELEASE qav_summaries");
        throw;
    }
}

// How many of the summary tables other than the stock summary (n), whether the stock summary (s) and the
// stock index (i) are there, from the engine's own catalogue. The server folds the names to lower case.
std::string_view CatalogueQuery(ado::Dialect engine) {
    if (engine == ado::Dialect::PostgreSQL)
        return "SELECT COUNT(CASE WHEN c.relkind = 'r' AND c.relname <> 't_stocksum' THEN 1 END) AS n, "
               "COUNT(CASE WHEN c.relkind = 'r' AND c.relname = 't_stocksum' THEN 1 END) AS s, "
               "COUNT(CASE WHEN c.relkind = 'i' THEN 1 END) AS i FROM pg_class c "
               "WHERE c.relname IN ('t_orderexecsum', 't_rp_balance', 't_rp_balancekey', 't_saleprofitsum', "
               "'t_stocksum', 'ix_icinventory_held') AND c.relpersistence <> 't' AND pg_table_is_visible(c.oid)";
    return "SELECT COUNT(CASE WHEN type = 'table' AND name <> 't_StockSum' THEN 1 END) AS n, "
           "COUNT(CASE WHEN name = 't_StockSum' THEN 1 END) AS s, COUNT(CASE WHEN type = 'index' THEN 1 END) AS i "
           "FROM sqlite_master WHERE (type = 'table' AND name IN ('t_OrderExecSum', 't_RP_Balance', "
           "'t_RP_BalanceKey', 't_SaleProfitSum', 't_StockSum')) OR (type = 'index' AND name = "
           "'ix_ICInventory_Held')";
}

}  // namespace

void UseSummaries(bool use) {
    Enabled() = use;
}

bool HasSummaries(ado::Connection& db) {
    if (!Enabled()) return false;
    try {
        const ado::Dialect engine = db.EngineDialect();
        // A server database has no file to know it by: its catalogue is asked each time (one short query).
        const auto id = engine == ado::Dialect::SQLite ? IdOf(db.DataSource()) : std::nullopt;
        if (id && Known().contains(*id)) return true;
        auto rs = db.Execute(CatalogueQuery(engine));
        const int32_t tables = vb::CLng(rs->Fields()["n"].Value());
        const int32_t stock = vb::CLng(rs->Fields()["s"].Value());
        const int32_t indexes = vb::CLng(rs->Fields()["i"].Value());
        if (tables == 0 && stock == 0) {
            RunAtomically(db, AccountSummariesSql(engine));
        } else if (tables != 4) {
            return false;  // someone else's half: leave it alone
        } else {
            // Summaries made before the stock summary: it is made now, or the reports total the documents.
            if (stock == 0) RunAtomically(db, AccountStockSummarySql(engine));
            // Summaries made before the indexes: the figures are right without them, only slower.
            if (indexes == 0) {
                try {
                    RunAtomically(db, AccountIndexesSql(engine));
                } catch (const vb::Error&) {
                }
            }
        }
        if (id) Known().insert(*id);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

}  // namespace suite::rpt
