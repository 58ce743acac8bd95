// A logged-in session on the small demo account set for the report and data components: the login context
// published for this process, the clock on the demo set's today, and a connection of the console's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../common/DemoAccountSet.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "com/Registry.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "suite/common/Session.h"
#include "suite/propsmgr/ShareProps.h"
#include "suite/rptcore/ReportWindow.h"
#include "win32/System.h"

namespace qavtest {

class ReportSession : public ::testing::Test {
protected:
    static void SetUpTestSuite() { demo_ = new DemoAccountSet(); }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }
    void SetUp() override {
        suite::propsmgr::Register();
        suite::propsmgr::PropertyTable::Process().Reset();
        suite::propsmgr::PropertyTable::Process().Set(static_cast<int32_t>(win32::GetCurrentProcessId()),
                                                      "PropsString", Demo().PropsString());
        console = common::OpenConnection(Demo().Set().connectionString);
    }
    void TearDown() override { suite::propsmgr::PropertyTable::Process().Reset(); }

    static const DemoAccountSet& Demo() { return *demo_; }
    static std::string Props() { return demo_->PropsString(); }

    // The first field of the first record of a query on the console's connection.
    vb::Variant Scalar(const std::string& sql, const std::vector<vb::Variant>& values = {}) {
        auto rs = console->Execute(sql, values);
        return rs->Eof() ? vb::Variant() : rs->Fields()[0].Value();
    }
    double Number(const std::string& sql, const std::vector<vb::Variant>& values = {}) {
        vb::Variant v = Scalar(sql, values);
        return vb::IsNull(v) || vb::IsEmpty(v) ? 0.0 : vb::CDbl(v);
    }

    // The demo set's today; the books start on January 1.
    vb::FixedClock clock{vb::DateSerial(2025, 6, 18)};
    ado::ConnectionPtr console;  // the console's own account connection

private:
    static inline DemoAccountSet* demo_ = nullptr;
};

// The same session with a fresh forms runtime, for components that open windows and ask the user; report
// windows left open are closed and unanswered boxes fail the test.
class WindowSession : public ReportSession {
protected:
    void SetUp() override {
        ReportSession::SetUp();
        forms::ResetRuntime();
    }
    void TearDown() override {
        suite::rpt::CloseReportWindows();
        for (const auto& failure : forms::Script().Failures()) ADD_FAILURE() << failure;
        forms::ResetRuntime();
        ReportSession::TearDown();
    }
};

// The values of a field over the records the recordset's filter lets through, as doubles.
inline std::vector<double> Column(ado::Recordset& rs, const char* field) {
    std::vector<double> out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        vb::Variant v = rs.Fields()[field].Value();
        out.push_back(vb::IsNull(v) ? 0.0 : vb::CDbl(v));
    }
    return out;
}
// The report component protocol as the console runs it: RptID and ExtFirter, Filter, GetReportData, rs.
inline ado::RecordsetPtr RunReport(com::Registry& registry, const char* progId, int16_t id,
                                   const com::Object& filter) {
    com::Object rpt = registry.Create(progId);
    rpt.put("RptID", vb::Integer(id));
    rpt.put("ExtFirter", vb::Integer(id));
    rpt.putRef("Filter", filter);
    rpt.call("GetReportData");
    return ado::AsRecordset(rpt.get("rs"));
}
// The value of a field in the total row (the only record the marker filter lets through).
inline double Total(ado::Recordset& rs, const char* field, const char* marker = "Fsumsort=101") {
    rs.Filter(marker);
    double v = rs.RecordCount() == 1 ? vb::CDbl(rs.Fields()[field].Value()) : -1e300;
    rs.Filter("");
    return v;
}
inline double Sum(const std::vector<double>& values) {
    double s = 0;
    for (double v : values) s += v;
    return s;
}

}  // namespace qavtest
