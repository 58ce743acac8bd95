// Summary tables on demand: present, made now, or unavailable.
#include "suite/rptcore/Summaries.h"

#include <string>
#include <string_view>

#include "runtime/Conversion.h"
#include "suite/rptcore/AccountSummaries.h"

namespace suite::rpt {

namespace {

bool& Enabled() {
    static bool enabled = true;
    return enabled;
}

// Every report asks, and the answer stays while the schema does (see Connection::SessionFact): the summaries
// are never dropped by the program, and a set that has them keeps them.
constexpr std::string_view kSummariesFact = "rpt.summaries";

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
        if (db.SessionFact(kSummariesFact)) return true;
        const ado::Dialect engine = db.EngineDialect();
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
        db.KeepSessionFact(kSummariesFact, 1);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

}  // namespace suite::rpt
