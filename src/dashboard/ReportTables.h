// The dashboard's two tables: the entry rows of the local file and its own copy of the report catalogue.
#pragma once

#include <cstdint>
#include <string_view>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "dashboard/ReportTableScript.h"

namespace dashboard {

// Creates the report table when missing and brings it in step with the catalogue t_Rpt_Content: reports the
// catalogue no longer offers leave, new ones arrive unchosen, renames follow. Four statements, no
// transaction; stations on a server set run them one station at a time. The first error stops it and
// reaches the caller.
void SyncMirdReportTable(ado::Connection& cnMain);

// The shown function entries of the report list and the shown left-panel links, in their order. Without a
// local connection nothing is opened and both stay as they were; an error reaches the caller unchanged.
void OpenElementRecordsets(const ado::ConnectionPtr& cnLocal, ado::RecordsetPtr& rsSub,
                           ado::RecordsetPtr& rsLeft);

// A setting of the account set as a 16-bit whole number: the leading number of its trimmed text, rounded half
// to even. A missing row, an empty or non-numeric text, a value out of range or any failure give 0.
int16_t GetProfileValue(std::string_view sFCategory, std::string_view sKey);

}  // namespace dashboard
