// "QAVMYWARAPRpt.Data": receivables per customer and payables per supplier for a period, built in the
// temporary table #DATA of the account database; and the summary reports "QAVMYWARAPRpt.Rpt131" and
// "QAVMYWARAPRpt.Rpt132" that show them.
#pragma once

#include <string_view>

#include "ado/Connection.h"
#include "com/Registry.h"
#include "suite/rptcore/Filter.h"
#include "suite/rptcore/Report.h"

namespace suite::arap {

enum class Side { Receivables, Payables };

// The ordering of the recordset's Source; a caller may re-run the Source with another ordering on any
// connection to the same account database, which sees the same #DATA.
inline constexpr const char* kReceivablesSource = " SELECT * FROM #DATA Order by FSumSort,FCustNumber ";
inline constexpr const char* kPayablesSource = " SELECT * FROM #DATA Order by FSumSort,FSupplyNumber ";

// Builds #DATA on db (replacing an earlier one) and returns its rows: one per customer (supplier) with
// anything owed or settled up to EDate, FSumSort 0, then the total row, FSumSort 102.
// Columns, receivables: FSumSort, FCustID, FCustNumber, FCustName, FBeginAmountFor, FBeginAmount, FAmountFor,
// FAmount, FReceiveAmountFor, FReceiveAmount, FRemainAmountFor, FRemainAmount; payables the same with
// FSupply* and FPay*. Begin: owed before BDate; Amount: invoiced from BDate to EDate; Receive/Pay: settled in
// that time; Remain: owed at the end of EDate. CurrencyID 0 (or missing) takes every currency in the base
// currency ("For" columns then hold base amounts too); another id takes only that currency's documents.
// Filter keys read: BDate, EDate (default: this month to today), CurrencyID, BCustNumber/ECustNumber
// (BSupplyNumber/ESupplyNumber), BDeptNumber/EDeptNumber, BEmpNumber/EEmpNumber, BalanceNotZero (1: only
// partners who still owe or are owed).
ado::RecordsetPtr BuildData(ado::Connection& db, Side side, const rpt::Filter& filter);

// Late-bound members:
//   GetRpt131Data(propsString, filter)  the receivables recordset, its Source kReceivablesSource
//   GetRpt132Data(propsString, filter)  the payables recordset, its Source kPayablesSource
// The account database is opened from the given login context; the object keeps its connection while it
// lives, so #DATA stays reachable even when no other connection to the database is open.
class Data final : public com::Dispatch {
public:
    Data();
    std::string ClassName() const override { return "Data"; }

    ado::RecordsetPtr GetData(Side side, std::string_view propsString, const com::Object& filter);

private:
    ado::ConnectionPtr db_;
};

// Registers "QAVMYWARAPRpt.Data", "QAVMYWARAPRpt.Rpt131" and "QAVMYWARAPRpt.Rpt132".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::arap
