// The console's service object: business components run through it, open their windows through it, and
// reach the shared cache, the timer service, the toolbar and the status bar of the main window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "com/Object.h"
#include "com/Registry.h"
#include "startup/CacheFacade.h"

class frmSub;

inline constexpr const char* kHVMainServiceProgID = "QAVMIRDRptMain.HVMainService";
inline constexpr const char* kHVMainServiceClsid = "{A40463EC-1A44-4CEF-A9FF-F0DB4BAECA2C}";
// The subsystem of the function id kSuperFuncID.
inline constexpr const char* kSuperSubID = "super";
inline constexpr int32_t kSuperFuncID = 6011101;
// Error number and source of a client that wants another account set than the running console's.
inline constexpr int32_t kErrOtherAccountSet = static_cast<int32_t>(0x80040263);
inline constexpr const char* kHVMainServiceSource = "HVMain.HVMainService";
// Cache categories of the console.
inline constexpr const char* kSubSysListCategory = "Sys_SubSysList";
inline constexpr const char* kPeriodStringListCategory = "Sys_PeriodStringList";

// It holds nothing of its own: every member works on the process, so an instance a client creates behaves
// like the published one. Late-bound members: ShowForm, DoCallFunc, ExistsSubControl, Refresh, Cache,
// TimerService, ActiveBar, StatusBar, EnterHVApp (optional arguments may be left out).
class HVMainService final : public com::Dispatch {
public:
    HVMainService();
    std::string ClassName() const override { return "HVMainService"; }

    // Opens a child window hosting the control sCtrlProgID, or with bGlobal activates the open window of
    // that form id; the hosted control's own object, or Nothing. Never raises.
    com::Object ShowForm(const std::string& SystemName, const std::string& sCtrlProgID,
                         std::string sFormID = {}, bool bGlobal = false, const std::string& sTitle = {},
                         bool bRefresh = true, const com::Object& oEvnt = nullptr);
    // Runs a business component with its parameter dictionary; reports its own errors and never raises.
    void DoCallFunc(const std::string& sProgID, const com::Object& dct);
    // The hosted control's object of the open child window with that form id (case matters), or Nothing.
    com::Object ExistsSubControl(const std::string& FormName, bool bActivateForm = true);
    // Re-logs the console in (or, with bReLogin False, only rebuilds it); errors reach the caller.
    void Refresh(bool bReLogin = true);
    // A new cache wrapper of call level 0.
    std::shared_ptr<ClientCacheService::CacheFacade> Cache();
    // The process's timer service, started on first request.
    com::Object TimerService();
    // The main window's toolbar and status bar.
    com::Object ActiveBar();
    com::Object StatusBar();
    // Enters the console with a client's login dictionary (or Nothing).
    void EnterHVApp(const com::Object& dictLoginInfo);

private:
    static void ActivateForm(frmSub& form);
    static frmSub* FindSubForm(std::string_view formName);
    static bool IsSubSysInited(const std::string& subSysID);
    static void MarkSubSysInited(const std::string& subSysID);
};
