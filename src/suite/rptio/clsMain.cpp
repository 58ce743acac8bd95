// The report import and its dialog.
#include "suite/rptio/clsMain.h"

#include "ado/Recordset.h"
#include "forms/Interaction.h"
#include "runtime/Clock.h"
#include "runtime/Conversion.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"
#include "suite/common/MessageService.h"
#include "suite/common/Session.h"

namespace suite::rptio {
namespace {

// Passed to ReadDefinitions so that a file naming a component not registered in this process is
// refused before anything is written.
bool KnownClass(std::string_view progId) {
    return com::Registry::Process().IsRegistered(progId);
}

// The catalogue's row of a report as the file gives it (FRptID first).
std::vector<vb::Variant> RowValues(const ReportDefinition& r) {
    // The order must match kColumns and the placeholders of sameRow. When FRptName_Cht is empty it
    // falls back to the name, so a file without that key stores FRptName in both columns.
    return {vb::Variant(r.id),
            vb::Variant(r.name),
            vb::Variant(r.nameCht.empty() ? r.name : r.nameCht),
            vb::Variant(r.nameEn),
            vb::Variant(r.sysName),
            vb::Variant(r.type),
            vb::Variant(r.visible),
            vb::Variant(r.detailFuncId),
            vb::Variant(r.className),
            vb::Variant(r.subFuncId),
            vb::Variant(r.classParam),
            vb::Variant(r.funcType)};
}

constexpr const char* kColumns =
    "FRptID, FRptName, FRptName_Cht, FRptName_EN, FSysName, FRptType, FVisibleInList, FDetailFuncID, "
    "FClassName, "
    "FSubFuncID, FClassParam, FFuncType";

}  // namespace

frmReportImport::frmReportImport(const std::string& startFolder) {
    SetName("frmReportImport");
    SetCaption("报表导入");
    SetBorderStyle(3);
    Move(0, 0, 6600, 2100);
    lblFile.SetName("lblFile");
    lblFile.SetCaption("报表定义文件(&F)：");
    lblFile.SetContainer(*this);
    lblFile.Move(240, 300, 1800, 255);
    txtFile.SetName("txtFile");
    txtFile.SetContainer(*this);
    txtFile.Move(240, 600, 6000, 315);
    txtFile.SetText(startFolder);
    cmdOK.SetName("cmdOK");
    cmdOK.SetCaption("导入(&I)");
    cmdOK.SetContainer(*this);
    cmdOK.Move(3720, 1140, 1200, 375);
    cmdCancel.SetName("cmdCancel");
    cmdCancel.SetCaption("取消(&C)");
    cmdCancel.SetContainer(*this);
    cmdCancel.Move(5040, 1140, 1200, 375);
    // Cancel only hides the dialog and leaves reports_ empty, so Import sees nothing to import.
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { Hide(); };
}

// On success reports_ is set and Hide ends the modal Show. On a DefinitionError the dialog stays
// open with its text, so the user can correct the path or cancel. Other errors propagate.
void frmReportImport::cmdOK_Click() {
    try {
        reports_ = ReadDefinitions(std::filesystem::path(vb::Trim(txtFile.Text())), KnownClass);
        Hide();
    } catch (const DefinitionError& e) {
        forms::MsgBox(std::string("不能导入这个文件：\n") + e.what(), forms::vbExclamation,
                      common::kMessageTitle);
    }
}

clsMain::clsMain() {
    // Version is stored and returned, but Import never reads it.
    Property(
        "Version", [this](com::Args&) { return vb::Variant(version_); },
        [this](com::Args&, const vb::Variant& v) { version_ = vb::CInt(v); });
    // The folder argument is optional. The result is HasChanged after the import.
    Method("Import", [this](com::Args& a) {
        Import(vb::CStr(a[0]), a.given(1) ? vb::CStr(a[1]) : std::string());
        return vb::Variant(hasChanged_);
    });
    Property("HasChanged", [this](com::Args&) { return vb::Variant(hasChanged_); });
}

void clsMain::Import(std::string_view propsString, const std::string& folder) {
    // Reset first, so a cancelled or failed import leaves HasChanged false.
    hasChanged_ = false;
    // The account database is opened before the dialog, so a login context without one raises
    // before the user is asked for a file.
    auto db = common::OpenAccountDatabase(propsString);
    std::string start = folder;
    // Adds a trailing '/' so the text box holds a folder ready for a file name; "D:/rpt" becomes
    // "D:/rpt/".
    if (!start.empty() && start.back() != '/') start += '/';
    auto dialog = forms::New<frmReportImport>(start);
    dialog->Show(forms::vbModal);
    // The copy is taken before Unload because it lives in the dialog.
    auto reports = dialog->Reports();
    dialog->Unload();
    if (!reports) return;

    int added = 0, updated = 0;
    const vb::Variant today(vb::Format(vb::Variant(vb::Today()), "yyyy-mm-dd"));
    // A catalogue row equal in all twelve columns is skipped. Importing the same file again
    // therefore changes nothing, not even FLastDate.
    const std::string sameRow =
        "SELECT COUNT(*) FROM t_Rpt_Content WHERE FRptID = ? AND FRptName = ? AND FRptName_Cht = ? AND "
        "FRptName_EN = ? AND FSysName = ? AND FRptType = ? AND FVisibleInList = ? AND FDetailFuncID = ? AND "
        "FClassName = ? AND FSubFuncID = ? AND FClassParam = ? AND FFuncType = ?";
    // All reports of the file go in one transaction. Any failure rolls back every row and
    // rethrows, so HasChanged stays false and no message is shown.
    db->BeginTrans();
    try {
        for (const ReportDefinition& r : *reports) {
            auto values = RowValues(r);
            if (vb::CLng(db->Execute(sameRow, values)->Fields()[0].Value()) > 0) continue;
            const bool known =
                vb::CLng(db->Execute("SELECT COUNT(*) FROM t_Rpt_Content WHERE FRptID = ?", {values[0]})
                             ->Fields()[0]
                             .Value()) > 0;
            if (known) {
                // The parameters are the eleven columns after FRptID, then today's date for
                // FLastDate, then FRptID for the WHERE: thirteen in all.
                std::vector<vb::Variant> update(values.begin() + 1, values.end());
                update.push_back(today);
                update.push_back(values[0]);
                db->Execute(
                    "UPDATE t_Rpt_Content SET FRptName = ?, FRptName_Cht = ?, FRptName_EN = ?, FSysName = ?, "
                    "FRptType = ?, FVisibleInList = ?, FDetailFuncID = ?, FClassName = ?, FSubFuncID = ?, "
                    "FClassParam = ?, FFuncType = ?, FLastDate = ? WHERE FRptID = ?",
                    update);
                ++updated;
            } else {
                // Twelve values plus FLastDate fill the thirteen placeholders. FOwner is 0, and
                // FIndex is one past the largest, so the new report sorts last; an empty catalogue
                // gives 1.
                values.push_back(today);
                db->Execute(
                    std::string("INSERT INTO t_Rpt_Content (") + kColumns +
                        ", FLastDate, FOwner, FIndex) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, "
                        "(SELECT COALESCE(MAX(FIndex), 0) + 1 FROM t_Rpt_Content))",
                    values);
                ++added;
            }
        }
        db->CommitTrans();
    } catch (...) {
        db->RollbackTrans();
        throw;
    }
    // Only reports actually added or updated count; skipped identical rows do not.
    hasChanged_ = added + updated > 0;
    forms::MsgBox(hasChanged_ ? "报表导入完成：新增 " + std::to_string(added) + " 张，更新 " +
                                    std::to_string(updated) + " 张。"
                              : std::string("文件中的报表与账套中的相同，没有需要导入的内容。"),
                  forms::vbInformation, common::kMessageTitle);
}

void Register(com::Registry& registry) {
    registry.Register<clsMain>("QavBXReportInOrOut.clsMain");
}

}  // namespace suite::rptio
