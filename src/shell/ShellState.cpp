// The shell's process state, the dashboard seam and the wiring into start-up.
#include "shell/ShellState.h"

#include <algorithm>

#include "forms/Form.h"
#include "forms/Runtime.h"
#include "shell/CacheWrapper.h"
#include "shell/HVMainService.h"
#include "shell/MDIMain.h"
#include "shell/clsMain.h"
#include "startup/ProcessState.h"
#include "suite/common/Common.h"
#include "suite/zpl/ZPLGlobal.h"
#include "win32/Window.h"

namespace shell {

namespace {

std::unique_ptr<ShellState>& Holder() {
    static std::unique_ptr<ShellState> state = std::make_unique<ShellState>();
    return state;
}

// Start-up asks for the main window once; the window then lives as long as the process.
class MainWindowShower final : public startup::MainWindowSeam {
public:
    void Show() override {
        auto& state = Shell();
        if (!state.mainWindow) state.mainWindow = forms::New<MDIMain>();
        state.mainWindow->Show();
    }
};

}  // namespace

ShellState& Shell() {
    return *Holder();
}

void ResetShell() {
    // The old state goes after the new one is in place, so windows that unload while going see a state.
    auto old = std::exchange(Holder(), std::make_unique<ShellState>());
    old.reset();
}

void KeepForm(std::shared_ptr<forms::Form> form) {
    ReleaseUnloadedForms();
    Shell().openForms.push_back(std::move(form));
}

void ReleaseUnloadedForms() {
    auto& forms = Shell().openForms;
    std::erase_if(forms, [](const auto& f) { return !f->IsLoaded(); });
}

void SetDashboardFactory(DashboardFactory factory) {
    Shell().dashboardFactory = std::move(factory);
}

std::shared_ptr<DashboardSeam> CurrentDashboard() {
    return Shell().dashboard;
}

DashboardSeam* AsDashboard(forms::Form* form) {
    return dynamic_cast<DashboardSeam*>(form);
}

void SetRefreshDialogFactory(RefreshDialogFactory factory) {
    Shell().refreshDialogFactory = std::move(factory);
}

vb::Error AsError(const std::exception& e) {
    if (const auto* error = dynamic_cast<const vb::Error*>(&e)) return *error;
    return vb::Error(vb::ErrNum::ObjectError, {}, e.what());
}

void Install() {
    // What the main window uses when it goes at the end of the process is made before the shell's state, so
    // that it is still there then (statics go in the reverse order of their making).
    win32::Windows();
    forms::TheRuntime();
    auto& process = startup::Process();
    common::Process();
    zpl::ZPLGlobal::Instance();
    Shell();
    process.mainWindow = std::make_shared<MainWindowShower>();
    process.cacheFactory = [](int32_t level) -> std::shared_ptr<ClientCacheService::CacheFacade> {
        auto wrapper = com::New<CacheWrapper>();
        wrapper->SetCallLevel(level);
        return wrapper;
    };
}

void Register(com::Registry& registry) {
    registry.Register<HVMainService>(kHVMainServiceProgID);
    registry.Register<clsMain>(kClsMainProgID);
}

}  // namespace shell
