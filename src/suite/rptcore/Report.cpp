// The report component protocol.
#include "suite/rptcore/Report.h"

#include "runtime/Conversion.h"
#include "suite/rptcore/Session.h"

namespace suite::rpt {

// ExtFirter starts equal to the report number. Each late-bound member reads or writes this
// object's fields through captured this.
ReportComponent::ReportComponent(std::string className, int16_t reportId, std::string title)
    : className_(std::move(className)), title_(std::move(title)), rptId_(reportId), extFilter_(reportId) {
    Property(
        "RptID", [this](com::Args&) { return vb::Variant(rptId_); },
        [this](com::Args&, const vb::Variant& v) { rptId_ = vb::CInt(v); });
    Property(
        "ExtFirter", [this](com::Args&) { return vb::Variant(extFilter_); },
        [this](com::Args&, const vb::Variant& v) { extFilter_ = vb::CInt(v); });
    // Put and put-by-reference share the setter. Either wraps the value as a com::Object.
    auto setFilter = [this](com::Args&, const vb::Variant& v) { filter_ = com::Object(v); };
    Property(
        "Filter", [this](com::Args&) { return vb::Variant(filter_); }, setFilter, setFilter);
    Method("GetReportData", [this](com::Args&) {
        GetReportData();
        return vb::Variant(true);
    });
    // Until a run succeeds, rs reads as Nothing (a null Variant).
    Property("rs", [this](com::Args&) { return rs_ ? vb::Variant(rs_) : vb::Variant(nullptr); });
    Property(
        "UsedInMirdRpt", [this](com::Args&) { return vb::Variant(usedInMirdRpt_); },
        [this](com::Args&, const vb::Variant& v) { usedInMirdRpt_ = vb::CBool(v); });
    // A non-object argument counts as no parameters, so the report opens with its own title.
    Method("loadAPPfunc", [this](com::Args& a) {
        LoadAppFunc(a[0].is(vb::Variant::Kind::Object) ? com::Object(a[0]) : com::Object());
        return vb::Variant(true);
    });
}

// The order matters. The old result is dropped first, then Filter raises if no filter was put, and
// only then is the database opened and the report computed.
void ReportComponent::GetReportData() {
    // A run that fails leaves no result behind, never the previous filter's.
    rs_.reset();
    Filter filter(filter_);
    auto db = OpenSessionDatabase();
    rs_ = Compute(*db, filter);
}

// A non-empty FFuncName replaces the title. TakeParams runs before DefaultFilter, and the fresh
// dictionary replaces any filter put earlier.
std::shared_ptr<frmReport> ReportComponent::LoadAppFunc(const com::Object& params) {
    std::string title = title_;
    if (params) {
        std::string name = vb::CStr(params.item("FFuncName"));
        if (!name.empty()) title = name;
        TakeParams(params);
    }
    auto filter = zpl::Dictionary::New();
    DefaultFilter(*filter, MonthToDate());
    filter_ = com::Object(filter);
    GetReportData();
    return ShowReportWindow(title, *rs_, Shown());
}

// The source and display fields are left empty strings.
std::shared_ptr<zpl::Dictionary> MaterialSumField() {
    auto d = zpl::Dictionary::New();
    d->Put("FPropID", vb::Integer(0));
    d->Put("FSQLColumnName", "FName");
    d->Put("FSrcTable", "");
    d->Put("FSrcField", "");
    d->Put("FDisplayField", "");
    return d;
}

}  // namespace suite::rpt
