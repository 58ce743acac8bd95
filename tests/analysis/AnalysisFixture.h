// A dashboard window with the analysis panel for tests: a fake host, a real account set as g_cnMain, the
// login context in the property store, and fake report components that record what they were sent.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ado/AdoTestFiles.h"
#include "ado/ConsoleDatabases.h"
#include "analysis/AnalysisPanel.h"
#include "forms/Form.h"
#include "runtime/Conversion.h"
#include "startup/MMTS.h"
#include "startup/StartupFixture.h"
#include "suite/common/Common.h"
#include "suite/common/ObjectFactory.h"
#include "support/ErrorOf.h"
#include "support/FakeComponent.h"

namespace analysistest {

// What the panel calls on the dashboard, counted; GetRsBySQL runs the text on the account set.
struct FakeHost : analysis::AnalysisHost {
    int restored = 0;
    int released = 0;
    std::vector<std::string> queries;
    std::function<ado::RecordsetPtr(std::string_view)> rsBySql;
    forms::PictureBox* back = nullptr;
    forms::PictureBox* fx = nullptr;

    void RestoreAnalysisPanel() override {
        ++restored;
        fx->Move(3060, 3190, 9450, 4000);
    }
    void ReleasePictureButtonCapture() override { ++released; }
    ado::RecordsetPtr GetRsBySQL(std::string_view sql) override {
        queries.emplace_back(sql);
        return rsBySql(sql);
    }
    // Stands for the dashboard's own reference: its use count tells how many handlers keep it.
    std::shared_ptr<int> keeper = std::make_shared<int>(0);
    std::shared_ptr<void> KeepAlive() override { return keeper; }
};

// The dashboard's own way to a recordset: the report data component on the logged-in account set.
struct SuiteHost : FakeHost {
    ado::RecordsetPtr GetRsBySQL(std::string_view sql) override {
        com::Object report = common::ObjectFactory::Instance()->CreateByProgID("QAVMReport.ClsReport");
        return ado::AsRecordset(report.call("GetRsBySQL", MMTS::GetPropsString(), std::string(sql)));
    }
};

// The dashboard as far as the panel sees it: the background pane with the board and the analysis panel.
class TestDashboard : public forms::Form {
public:
    explicit TestDashboard(FakeHost& host) {
        SetName("dlgDataFlow");
        picBack.SetName("picBack");
        picBack.SetContainer(*this);
        picMid.SetName("picMid");
        picMid.SetContainer(picBack);
        picFx.SetName("picFx");
        picFx.SetContainer(picBack);
        host.back = &picBack;
        host.fx = &picFx;
        panel = std::make_unique<analysis::AnalysisPanel>(*this, picMid, picFx, host);
        Move(0, 0, 15360, 9000);
        picBack.Move(0, 0, 15360, 9000);
        picMid.Move(2910, 1335, 9750, 3190);
        picFx.Move(3060, 4525, 9450, 4325);
    }

    forms::PictureBox picBack, picMid, picFx;
    std::unique_ptr<analysis::AnalysisPanel> panel;
};

// A report component's recordset: the given columns and rows.
inline ado::RecordsetPtr Rows(std::vector<ado::Column> columns, std::vector<ado::Row> rows,
                              std::string source = {}) {
    return ado::Recordset::FromRows(std::move(columns), std::move(rows), std::move(source));
}

class AnalysisTest : public startuptest::StartupTest {
protected:
    AnalysisTest() {
        common::Register();
        accountFile_ = home_.path() / "AIS_TEST.db";
        adotest::MakeDatabase(accountFile_, adotest::ReadResource("sql/account_schema.sql"));
        auto cn = std::make_shared<ado::Connection>();
        cn->CursorLocation(ado::adUseClient);
        cn->Open(adotest::AccountConnection(accountFile_));
        startup::Process().g_cnMain = cn;
        suite::propsmgr::PropertyTable::Process().Set(4242, "PropsString", startuptest::kPropsString);
        host_.rsBySql = [this](std::string_view sql) { return Main().Execute(sql); };
        dashboard_ = std::make_unique<TestDashboard>(host_);
        dashboard_->Load();
    }
    ~AnalysisTest() override {
        dashboard_.reset();
        startup::Process().g_cnMain.reset();
    }

    ado::Connection& Main() { return *startup::Process().g_cnMain; }

    // The system profile and the connection component that the books' start date needs: the inventory
    // module starts in the given period, and the period table lives in the test's account set.
    void StartBooks(int32_t year, int32_t period) {
        profile_->Runs("GetProfile", [year, period](com::Args& a) {
            return vb::Variant(vb::CStr(a[2]) == "StartYear" ? std::to_string(year) : std::to_string(period));
        });
        appConnection_->Runs("Execute", [this](com::Args& a) {
            appConnectionSql_.push_back(vb::CStr(a[0]));
            return vb::Variant(Main().Execute(vb::CStr(a[0])));
        });
    }

    // A report component that returns the recordset (or Nothing) from GetReportData's rs.
    static void Returns(qavtest::FakeComponent& report, const ado::RecordsetPtr& rs) {
        report->Returns("GetReportData", vb::Variant());
        report->Runs("rs", [rs](com::Args&) { return rs ? vb::Variant(rs) : vb::Variant(nullptr); });
    }

    // A report component that makes a fresh recordset for each run (the analyses close what they chart).
    static void Returns(qavtest::FakeComponent& report, std::function<ado::RecordsetPtr()> make) {
        report->Returns("GetReportData", vb::Variant());
        report->Runs("rs", [make](com::Args&) { return vb::Variant(make()); });
    }

    // The filter dictionary a report component was given last.
    static std::shared_ptr<zpl::Dictionary> FilterOf(qavtest::FakeComponent& report) {
        const auto puts = report->CallsTo("Filter");
        if (puts.empty()) return nullptr;
        return std::dynamic_pointer_cast<zpl::Dictionary>(puts.back().value.asObject());
    }
    analysis::AnalysisPanel& Panel() { return *dashboard_->panel; }

    // The message boxes shown so far.
    static std::vector<forms::MessageBoxRecord> Boxes() { return forms::Script().Boxes(); }

    std::filesystem::path accountFile_;
    qavtest::FakeComponent profile_{"QAVNQSBase.SystemProfile"};
    qavtest::FakeComponent appConnection_{"QAVConnection.AppConnection"};
    std::vector<std::string> appConnectionSql_;
    FakeHost host_;
    std::unique_ptr<TestDashboard> dashboard_;
};

}  // namespace analysistest
