// The console's MDI main window: toolbar and menus, status bar, command dispatch, toolbar merging of the
// active child, re-login, closing and shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/ActiveBar.h"
#include "controls/StatusBar.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "suite/zpl/Dictionary.h"

class frmSub;

class MDIMain final : public forms::MDIForm {
public:
    MDIMain();
    ~MDIMain() override;

    // The process's main window while it exists, else null.
    static MDIMain* Current();

    // Design: the toolbar and menu control along the top, the status bar in a picture box along the bottom.
    std::shared_ptr<controls::ActiveBar> Bar;
    forms::PictureBox Picsb;
    std::shared_ptr<controls::StatusBar> sb;

    // Status bar.
    void SetStatusBar();
    void SetModuleAndPeriod(const std::string& sModule, const std::string& sPeriod, int32_t nMask);
    std::string PeriodString() const;
    void SetPeriodString(const std::string& text);
    // An empty text shows the ready text.
    void SetStatusString(const std::string& strMsg);

    // Commands and toolbar merging.
    void Bar_Click(const std::shared_ptr<controls::Tool>& Tool);
    // The active child: a sub-application window, or null for none.
    void NotifyActiveForm(frmSub* frm);
    // Merges the menu bands of a child's toolbar into Bar (null: only removes what a child added).
    void SetToolBar(controls::ActiveBar* tb);
    void ShowHelp();
    void TipHelp();
    // The report import of the dashboard's "Import" tool: the import component in version 1, no re-login.
    void ImportReports();

    // Re-login without closing, and the refresh of the ledger data and the status bar.
    void RefreshEnvironment(bool bReLogin);
    void RefreshSystem();

    // The help file beside the program.
    static std::string HelpFile();

private:
    void Design();
    void MDIForm_Load();
    void MDIForm_Resize();
    void MDIForm_QueryUnload(int& Cancel, int UnloadMode);
    void MDIForm_Unload(int& Cancel);
    void MDIForm_Terminate();
    void Picsb_Resize();
    void sb_PanelClick(const std::shared_ptr<controls::Panel>& Panel);

    void StopTimerService();
    void ClearCache();
    void IndexBarTools();
    void RelayToolClick(const std::shared_ptr<controls::Tool>& Tool);
    void ActivateListedWindow(int32_t index);
    void ApplyViewToChild();
    void ApplyToolbarCaption(controls::ActiveBar& tb, int32_t mode, const std::string& bandName);
    void RebuildWindowMenu(controls::Band& band);
    void Bar_BandOpen(std::shared_ptr<controls::Band>& band);
    void Bar_CancelAction(bool& ReturnBool);
    void ShowRefreshSetting();
    void ShowAbout();
    void OpenStoredFunction(const std::string& tagText, int32_t tagNumber);
    void ShowFavouritesSetting();
    void ShowDashboard();
    void ShutDown();

    std::shared_ptr<zpl::Dictionary> m_dictBands;
    std::shared_ptr<zpl::Dictionary> m_dictToolIDs;
    com::ScopedConnection clickConnection_, bandOpenConnection_, cancelConnection_, panelConnection_;
};
