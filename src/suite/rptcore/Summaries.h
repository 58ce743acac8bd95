// Whether an account set has its summary tables, making them on a set written before they existed.
#pragma once

#include "ado/Connection.h"

namespace suite::rpt {

// True when the set's summary tables are there to be read. A set without them gets them now (once, in one
// step, filled from its documents); a set where they cannot be made (a file that may only be read, tables
// of the documents missing) answers false and the reports total the documents themselves.
bool HasSummaries(ado::Connection& db);

// Whether the reports read the summaries at all (on by default). Off, they total the documents as on a set
// without summaries; the figures are the same either way, which is how the two are compared.
void UseSummaries(bool use);

}  // namespace suite::rpt
