// The cash-flow statement.
#include "suite/cashflow/CashFlowStatement.h"

#include "suite/common/Session.h"
#include "suite/glrpt/Statements.h"
#include "suite/rptcore/Session.h"

namespace suite::cashflow {

std::string CashFlowStatement::GetSubSysPeriod() {
    // The ledger's year Y and period P, read from the GL profile, give "Y年第P期"; a missing value,
    // or any vb::Error while opening or reading, gives "".
    try {
        auto db = rpt::OpenSessionDatabase();
        auto year = common::ProfileValue(*db, "GL", "CurrentYear");
        auto period = common::ProfileValue(*db, "GL", "CurrentPeriod");
        if (!year || !period) return {};
        return *year + "年第" + *period + "期";
    } catch (const vb::Error&) {
        return {};
    }
}

void CashFlowStatement::RunFunc(const com::Object& dct, const com::Object& /*mainService*/) {
    // mainService is not used; the statement is built from the cash-flow definition and then loads
    // the function entry dct.
    auto statement = com::New<glrpt::Statement>(glrpt::CashFlowDefinition());
    statement->LoadAppFunc(dct);
}

void Register(com::Registry& registry) {
    registry.Register<CashFlowStatement>("QAVCashFlow.Statement");
}

}  // namespace suite::cashflow
