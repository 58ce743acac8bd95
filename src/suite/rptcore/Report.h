// The protocol every report component of the suite speaks: RptID, ExtFirter, Filter, GetReportData, rs; and
// opening the report in a window from a report entry (UsedInMirdRpt, loadAPPfunc).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "com/Dispatch.h"
#include "suite/rptcore/Filter.h"
#include "suite/rptcore/ReportWindow.h"
#include "suite/zpl/Dictionary.h"

namespace suite::rpt {

// Late-bound members:
//   RptID, ExtFirter           the report number (16-bit); kept as given
//   Filter                     the filter dictionary (put or put by reference)
//   GetReportData()            computes the report on the account database of this process's login
//   rs                         the last result, a recordset; Nothing before GetReportData
//   UsedInMirdRpt              True when the report is opened from the console's dashboard
//   loadAPPfunc(params)        opens the report in a window with the report's usual filter (this month up
//                              to today); the window's caption is params("FFuncName") when given
class ReportComponent : public com::Dispatch {
public:
    ReportComponent(std::string className, int16_t reportId, std::string title);
    std::string ClassName() const override { return className_; }

    void GetReportData();
    ado::RecordsetPtr Rs() const { return rs_; }
    std::shared_ptr<frmReport> LoadAppFunc(const com::Object& params);

protected:
    // The report's rows for the filter, computed on db. Total rows carry FSumSort 101.
    virtual ado::RecordsetPtr Compute(ado::Connection& db, const Filter& filter) = 0;
    // The filter a report opened from its entry runs with.
    virtual void DefaultFilter(zpl::Dictionary& filter, const Period& period) const = 0;
    // The fields its window shows.
    virtual std::vector<ShownColumn> Shown() const = 0;
    // The report entry's parameters (FClassParam and the rest), before DefaultFilter; most reports need none.
    virtual void TakeParams(const com::Object& /*params*/) {}

private:
    std::string className_;
    std::string title_;
    int16_t rptId_;
    int16_t extFilter_;
    com::Object filter_;
    ado::RecordsetPtr rs_;
    bool usedInMirdRpt_ = false;
};

// The SumField dictionary reports take for their grouping: FPropID 0 and the material name.
std::shared_ptr<zpl::Dictionary> MaterialSumField();

}  // namespace suite::rpt
