// What the suite's list functions share: a component that opens a window listing rows of the account
// database, the hosted control that shows them in a grid, and the caller that hands the control its list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/ActiveBar.h"
#include "controls/Spread.h"
#include "forms/Hosting.h"
#include "suite/bizapi/BizConsole.h"

namespace bizapi {

struct ListColumn {
    std::string field;
    std::string caption;
    double width = 12;  // characters
};

// One list: the window title, the statement (fixed text chosen by the component, never built from what a
// caller passes) and its columns in order.
struct ListDefinition {
    std::string title;
    std::string sql;
    std::vector<ListColumn> columns;
};

// The columns of a document list: number, date, partner, status and note (the statement names them FBillNo,
// FDate, FPartner, FStatusText and FNote).
std::vector<ListColumn> BillColumns(const std::string& partnerCaption);
// The list of one kind of order or invoice: its documents that are not cancelled, newest first, each with
// its partner (partnerTable's FName joined on the document's partnerColumn).
ListDefinition DocumentList(std::string title, const std::string& table, const std::string& partnerTable,
                            const std::string& partnerColumn, const std::string& partnerCaption);
// The status of a document as its list shows it.
inline constexpr const char* kBillStatusText =
    "CASE WHEN b.FStatus = 1 THEN '已审核' ELSE '未审核' END AS FStatusText";

// The value of key in a parameter text of key=value items separated by ";" ("ItemClass=Supplier"); "" when
// it is not there. Keys compare without regard to case.
std::string ParamValue(std::string_view params, std::string_view key);
// The login context of this process, read from the shared property store.
std::string SessionPropsString();

// The hosted control. Late-bound members: Show(proxy[, extra]) -> True once the rows are shown,
// NotifyMessage(notice[, Cancel, UnloadMode]), ToolBarClick(tool, bUse) (the proxy's event sink), Refresh,
// RowCount, Grid, Notices (the notices received, joined by ";").
class ListControl final : public com::Dispatch, public forms::HostedControl {
public:
    ListControl();
    std::string ClassName() const override { return "ListControl"; }

    void SetDefinition(ListDefinition definition, std::string propsString);
    bool Show(const com::Object& proxy);
    // Reads the rows again; the status text tells how many.
    void Refresh();
    int32_t RowCount() const { return rows_; }
    controls::Spread& Grid() { return *grid_; }
    controls::ActiveBar& Bar() { return *bar_; }
    const std::vector<std::string>& Notices() const { return notices_; }

    void Sited(forms::ControlExtender& extender) override;
    void Resized(double width, double height) override;

private:
    void BuildToolbar();
    void ToolBarClick(const std::string& toolName);

    ListDefinition definition_;
    std::string props_;
    com::Object proxy_;
    std::shared_ptr<controls::Spread> grid_;
    std::shared_ptr<controls::ActiveBar> bar_;
    forms::ControlExtender* extender_ = nullptr;
    int32_t rows_ = 0;
    std::vector<std::string> notices_;
};

// The caller that opens a list window: it gives the added control its list before the control shows.
class ListCaller final : public _DoCallFunc {
public:
    ListCaller(ListDefinition definition, std::string propsString);
    bool OnControlAdded(const com::Object& control, const com::Object& proxy) override;
    bool OnControlShown() override { return true; }

private:
    ListDefinition definition_;
    std::string props_;
};

// A business component whose functions are lists. RunFunc reads the function's parameters (the entry's
// FClassParam, else OTHERPARAM), asks Definition for the list and opens it through the console's ShowForm; a
// second call for the same list brings its open window to the front.
class ListComponent : public BizConsoleBase {
public:
    std::string GetSubSysID() override { return subSys_; }
    std::string GetSubSysPeriod() override { return {}; }
    void RunFunc(const com::Object& dct, const com::Object& mainService) override;
    void InitSubSys() override {}

protected:
    ListComponent(std::string subSys, std::string controlProgId);
    // The list of a parameter text; error 5 for parameters the component does not know.
    virtual ListDefinition Definition(const std::string& params) = 0;
    [[noreturn]] static void UnknownParams(std::string_view component, const std::string& params);

private:
    std::string subSys_;
    std::string controlProgId_;
};

}  // namespace bizapi
