// qav-console: the main console of the suite; starts up, logs into an account set and shows the dashboard.
#include <cstdlib>
#include <iostream>
#include <memory>

#include "analysis/frmRefresh.h"
#include "app/Server.h"
#include "app/SessionReport.h"
#include "app/TerminalInteraction.h"
#include "dashboard/dlgDataFlow.h"
#include "forms/App.h"
#include "forms/Composition.h"
#include "forms/Runtime.h"
#include "shell/DashboardSeam.h"
#include "shell/MDIMain.h"
#include "shell/ShellState.h"
#include "startup/MdlMain.h"
#include "startup/ProcessState.h"
#include "suite/all/RegisterAll.h"

namespace {

// The console's own pieces and the suite's components, as an installation has them in place.
void Wire() {
    suite::RegisterAll();
    shell::Register();
    shell::Install();
    dashboard::Register();
    shell::SetRefreshDialogFactory([] { return forms::New<analysis::frmRefresh>(); });
}

// Without a desktop view nobody works in the console: report what it shows, optionally save a picture of
// the main window (QAV_SCREENSHOT names the PNG file), then close it as its user would.
void ReportAndClose() {
    forms::DoEvents();
    app::WriteSessionReport(std::cout);
    MDIMain* main = MDIMain::Current();
    if (!main) return;
    if (const char* file = std::getenv("QAV_SCREENSHOT"); file && *file) {
        forms::SaveImage(*main, file);
        std::cout << "screenshot: " << file << "\n";
    }
    forms::PostClose(*main);
    forms::DoEvents();
}

}  // namespace

// The exit status is 0 when the console started a session, 1 when it did not (a second instance, "-Embedding"
// without a client, a refused or failed start-up).
int main(int argc, char** argv) {
    forms::SetCommandLine(argc, argv);
    Wire();
    forms::TheRuntime().SetInteraction(std::make_unique<app::TerminalInteraction>(std::cerr));
    try {
        if (auto status = app::StartServer()) return *status;
        MdlMain::Main();
        if (app::Embedding()) return app::ServeEmbedding();
        if (!startup::Process().g_bStarted) return 1;
        ReportAndClose();
    } catch (const forms::EndProgram&) {
        return startup::Process().g_bStarted ? 0 : 1;
    }
    return 0;
}
