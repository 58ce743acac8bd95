// Summary tables on demand: present, made now, or unavailable.
#include "suite/rptcore/Summaries.h"

#include "runtime/Conversion.h"
#include "suite/rptcore/AccountSummaries.h"

namespace suite::rpt {

namespace {

bool& Enabled() {
    static bool enabled = true;
    return enabled;
}

}  // namespace

void UseSummaries(bool use) {
    Enabled() = use;
}

bool HasSummaries(ado::Connection& db) {
    if (!Enabled()) return false;
    try {
        auto rs = db.Execute(
            "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' AND name IN ('t_OrderExecSum', "
            "'t_RP_Balance', 't_RP_BalanceKey', 't_SaleProfitSum')");
        const int32_t present = vb::CLng(rs->Fields()["n"].Value());
        if (present == 4) return true;
        if (present != 0) return false;  // someone else's half: leave it alone
        db.ExecuteNative("SAVEPOINT qav_summaries");
        try {
            db.ExecuteNative(AccountSummariesSql());
            db.ExecuteNative("RELEASE qav_summaries");
        } catch (...) {
            db.ExecuteNative("ROLLBACK TO qav_summaries; RELEASE qav_summaries");
            throw;
        }
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

}  // namespace suite::rpt
