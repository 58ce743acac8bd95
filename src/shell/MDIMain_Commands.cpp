// The main window's commands, the relay of foreign tools to the active child, toolbar merging, the caption
// mode of the children's toolbars, the window list and the help.
#include <filesystem>

#include "forms/App.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "shell/MDIMain.h"
#include "shell/ShellState.h"
#include "shell/frmSub.h"
#include "startup/MMTS.h"
#include "startup/MdlMain.h"
#include "startup/mdlLanguage.h"
#include "startup/modDefine.h"
#include "startup/modFunction.h"
#include "suite/zpl/ZPLGlobal.h"
#include "win32/Shell.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace {

// ProgID of the report import component that ImportReports starts.
inline constexpr const char* kImportProgID = "QavBXReportInOrOut.clsMain";
inline constexpr const char* kAboutProgID = "QAVAboutLib.About";

// The application object handed to the about box.
class AppObject final : public com::Dispatch {
public:
    // Each property reads the running application when it is asked for, not when the object is
    // built.
    AppObject() {
        Property("Title", [](com::Args&) { return vb::Variant(forms::App().Title()); });
        Property("Path", [](com::Args&) { return vb::Variant(forms::App().Path().string()); });
        Property("EXEName", [](com::Args&) { return vb::Variant(forms::App().EXEName()); });
    }
    std::string ClassName() const override { return "App"; }
};

// A case-insensitive prefix test: "MNUSETCOLOR" matches "mnuSet", and a name shorter than the
// prefix matches only if it equals the prefix, ignoring case.
bool StartsWithUpper(const std::string& name, std::string_view prefix) {
    return vb::UCase(vb::Left(name, vb::Len(prefix))) == vb::UCase(prefix);
}

// Null for a null form and for any form that is not a sub-application window.
frmSub* AsSub(forms::Form* form) {
    return dynamic_cast<frmSub*>(form);
}

// Null when the variant holds no object, or an object that is not a dictionary.
std::shared_ptr<zpl::Dictionary> AsDictionary(const vb::Variant& v) {
    return vb::IsObject(v) ? std::dynamic_pointer_cast<zpl::Dictionary>(v.asObject()) : nullptr;
}

}  // namespace

std::string MDIMain::HelpFile() {
    return (forms::App().Path() / "QAVMIRDRPT.chm").string();
}

// Builds two lookups from the design-time bar: band name to a dictionary of that band's tool
// names, and tool ID as text to tool name; SetToolBar and Bar_Click use them to tell Bar's own
// tools from merged ones.
void MDIMain::IndexBarTools() {
    m_dictBands = zpl::Dictionary::New();
    m_dictToolIDs = zpl::Dictionary::New();
    for (const auto& band : Bar->Bands()) {
        auto tools = zpl::Dictionary::New();
        m_dictBands->Put(band->Name, tools);
        for (const auto& tool : band->Tools()) {
            tools->Put(tool->Name, tool->Name);
            m_dictToolIDs->Put(std::to_string(tool->ID), tool->Name);
        }
    }
}

// Dispatches on the tool name; exceptions from any branch are swallowed at the end, so a failed
// command reports nothing here.
void MDIMain::Bar_Click(const std::shared_ptr<controls::Tool>& Tool) {
    try {
        const std::string& name = Tool->Name;
        if (name == "KillTaskByUserID") {
            if (auto dashboard = shell::CurrentDashboard()) dashboard->SetReport();
        } else if (name == "Quit") {
            Unload(forms::vbFormCode);
        } else if (name == "ChangeSystem") {
            RefreshEnvironment(true);
        } else if (name == "miHContents") {
            TipHelp();
        } else if (name == "Accumulation") {
        } else if (name == "RefreshA") {
            ShowRefreshSetting();
        } else if (name == "About") {
            ShowAbout();
        } else if (name == "ShowCaption") {
            // The check is toggled first, and the new state picks mode -1 (captions) or 0
            // (pictures only), which ApplyToolbarCaption saves as the view flag.
            Tool->Checked = !Tool->Checked;
            if (frmSub* sub = AsSub(ActiveForm()); sub && sub->ThisForm)
                if (controls::ActiveBar* tb = sub->ThisForm->ToolBarControl())
                    ApplyToolbarCaption(*tb, Tool->Checked ? -1 : 0, "bndTool");
        } else if (name == "MDIChild") {
            // TagNumber holds the window's index in the Forms collection, set by
            // RebuildWindowMenu.
            ActivateListedWindow(Tool->TagNumber);
        } else if (name == "Arrange") {
            Arrange(Tool->TagNumber);
        } else if (name == "QavLink") {
            modFunction::OpenWebLink(0);
        } else if (name == "Qav_OnLine") {
            modFunction::OpenWebLink(1);
        } else if (name == "MainStyle") {
        } else if (name == "mnuDataTransfer") {
            if (auto dashboard = shell::CurrentDashboard()) dashboard->imgImport_Click();
        } else if (name == "Import") {
            ImportReports();
        } else if (StartsWithUpper(name, "mnuSet") || StartsWithUpper(name, "mnBillDetail") ||
                   StartsWithUpper(name, "mnBookDetail") || StartsWithUpper(name, "mnReportDetail")) {
            // The tag carries the stored function's semicolon-separated fields, and TagNumber its
            // row id in the menu store.
            OpenStoredFunction(Tool->Tag, Tool->TagNumber);
        } else if (name == "mnSetDetail") {
            ShowFavouritesSetting();
        } else if (m_dictToolIDs) {
            const std::string id = std::to_string(Tool->ID);
            const bool own = m_dictToolIDs->Lookup(id) && vb::CStr(m_dictToolIDs->Item(id)) == name;
            if (!own && name != "MDIChild") RelayToolClick(Tool);
        }
    } catch (const std::exception&) {
        // A command that fails ends quietly; what it did so far stays.
    }
}

// Does nothing when there is no active form, when it is the dashboard, or when the child has no
// proxy.
void MDIMain::RelayToolClick(const std::shared_ptr<controls::Tool>& Tool) {
    forms::Form* active = ActiveForm();
    if (!active || shell::AsDashboard(active)) return;
    frmSub* sub = AsSub(active);
    if (!sub || !sub->ThisForm) return;
    // The proxy is held for the call: the window may close and let it go from inside the click.
    std::shared_ptr<SubFormProxy> proxy = sub->ThisForm;
    std::shared_ptr<controls::Tool> tool = Tool;
    proxy->FireToolBarClick(tool);
}

// An index outside the Forms collection raises SubscriptOutOfRange, which Bar_Click swallows; an
// entry that is not a sub-application window activates the dashboard, if there is one.
void MDIMain::ActivateListedWindow(int32_t index) {
    const auto& all = forms::Forms();
    if (index < 0 || index >= static_cast<int32_t>(all.size()))
        throw vb::Error(vb::ErrNum::SubscriptOutOfRange);
    forms::Form* f = all[static_cast<size_t>(index)];
    if (!AsSub(f)) {
        auto dashboard = shell::CurrentDashboard();
        if (!dashboard) return;
        f = &dashboard->DashboardForm();
    }
    // A minimized window is restored rather than activated.
    if (f->WindowState() == forms::vbMinimized) {
        win32::ShowWindow(f->hWnd(), win32::SW_RESTORE);
    } else {
        forms::TheRuntime().Activate(*f);
    }
}

// Null clears the message panel and removes whatever a child merged; the caption is reset to the
// product title in both cases.
void MDIMain::NotifyActiveForm(frmSub* frm) {
    if (!frm) {
        SetToolBar(nullptr);
        SetStatusString("");
    } else {
        SetStatusString(frm->ThisForm ? frm->ThisForm->StatusString() : std::string());
        SetToolBar(frm->ThisForm ? frm->ThisForm->ToolBarControl() : nullptr);
    }
    SetCaption(mdlLanguage::LoadText(modDefine::GetProductTitle()));
}

namespace {

// Where a child's tool goes in a main band: leading tools (3) before the first main tool that is not a
// leading one, any other tool after the last main tool that is not a trailing one (at the front when every
// main tool trails).
int32_t MergePosition(const controls::Band& main, const controls::Tool& tool) {
    // For main styles [LeadCaption, Standard, TrailPicture], a leading tool goes at 1 and any
    // other at 2; the result is -1 for an empty band, or for a leading tool when every main tool
    // leads.
    const auto& tools = main.Tools();
    if (tool.Style == controls::ToolStyleLeadCaption) {
        for (int32_t i = 0; i < tools.Count(); ++i) {
            int32_t style = tools.Item(i)->Style;
            if (style != controls::ToolStyleLeadCaption && style != controls::ToolStyleLeadPicture) return i;
        }
        return -1;
    }
    for (int32_t i = tools.Count() - 1; i >= 0; --i) {
        int32_t style = tools.Item(i)->Style;
        if (style != controls::ToolStyleTrailCaption && style != controls::ToolStyleTrailPicture)
            return i + 1;
    }
    return tools.Count() == 0 ? -1 : 0;
}

}  // namespace

void MDIMain::SetToolBar(controls::ActiveBar* tb) {
    // Drawing is locked while Bar is rebuilt; the Unlock guard releases it even when a step
    // raises.
    win32::LockWindowUpdate(hWnd());
    struct Unlock {
        ~Unlock() { win32::LockWindowUpdate(0); }
    } unlock;

    // What a previous child added goes first (before the lookups are built, or after they are released,
    // nothing is known to be foreign).
    auto& bands = Bar->Bands();
    // The loop runs backwards so that removals do not shift indexes still to be visited; without
    // lookups it starts at -1 and removes nothing.
    for (int32_t b = m_dictBands ? bands.Count() - 1 : -1; b >= 0; --b) {
        auto band = bands.Item(b);
        // A band not in the lookup came from a child and is removed whole; in Bar's own bands,
        // only the tools missing from that band's name list are removed.
        if (!m_dictBands->Lookup(band->Name)) {
            bands.Remove(b);
            continue;
        }
        auto own = AsDictionary(m_dictBands->Item(band->Name));
        auto& tools = band->Tools();
        for (int32_t t = tools.Count() - 1; t >= 0; --t)
            if (!own || !own->Lookup(tools.Item(t)->Name)) tools.Remove(t);
    }

    if (tb) {
        for (const auto& band : tb->Bands()) {
            // BandNormal bands are skipped; other bands either merge into a main band of the same
            // name or are added whole.
            if (band->Type == controls::BandNormal) continue;
            if (auto main = bands.Find(band->Name)) {
                auto own = m_dictBands ? AsDictionary(m_dictBands->Item(band->Name)) : nullptr;
                for (const auto& tool : band->Tools()) {
                    // A tool the main band already owns by name is not copied a second time.
                    if (own && own->Lookup(tool->Name)) continue;
                    const int32_t position = MergePosition(*main, *tool);
                    auto copy = main->Tools().Insert(position, *tool);
                    // Copies take the standard style, except leading-caption tools, which keep
                    // theirs so MergePosition keeps placing them first.
                    if (tool->Style != controls::ToolStyleLeadCaption)
                        copy->Style = controls::ToolStyleStandard;
                }
            } else {
                // A band that Bar lacks is added from the child's layout data under the same name.
                Bar->SetLayoutData(band->Name, *tb->GetLayoutData(band->Name));
            }
        }
        tb->LocaleString = mdlLanguage::LoadText(
                               "自定义;工具栏;命令;工具栏(&A):;新建(&N);重命名(&R);删除(&D);重新设置(&S);"
                               "类别(&C):;命令(D):;描述;") +
                           mdlLanguage::LoadText(
                               "关闭(&E);新建工具栏;工具栏名称(&N):;确定(&O);取消(&C);重命名工具栏;"
                               "是否真要删除“%s”工具栏？;") +
                           mdlLanguage::LoadText("翎川企业级财务软件;该工具栏名已经存在，请输入其他名称。;");
        tb->SetFontName(mdlLanguage::LoadText("宋体"));
        tb->SetFontSize(9);
    }

    // The saved caption mode is applied to the child before Bar's layout is recalculated.
    ApplyViewToChild();
    Bar->RecalcLayout();
    // Unlocked before Refresh so that the repaint is shown; the guard's second unlock releases
    // nothing further.
    win32::LockWindowUpdate(0);
    Bar->Refresh();
}

// Only when Bar has a View band, named mnuView ignoring case or captioned with the localized view
// text, does the active child's toolbar take the saved caption mode.
void MDIMain::ApplyViewToChild() {
    bool hasView = false;
    const std::string viewCaption = mdlLanguage::LoadText("查看");
    for (const auto& band : Bar->Bands())
        if (vb::StrComp(band->Name, "mnuView", vb::CompareMethod::Text) == 0 || band->Caption == viewCaption)
            hasView = true;
    if (!hasView) return;
    frmSub* sub = AsSub(ActiveForm());
    if (!sub || !sub->ThisForm) return;
    vb::Step([&] {
        if (controls::ActiveBar* tb = sub->ThisForm->ToolBarControl()) ApplyToolbarCaption(*tb, 2, "bndTool");
    });
}

// Mode 2 reads the saved view flag; any other mode is saved and used as given, and a nonzero mode
// means captions; the band name is not used.
void MDIMain::ApplyToolbarCaption(controls::ActiveBar& tb, int32_t mode, const std::string&) {
    auto registry = zpl::ZPLGlobal::Instance()->Registry();
    int32_t m = 0;
    if (mode == 2) {
        m = vb::CLng(vb::Variant(registry->GetSetting("GRN", "ToolBar", "ViewFlag")));
    } else {
        registry->SaveSetting("GRN", "ToolBar", "ViewFlag", std::to_string(mode));
        m = mode;
    }
    // The tool in the library and every copy of it that a merged menu shows.
    if (auto library = Bar->Tools().Find("ShowCaption")) library->Checked = m != 0;
    for (const auto& band : Bar->Bands())
        for (const auto& tool : band->Tools())
            if (tool->Name == "ShowCaption") tool->Checked = m != 0;

    // Only the first normal band of the child's bar is restyled, because of the break at the end.
    for (const auto& band : tb.Bands()) {
        if (band->Type != controls::BandNormal) continue;
        band->Flags = (band->Flags & ~controls::BandFlagStandardSize) | controls::BandFlagToolSizes;
        for (const auto& tool : band->Tools()) {
            if (tool->ControlType == controls::ToolButton) {
                tool->Style = m != 0 ? controls::ToolStyleTrailCaption : controls::ToolStyleStandard;
                tool->CaptionPosition = m != 0 ? controls::CaptionBelow : controls::CaptionRight;
            }
            tool->DisplaySize = m != 0 ? controls::ToolSizePictureAndCaption : controls::ToolSizePicture;
        }
        break;
    }
    tb.RecalcLayout();
    // The active form gets a size message so that it handles the toolbar's changed layout.
    if (forms::Form* active = ActiveForm()) win32::SendMessage(active->hWnd(), win32::WM_SIZE, 0, 0);
}

// Old entries are removed, then one entry is added per form other than the main window; with Forms
// holding [main, dashboard, child], entries get IDs 400 and 401 and tags 1 and 2, and the first
// begins a group.
void MDIMain::RebuildWindowMenu(controls::Band& band) {
    auto& tools = band.Tools();
    for (int32_t t = tools.Count() - 1; t >= 0; --t)
        if (tools.Item(t)->Name == "MDIChild") tools.Remove(t);
    int32_t n = 0;
    const auto all = forms::Forms();
    for (size_t i = 0; i < all.size(); ++i) {
        forms::Form* form = all[i];
        if (form == this) continue;
        auto tool = tools.Add(400 + n, "MDIChild");
        tool->BeginGroup = n == 0;
        ++n;
        tool->TagNumber = static_cast<int32_t>(i);
        tool->Caption = vb::Trim(form->Caption());
        if (form == ActiveForm()) {
            tool->Checked = true;
            // The active entry is checked, and if its form has no icon it borrows the MenuCheck
            // picture.
            if (!form->Icon()) {
                if (auto check = Bar->Tools().Find("MenuCheck")) tool->Picture = check->Picture;
                tool->MaskColor = win32::ResolveColor(Bar->BackColor());
            }
        }
    }
}

void MDIMain::Bar_BandOpen(std::shared_ptr<controls::Band>& band) {
    // The active child maps the opened band first, then a window menu is rebuilt from the current
    // forms.
    if (frmSub* sub = AsSub(ActiveForm()); sub && sub->ThisForm) sub->ThisForm->MapBand(band);
    if (band && band->Name == "mnuWindow") RebuildWindowMenu(*band);
}

void MDIMain::Bar_CancelAction(bool& ReturnBool) {
    // Always asks the bar to cancel the action.
    ReturnBool = true;
}

void MDIMain::ShowHelp() {
    const std::string file = HelpFile();
    std::error_code ec;
    // Does nothing when the help file is missing; open help windows are closed before it is opened
    // again.
    if (!std::filesystem::exists(file, ec)) return;
    modFunction::CloseHelpWindows(hWnd(), false);
    win32::ShellExecute(hWnd(), "open", file, {}, {}, win32::SW_SHOWNORMAL);
}

void MDIMain::TipHelp() {
    ShowHelp();
}

void MDIMain::ShowRefreshSetting() {
    auto& factory = shell::Shell().refreshDialogFactory;
    // Raises ObjectNotSet when no factory has been set; the modal show returns only after the
    // dialog closes, and the reset then releases it.
    if (!factory) throw vb::Error(vb::ErrNum::ObjectNotSet);
    std::shared_ptr<forms::Form> dialog = factory();
    dialog->Show(forms::vbModal);
    dialog.reset();
}

void MDIMain::ShowAbout() {
    com::Object about = MdlMain::CreateObj(kAboutProgID);
    about.call("Show", com::Object(com::New<AppObject>()));
}

void MDIMain::ImportReports() {
    com::Object import = MdlMain::CreateObj(kImportProgID);
    import.put("Version", 1);
    import.call("Import", MMTS::GetPropsString());
}
