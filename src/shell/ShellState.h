// The shell's process-wide values in one object that tests reset, and how the program wires the shell in.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "com/Object.h"
#include "com/Registry.h"
#include "runtime/Error.h"
#include "shell/DashboardSeam.h"
#include "suite/zpl/List.h"

class MDIMain;
class HVMainService;
namespace forms {
class Form;
}

namespace shell {

struct ShellState {
    // The main window, made by start-up's request to show it; it lives as long as the process.
    std::shared_ptr<MDIMain> mainWindow;
    // The published service object.
    std::shared_ptr<HVMainService> g_MainService;
    // The timer service handed out and the id of its timer.
    com::Object g_TimerService;
    int32_t g_lTimerID = 0;
    // The local index of the cache wrappers.
    std::shared_ptr<zpl::List> gLocalCacheIndex;
    // The dashboard maker, and the dashboard shown last.
    DashboardFactory dashboardFactory;
    std::shared_ptr<DashboardSeam> dashboard;
    RefreshDialogFactory refreshDialogFactory;
    // Child windows are held here while loaded (the forms collection only lists them).
    std::vector<std::shared_ptr<forms::Form>> openForms;
};

ShellState& Shell();
// A fresh state (tests); open windows are dropped without their unload.
void ResetShell();

// Keeps a loaded window alive; windows that have unloaded since are let go.
void KeepForm(std::shared_ptr<forms::Form> form);
void ReleaseUnloadedForms();

// A failure of any kind as the error object that reports take: a component or a library may fail with an
// exception of its own, and it is handled like every other error.
vb::Error AsError(const std::exception& e);

// Tells start-up how to show the main window and how to make cache wrappers.
void Install();
// Registers the console's public classes, "QAVMIRDRptMain.HVMainService" and "QAVMIRDRptMain.clsMain".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace shell
