// What the analyses and the board share when they call the suite's report components.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "runtime/Date.h"
#include "suite/zpl/Dictionary.h"

namespace analysis::detail {

// Runs a report component: RptID and ExtFirter set to the report's number, the filter, GetReportData, and
// the report's recordset (null when it gave none). The component goes when the call returns.
ado::RecordsetPtr RunReport(std::string_view progId, int16_t number,
                            const std::shared_ptr<zpl::Dictionary>& filter);

// Puts each key with the empty text, in order.
void PutEmptyTexts(zpl::Dictionary& filter, std::initializer_list<const char*> keys);

// The nested sum-field dictionary's fixed keys, put after whatever the caller put first.
void PutSumFieldKeys(zpl::Dictionary& sumField);
std::shared_ptr<zpl::Dictionary> NewSumField();

// The account-database connection; error 91 when there is none.
ado::Connection& MainConnection();

// The statements of one figure (its settings, its report, its own reads) read the account set as of one
// moment, taking the set's read lock once instead of once per statement; nothing without an account
// connection. It lasts for the figure's call only, so the next figure sees what was written meanwhile.
class OneMoment {
public:
    OneMoment();

private:
    std::optional<ado::ReadTogether> read_;
};

}  // namespace analysis::detail
