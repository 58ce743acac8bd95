// Every report the demo catalogue offers opens from a report entry as the dashboard opens it.
#include <algorithm>

#include "../rptcore/ReportSession.h"
#include "forms/Runtime.h"
#include "suite/arap/ArApData.h"
#include "suite/calcrpt/Rpt2167.h"
#include "suite/customrpt/CustomReport.h"
#include "suite/glrpt/Statements.h"
#include "suite/purchaserpt/Rpt119.h"
#include "suite/rptcore/ReportWindow.h"
#include "suite/rptsrv/SrvRptRetrieve.h"
#include "suite/salerpt/Rpt138.h"
#include "suite/stockrpt/StockReports.h"
#include "suite/zpl/Dictionary.h"

namespace suite::rptsrv {
namespace {

// The report modules and the catalogue service go into the process registry, which
// com::CreateObject below reads.
class CatalogueReports : public qavtest::WindowSession {
protected:
    void SetUp() override {
        WindowSession::SetUp();
        for (auto reg : {&arap::Register, &calcrpt::Register, &customrpt::Register, &glrpt::Register,
                         &purchaserpt::Register, &salerpt::Register, &stockrpt::Register, &rptsrv::Register})
            reg(com::Registry::Process());
    }
};

// Each catalogue row is opened the way the dashboard opens it, with FClassParam passed both as
// OTHERPARAM and as FClassParam. Windows stay open, so after n entries exactly n must be open, and
// the newest must carry the entry's FFuncName.
TEST_F(CatalogueReports, EveryEntryOpensItsReportWindow) {
    auto rs = ado::AsRecordset(com::CreateObject("QAVRptSrvDv.SrvRptRetrieve").call("GetRptRS", Props()));
    ASSERT_TRUE(rs);
    // More than ten entries, so the loop does not pass on a near-empty catalogue.
    ASSERT_GT(rs->RecordCount(), 10);
    size_t opened = 0;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        const std::string progId = vb::CStr(rs->Fields()["FClassName"].Value());
        const std::string name = vb::CStr(rs->Fields()["FFuncName"].Value());
        auto params = zpl::Dictionary::New();
        params->Put("ClassObject", progId);
        params->Put("LoginType", "-Straight");
        params->Put("FUNCID", vb::CStr(rs->Fields()["FDetailFuncID"].Value()));
        params->Put("OTHERPARAM", vb::CStr(rs->Fields()["FClassParam"].Value()));
        params->Put("FFuncName", name);
        params->Put("FClassParam", vb::CStr(rs->Fields()["FClassParam"].Value()));
        params->Put("FClassName", progId);
        params->Put("FFuncType", vb::CBool(rs->Fields()["FFuncType"].Value()));
        com::Object report = com::CreateObject(progId);
        // This is set before loadAPPfunc, which receives the dictionary by reference.
        report.put("UsedInMirdRpt", true);
        vb::Variant p = com::Object(params);
        EXPECT_NO_THROW(report.call("loadAPPfunc", com::ByRef(p))) << progId;
        auto windows = rpt::OpenReportWindows();
        // A report that opens no window, or two, fails here and names its ProgID.
        ASSERT_EQ(windows.size(), ++opened) << progId;
        EXPECT_EQ(windows.back()->Caption(), name);
    }
}

}  // namespace
}  // namespace suite::rptsrv
