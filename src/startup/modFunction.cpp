// Shared routines: single instance, connections, boxes, null defaults, records, checks, links, grids, help.
#include "startup/modFunction.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ado/AdoError.h"
#include "controls/Spread.h"
#include "forms/App.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/MMTS.h"
#include "startup/ProcessState.h"
#include "startup/mdlLanguage.h"
#include "startup/modHVLogMsg.h"
#include "suite/common/ObjectFactory.h"
#include "suite/zpl/ZPLGlobal.h"
#include "win32/Shell.h"
#include "win32/Window.h"

namespace modFunction {
namespace {

// A window is treated as help when this text appears anywhere in its title.
constexpr const char* kHelpTitle = "翎川QAV蓝版联机帮助_米德报表";

// A fresh client-side connection in the process state's slot, replacing the one there, then opened on the
// string that connectionString gives.
// A failure is told to the log and the terminal with its cause (the file, and why: missing, locked, no
// database); the caller decides what the user sees.
template <class F>
bool OpenConnection(ado::ConnectionPtr& slot, std::string_view what, F&& connectionString) {
    try {
        // The slot is replaced before the open, so after a failure it holds a new, unopened
        // connection rather than the previous one.
        slot = std::make_shared<ado::Connection>();
        slot->CursorLocation(ado::adUseClient);
        // The connection string is built only here, inside the try, so an error while building it
        // is logged like a failed open.
        slot->Open(connectionString(), "", "", -1);
        return true;
    } catch (const vb::Error& e) {
        modHVLogMsg::LogFailure(what, e.Description());
    } catch (const std::exception& e) {
        modHVLogMsg::LogFailure(what, e.what());
    }
    return false;
}

int32_t FirstValue(ado::Connection& cn, std::string_view sql) {
    const std::optional<vb::Variant> value = cn.ExecuteValue(sql);
    // No row: the error of reading a field there.
    if (!value) ado::RaiseAdo(ado::AdoErr::NoCurrentRecord, ado::kRecordsetSource);
    // A Null or empty first field becomes 0; text that is no number raises from CLng, and the
    // callers catch it.
    return vb::CLng(NzValue(*value, 0));
}

}  // namespace

// A first instance returns here, so the window search runs only for a second instance.
bool CheckPrevInstance() {
    if (!forms::App().PrevInstance()) return true;
    win32::HWND other = 0;
    // The earlier instance is found by its exact window title; the window class is not compared.
    vb::Step([&] { other = win32::FindWindow(std::nullopt, kMainWindowTitle); });
    if (other) {
        vb::Step([&] { win32::SetForegroundWindow(other); });
        vb::Step([&] { win32::ShowWindow(other, win32::SW_MAXIMIZE); });
        return false;
    }
    forms::App().End();
}

bool OpenMainConnection() {
    // The connection string is the text inside the first pair of braces of the session's
    // PropsString.
    return OpenConnection(startup::Process().g_cnMain, "Opening the account database",
                          [] { return GetPropPart(MMTS::GetPropsString(), 0); });
}

bool OpenLocalDatabase() {
    return OpenConnection(startup::Process().g_cnLocal, "Opening the local file QAV_Mird.dat",
                          [] { return LocalConnectionString(); });
}

void CloseConnection(const ado::ConnectionPtr& cn) {
    if (cn && cn->State() == ado::adStateOpen) cn->Close();
}

std::string GetAppPath() {
    std::string path = forms::App().Path().string();
    // For example, "C:/qav" becomes "C:/qav/", an empty path becomes "/", and a path that already
    // ends in a slash is kept as it is.
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string LocalConnectionString() {
    // The local database is the file QAV_Mird.dat in the program folder.
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + GetAppPath() +
           "QAV_Mird.dat;Persist Security Info=False";
}

std::string GetPropPart(std::string_view props, int32_t /*part*/) {
    // Traced: "x{DSN=a}y" split at "}" gives item 0, "x{DSN=a", and splitting that at "{" gives
    // item 1, "DSN=a". Text without "{" gives "", because item 1 does not exist.
    return SplitItem(SplitItem(props, "}", 0), "{", 1);
}

std::string SplitItem(std::string_view text, std::string_view delimiter, int32_t index) {
    vb::Array items = vb::Split(text, delimiter);
    // An index outside the items, a negative one included, gives "" rather than raising.
    if (index < items.LBound() || index > items.UBound()) return "";
    return vb::CStr(items.at(index));
}

void ShowMessage(std::string_view text, bool bInfo) {
    // OK is the only button, and the text is shown as received, without translation.
    forms::MsgBox(text, forms::vbOKOnly + (bInfo ? forms::vbInformation : forms::vbCritical), kPromptTitle);
}

void ShowInfo(std::string_view text) {
    ShowMessage(text, true);
}

vb::Variant NzValue(const vb::Variant& value, const vb::Variant& vDefault) {
    // An uninitialised Variant and a zero-length string count as empty, but a string of spaces is
    // a value; for example NzValue("", 0) gives 0.
    bool emptyText = vb::IsEmpty(value) || (value.is(vb::Variant::Kind::String) && value.asString().empty());
    return vb::IsNull(value) || emptyText ? vDefault : value;
}

std::shared_ptr<zpl::Dictionary> RecordToDictionary(ado::Recordset& rs) {
    // At end of file the caller gets null rather than an empty dictionary; the recordset is never
    // moved.
    if (rs.Eof()) return nullptr;
    auto dict = zpl::Dictionary::New();
    ado::Fields& fields = rs.Fields();
    for (int32_t i = 0; i < fields.Count(); ++i) {
        ado::Field& field = fields[i];
        // Null fields become "", and every value is stored as trimmed text, so numbers arrive as
        // strings.
        dict->Put(field.Name(), vb::Trim(vb::CStr(NzValue(field.Value()))));
    }
    return dict;
}

bool IsArApOpenAfterStart() {
    try {
        const ado::ConnectionPtr& cn = startup::Process().g_cnMain;
        // A missing main connection takes the same error path as a failed query.
        if (!cn) throw vb::Error(vb::ErrNum::ObjectNotSet);
        int32_t startYear =
            FirstValue(*cn, "Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='StartYear'");
        int32_t startPeriod =
            FirstValue(*cn, "Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='StartPeriod'");
        int32_t currentYear =
            FirstValue(*cn, "Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='CurrentYear'");
        int32_t currentPeriod = FirstValue(
            *cn, "Select FValue from t_SystemProfile WHERE FCateGory='IC' AND FKey='CurrentPeriod'");
        int32_t closed =
            FirstValue(*cn, "Select FValue from t_SystemProfile WHERE FCateGory='ARAP' AND FKey='Closed'");
        // True only when the current period differs from the start period and Closed is not 1. For
        // example, start year Y period 1, current year Y period 3 and Closed 0 give True; a
        // current period equal to the start gives False whatever Closed holds.
        if (currentYear == startYear && currentPeriod == startPeriod) return false;
        return closed != 1;
    } catch (const vb::Error&) {
        // A missing row, an unset connection and a non-numeric value all show the critical box and
        // answer False.
        ShowMessage(mdlLanguage::LoadText("系统在获取系统启用期间时发生错误！"), false);
        return false;
    }
}

bool IsArApInitialized() {
    bool initialized = false;
    vb::Step([&] {
        com::Object sys = common::ObjectFactory::Instance()->CreateByProgID("QAVMSystem.System");
        // The result starts False and changes only with the system object's answer for the
        // session's PropsString.
        initialized = vb::CBool(sys.call("ArApInitialized", MMTS::GetPropsString()));
    });
    return initialized;
}

std::string GetWebAddress(int32_t index) {
    std::string setting;
    vb::Step([&] {
        zpl::ZPLGlobal::Instance()->Registry()->GetValue(
            kWebKey, index == 0 ? kProductSiteValue : kServiceSiteValue, setting);
    });
    // Only a web site's root goes to the shell: anything else in the setting (a file, a program, another
    // scheme) would have the shell open or run something that is no web site.
    std::string address = vb::Trim(setting);
    // Everything before "://" is the scheme; an address without "://", such as a bare host name,
    // opens nothing.
    size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos) return "";
    std::string scheme = vb::LCase(address.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") return "";
    size_t hostStart = schemeEnd + 3;
    size_t hostEnd = address.find_first_of("/?#", hostStart);
    std::string host =
        address.substr(hostStart, hostEnd == std::string::npos ? hostEnd : hostEnd - hostStart);
    bool plain = !host.empty() && std::none_of(host.begin(), host.end(), [](unsigned char c) {
        return c <= 0x20 || c == 0x7F || c == '\\' || c == '"';
    });
    // The result is rebuilt from the lower-case scheme and the host, so the setting's path, query
    // and fragment are dropped.
    return plain ? scheme + "://" + host + "/" : "";
}

void OpenWebLink(int32_t index) {
    std::string address = GetWebAddress(index);
    if (address.empty()) return;
    win32::ShellExecute(0, "open", address, "", "", win32::SW_SHOWNORMAL);
}

void InitSpreadGrid(controls::Spread& grid) {
    grid.AllowColMove = false;
    grid.Appearance = 1;
    grid.EditEnterAction = 5;
    grid.EditModeReplace = true;
    grid.ButtonDrawMode = 1;
    grid.OperationMode = 3;
    grid.SelBackColor = win32::RGB(234, 235, 255);
    grid.SelForeColor = win32::RGB(33, 123, 233);
    grid.ShadowColor = win32::RGB(174, 198, 250);
    grid.GridColor = win32::RGB(162, 162, 162);
    grid.ShadowDark = win32::RGB(162, 162, 162);
    grid.UserResize = 1;
    // Only row 0 gets a height and only cell 0,0 a caption; every other setting applies to the
    // whole grid.
    grid.SetRowHeight(0, 22);
    grid.SetText(0, 0, "序号");
}

bool CloseHelpWindows(win32::HWND /*hwnd*/, bool /*flag*/) {
    std::vector<win32::HWND> topLevel = win32::EnumWindows();
    // Only the first window of the enumeration is used; from there the walk follows GW_HWNDNEXT.
    win32::HWND h = topLevel.empty() ? 0 : topLevel.front();
    while (h) {
        // Taken before the close: a closed window has no next one.
        win32::HWND next = win32::GetWindow(h, win32::GW_HWNDNEXT);
        // Titles are compared on at most 255 characters.
        std::string title = vb::Left(win32::GetWindowText(h), 255);
        if (!title.empty() && vb::InStr(title, kHelpTitle) > 0) {
            win32::SendMessage(h, win32::WM_CLOSE);
            // DoEvents after each close lets messages be handled before the walk goes on, and one
            // more call follows the loop.
            forms::DoEvents();
        }
        h = next;
    }
    forms::DoEvents();
    return true;
}

}  // namespace modFunction
