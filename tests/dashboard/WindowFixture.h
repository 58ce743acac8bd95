// A started console with the real dashboard: the main window, the account set and the local file on disk,
// the suite's data components, and fake report components for the analyses that the first build runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ado/AdoTestFiles.h"
#include "ado/ConsoleDatabases.h"
#include "dashboard/dlgDataFlow.h"
#include "runtime/Strings.h"
#include "shell/ShellFixture.h"
#include "startup/modFunction.h"
#include "suite/connection/AppConnection.h"
#include "suite/mreport/ClsReport.h"
#include "suite/nqsbase/SystemProfile.h"
#include "suite/rptsrv/SrvRptRetrieve.h"

namespace dashboardtest {

// Fixture for dashboard tests. The constructor does all the setup, so a test body starts with both
// databases made, both connections open, the components registered and the fake reports answering.
// Tests then add rows with Catalogue, Choose and Profile before they bring up the dashboard.
class DashboardWindow : public shelltest::ShellTest {
protected:
    DashboardWindow() {
        // Only when QAV_RESOURCES is unset is the folder taken from this header's own path. Three
        // parent_path steps lead from tests/dashboard/WindowFixture.h to the folder above tests,
        // and its resources folder is used.
        if (!std::getenv("QAV_RESOURCES"))
            forms::SetResourceDir(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                  "resources");
        // accountFile must be set before PropsString runs at the publish step, because the
        // property string embeds the account connection built from it.
        accountFile = home_.path() / "AIS_DASH.db";
        adotest::MakeDatabase(accountFile, adotest::ReadResource("sql/account_schema.sql"));
        adotest::MakeDatabase(forms::App().Path() / "QAV_Mird.dat",
                              adotest::ReadResource("sql/local_file.sql"));
        MMTS::PublishPropsFromString(PropsString(), 7, 0, "演示账套", 0);
        main = Open(adotest::AccountConnection(accountFile));
        local = Open(modFunction::LocalConnectionString());
        // The local connection is kept in the startup process state, where the code under test can
        // reach it.
        startup::Process().g_cnLocal = local;
        suite::connection::Register();
        suite::rptsrv::Register();
        suite::nqsbase::Register();
        suite::mreport::Register();
        dashboard::Register();
        // Every fake report answers GetReportData with an empty Variant and rs with a null
        // Variant. The analyses the first build runs therefore get no data.
        for (auto* report : {&rpt2167_, &arap_, &rpt119_, &rpt138_, &rpt112_, &rpt171_}) {
            (*report)->Returns("GetReportData", vb::Variant());
            (*report)->Returns("rs", vb::Variant(nullptr));
        }
        // The receivable/payable fake also answers its two report-specific calls; Returns chains
        // on the same fake.
        arap_->Returns("GetRpt131Data", vb::Variant(nullptr)).Returns("GetRpt132Data", vb::Variant(nullptr));
    }

    // The account connection is wrapped in braces, so its own semicolons stay inside one value of
    // this semicolon-separated list.
    std::string PropsString() const {
        return "ConnectString={" + adotest::AccountConnection(accountFile) +
               "};UserName=Administrator;UserID=16394;AcctType=1;SetupType=0;SubID=super;UUID=9f2c;";
    }
    // The cursor location is set before Open. Each call returns a new connection object.
    static ado::ConnectionPtr Open(const std::string& connectionString) {
        auto cn = std::make_shared<ado::Connection>();
        cn->CursorLocation(ado::adUseClient);
        cn->Open(connectionString);
        return cn;
    }

    // A report of the catalogue that opens through its own component.
    void Catalogue(int id, const std::string& name, const std::string& progId = "QAVTestRpt.Report",
                   const std::string& visible = "1", int funcType = 1) {
        // Derived columns: FDetailFuncID is 7000 + id, FClassParam is 'Rpt=' joined with id, and
        // FIndex is id. For example, id 119 gives 7119 and 'Rpt=119'.
        main->Execute(
            "insert into t_Rpt_Content (FRptID, FRptName, FSysName, FOwner, FRptType, FVisibleInList, "
            "FDetailFuncID, "
            "FClassName, FSubFuncID, FClassParam, FFuncType, FIndex) values (?, ?, 'GL', 1, 1, ?, ?, ?, "
            "'gl', "
            "'Rpt=' || ?, ?, ?)",
            {id, name, visible, 7000 + id, progId, id, funcType, id});
    }
    // The report table as a load leaves it, with these reports chosen for the list.
    void Choose(std::initializer_list<int> ids) {
        // The report table is rebuilt from the trimmed script first, so only the ids given here
        // end up in it. Each one is copied from t_Rpt_Content with FVisibleInList forced to '1'.
        // An id missing from the catalogue copies nothing.
        main->Execute(vb::Trim(adotest::kCreateReportTableScript));
        for (int id : ids) {
            main->Execute(
                "insert into t_Rpt_Content_Mird (FRptID, FRptName, FSysName, FOwner, FRptType, "
                "FVisibleInList) "
                "select FRptID, FRptName, FSysName, FOwner, FRptType, '1' from t_Rpt_Content where FRptID = "
                "?",
                {id});
        }
    }
    // Adds one t_SystemProfile row per call.
    void Profile(const std::string& category, const std::string& key, const std::string& value) {
        main->Execute("insert into t_SystemProfile (FCategory, FKey, FValue) values (?, ?, ?)",
                      {category, key, value});
    }

    // The dynamic_cast on a reference throws std::bad_cast if the current dashboard is not a
    // dlgDataFlow.
    dlgDataFlow& Dash() { return dynamic_cast<dlgDataFlow&>(*shell::CurrentDashboard()); }
    std::vector<std::string> ListCaptions() {
        std::vector<std::string> out;
        // Captions come in ForEach order, and hidden elements are skipped.
        Dash().lblSub.ForEach([&](int, forms::Label& row) {
            if (row.Visible()) out.push_back(row.Caption());
        });
        return out;
    }

    std::filesystem::path accountFile;
    ado::ConnectionPtr main, local;
    // These members are built before the constructor body runs, so the loop above can already
    // script them.
    qavtest::FakeComponent rpt2167_{"QAVCaculateRpt.Rpt2167"}, arap_{"QAVMYWARAPRpt.Data"},
        rpt119_{"QAVPurchaseRpt.Rpt119"}, rpt138_{"QAVSaleRpt.Rpt138"}, rpt112_{"QAVStockRpt.Rpt112"},
        rpt171_{"QAVStockRpt.Rpt171"};
};

}  // namespace dashboardtest
