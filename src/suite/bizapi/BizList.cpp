// The list functions' component, hosted control and caller.
#include "suite/bizapi/BizList.h"

#include "com/Interface.h"
#include "com/Registry.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "suite/common/Session.h"
#include "win32/System.h"

namespace bizapi {

// Items without "=" are skipped, and the first item whose key matches wins. InStr counts from 1:
// in "ItemClass = Supplier" the "=" is at 11, Left takes the 10 characters before it and Mid
// everything after it, both trimmed, giving "ItemClass" and "Supplier". A value may itself hold
// "=": "A=b=c" gives "b=c".
std::string ParamValue(std::string_view params, std::string_view key) {
    const vb::Array items = vb::Split(params, ";");
    for (const vb::Variant& item : items.items) {
        const std::string text = vb::CStr(item);
        const int32_t eq = vb::InStr(text, "=");
        if (eq > 0 && vb::StrComp(vb::Trim(vb::Left(text, eq - 1)), key, vb::CompareMethod::Text) == 0)
            return vb::Trim(vb::Mid(text, eq + 1));
    }
    return {};
}

// Callers may insert columns into this vector, so each field must also appear, under the same
// alias, in the list's SELECT.
std::vector<ListColumn> BillColumns(const std::string& partnerCaption) {
    return {{"FBillNo", "单据编号", 16},
            {"FDate", "日期", 12},
            {"FPartner", partnerCaption, 28},
            {"FStatusText", "审核状态", 10},
            {"FNote", "摘要", 30}};
}

ListDefinition DocumentList(std::string title, const std::string& table, const std::string& partnerTable,
                            const std::string& partnerColumn, const std::string& partnerCaption) {
    // Only documents with FCancellation = 0 are listed; the LEFT JOIN keeps a document whose
    // partner is missing, and its null FPartner is shown as an empty cell.
    return {std::move(title),
            std::string("SELECT b.FBillNo, b.FDate, p.FName AS FPartner, ") + kBillStatusText +
                ", b.FNote FROM " + table + " b LEFT JOIN " + partnerTable + " p ON p.FItemID = b." +
                partnerColumn + " WHERE b.FCancellation = 0 ORDER BY b.FDate DESC, b.FBillNo",
            BillColumns(partnerCaption)};
}

std::string SessionPropsString() {
    // The store is keyed by this process's id, so every list opened in the process reads the same
    // login context.
    com::Object props = com::CreateObject("QAVPropsMgr.ShareProps");
    return vb::CStr(
        props.call("GetProperty", static_cast<int32_t>(win32::GetCurrentProcessId()), "PropsString"));
}

// ---- The hosted control

ListControl::ListControl() : grid_(com::New<controls::Spread>()), bar_(com::New<controls::ActiveBar>()) {
    BuildToolbar();
    Method("Show", [this](com::Args& a) { return vb::Variant(Show(com::Object(a[0]))); });
    Method("NotifyMessage", [this](com::Args& a) {
        // Only the first argument is kept; Cancel and UnloadMode are not read.
        notices_.push_back(vb::CStr(a[0]));
        return vb::Variant();
    });
    Method("ToolBarClick", [this](com::Args& a) {
        // The tool object's Name decides the action, not its numeric id.
        ToolBarClick(vb::CStr(com::Object(a[0]).get("Name")));
        return vb::Variant();
    });
    Method("Refresh", [this](com::Args&) {
        Refresh();
        return vb::Variant();
    });
    Property("RowCount", [this](com::Args&) { return vb::Variant(rows_); });
    Property("Grid", [this](com::Args&) { return vb::Variant(std::shared_ptr<com::Dispatch>(grid_)); });
    Property("Notices", [this](com::Args&) {
        std::string joined;
        // The separator goes only between notices, so notices a and b give "a;b".
        for (const auto& n : notices_) joined += (joined.empty() ? "" : ";") + n;
        return vb::Variant(joined);
    });
}

void ListControl::BuildToolbar() {
    auto menu = bar_->Bands().Add("Menu");
    menu->Type = controls::BandMenuBar;
    menu->Tools().Add(6001, "mnuList")->Caption = "列表(&L)";
    // SubBand names the popup band added next, which holds the menu's Refresh and Close.
    menu->Tools().Item("mnuList")->SubBand = "mnuList";
    auto list = bar_->Bands().Add("mnuList");
    list->Type = controls::BandPopup;
    list->Tools().Add(6002, "Refresh")->Caption = "刷新(&R)";
    list->Tools().Add(6003, "Close")->Caption = "关闭(&C)";
    auto view = bar_->Bands().Add("mnuView");
    view->Type = controls::BandPopup;
    view->Caption = "查看";
    view->Tools().Add(956, "ShowCaption")->Caption = "标准显示";
    auto tools = bar_->Bands().Add("bndTool");
    tools->Type = controls::BandNormal;
    // These reuse ids 6002 and 6003 from the popup band; ToolBarClick goes by name, so both
    // Refresh tools act alike.
    tools->Tools().Add(6002, "Refresh")->Caption = "刷新";
    tools->Tools().Add(6003, "Close")->Caption = "关闭";
}

void ListControl::SetDefinition(ListDefinition definition, std::string propsString) {
    // This must be called before Show or Refresh; with no statement, Refresh raises error 5.
    // ListCaller calls it when the control is added.
    definition_ = std::move(definition);
    props_ = std::move(propsString);
}

bool ListControl::Show(const com::Object& proxy) {
    // proxy_ is set before Refresh so the row count reaches the window's status text; if Refresh
    // throws, the caption, toolbar and event sink are never set.
    proxy_ = proxy;
    Refresh();
    proxy_.put("Caption", definition_.title);
    proxy_.putRef("ToolBar", com::Object(bar_));
    // The proxy's events, NotifyMessage and ToolBarClick, come back to this object through the
    // sink.
    proxy_.putRef("EventSink", com::Object(shared_from_this()));
    return true;
}

void ListControl::Refresh() {
    if (definition_.sql.empty())
        throw vb::Error(vb::ErrNum::InvalidProcedureCall, "ListControl", "No list to show");
    // Each call opens the account database again from the saved login context, so every Refresh
    // runs the statement anew.
    auto db = common::OpenAccountDatabase(props_);
    auto rs = db->Execute(definition_.sql);
    auto& grid = *grid_;
    grid.SetMaxCols(static_cast<int32_t>(definition_.columns.size()));
    grid.SetMaxRows(rs->RecordCount());
    for (size_t c = 0; c < definition_.columns.size(); ++c) {
        const int32_t col = static_cast<int32_t>(c) + 1;
        // Row 0 holds the captions, and column c of the definition is grid column c + 1; data rows
        // start at 1.
        grid.SetText(col, 0, definition_.columns[c].caption);
        grid.SetColWidth(col, definition_.columns[c].width);
    }
    int32_t row = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        ++row;
        for (size_t c = 0; c < definition_.columns.size(); ++c) {
            const vb::Variant value = rs->Fields()[definition_.columns[c].field].Value();
            // A null field is written as "" so the cell shows empty.
            grid.SetText(static_cast<int32_t>(c) + 1, row, vb::IsNull(value) ? vb::Variant("") : value);
        }
    }
    rows_ = row;
    // Only a shown control has a proxy; a Refresh before Show fills the grid and the count without
    // setting a status.
    if (proxy_) proxy_.put("StatusString", "共 " + std::to_string(rows_) + " 条");
}

void ListControl::ToolBarClick(const std::string& toolName) {
    if (vb::StrComp(toolName, "Refresh", vb::CompareMethod::Text) == 0) Refresh();
}

void ListControl::Sited(forms::ControlExtender& extender) {
    // The grid is placed on the extender's container at the extender's bounds; without a container
    // it stays unplaced and Resized does nothing.
    extender_ = &extender;
    if (forms::Element* container = extender.Container()) {
        grid_->SetContainer(*container);
        grid_->Move(extender.Left(), extender.Top(), extender.Width(), extender.Height());
    }
}

void ListControl::Resized(double width, double height) {
    // A resize that comes before Sited, or with no container, is ignored.
    if (extender_ && grid_->Container()) grid_->Move(extender_->Left(), extender_->Top(), width, height);
}

// ---- The caller

ListCaller::ListCaller(ListDefinition definition, std::string propsString)
    : definition_(std::move(definition)), props_(std::move(propsString)) {}

bool ListCaller::OnControlAdded(const com::Object& control, const com::Object&) {
    // The hosted object must be a ListControl; each control gets its own copy of the definition
    // and the login context.
    auto list = com::Cast<ListControl>(control.get("Object"));
    list->SetDefinition(definition_, props_);
    return true;
}

// ---- The component

ListComponent::ListComponent(std::string subSys, std::string controlProgId)
    : subSys_(std::move(subSys)), controlProgId_(std::move(controlProgId)) {}

void ListComponent::UnknownParams(std::string_view component, const std::string& params) {
    // This raises error 5, InvalidProcedureCall, with the parameter text quoted in the message.
    throw vb::Error(vb::ErrNum::InvalidProcedureCall, std::string(component),
                    "不支持的功能参数: \"" + params + "\"");
}

void ListComponent::RunFunc(const com::Object& dct, const com::Object& mainService) {
    // FClassParam takes precedence; OTHERPARAM is read only when FClassParam is empty.
    std::string params = vb::CStr(dct.call("GetValue", "FClassParam", ""));
    if (params.empty()) params = vb::CStr(dct.call("GetValue", "OTHERPARAM", ""));
    ListDefinition definition = Definition(params);
    // The title is copied here because the definition is moved into the caller on the next line.
    const std::string title = definition.title;
    auto caller = com::New<ListCaller>(std::move(definition), SessionPropsString());
    // The control's name joined with the parameters, for example "QAVArAp.BillListCtl|RP=1", is
    // passed along with the title and the caller; the login context was read when the function was
    // run.
    mainService.call("ShowForm", subSys_, controlProgId_, controlProgId_ + "|" + params, true, title, true,
                     com::Object(caller));
}

}  // namespace bizapi
