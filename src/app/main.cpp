// qav-console: the main console of the suite; starts up, logs into an account set and shows the dashboard.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "analysis/frmRefresh.h"
#include "app/Options.h"
#include "app/Server.h"
#include "app/SessionReport.h"
#include "app/TerminalInteraction.h"
#include "bus/Bus.h"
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
#if QAV_HAVE_VIEW
#include "app/DesktopMain.h"
#include "app/DesktopBus.h"
#include "app/StartTiming.h"
#endif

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

// When main() was entered, as near as a static can tell.
const auto kMainStart = std::chrono::steady_clock::now();

int RunHeadless() {
    forms::TheRuntime().SetInteraction(std::make_unique<app::TerminalInteraction>(std::cerr));
    try {
        MdlMain::Main();
        if (app::Embedding()) return app::ServeEmbedding();
        if (!startup::Process().g_bStarted) return 1;
        // The benchmarks compare the desktop's first paint with the moment the same dashboard stands here.
        if (std::getenv("QAV_BENCH_VIEW"))
            std::cout << "ready-ms "
                      << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                   kMainStart)
                             .count()
                      << "\n";
        ReportAndClose();
    } catch (const forms::EndProgram&) {
        return startup::Process().g_bStarted ? 0 : 1;
    }
    return 0;
}

}  // namespace

// The exit status is 0 when the console started a session or served a client, 1 when it did not (a second
// instance, "-Embedding" when no client came, a refused or failed start-up, missing program files), 2 for an
// unknown option.
int main(int argc, char** argv) {
    const app::Options options = app::ParseOptions(argc, argv);
    if (options.help) {
        std::cout << app::HelpText();
        return 0;
    }
    if (options.version) {
        std::cout << "qav-console " << QAV_VERSION << "\n";
        return 0;
    }
    if (!options.unknown.empty()) {
        std::cerr << "qav-console: unknown option " << options.unknown << " (see --help)\n";
        return 2;
    }
    if (std::string missing = app::MissingProgramFiles(); !missing.empty()) {
        std::cerr << "qav-console: cannot start: " << missing << "\n";
        return 1;
    }
    std::vector<const char*> modelArgs{argv[0]};
    for (const auto& a : options.model) modelArgs.push_back(a.c_str());
    forms::SetCommandLine(static_cast<int>(modelArgs.size()), modelArgs.data());
    Wire();
    if (auto status = app::StartServer()) return *status;
    if (options.headless) return RunHeadless();
#if QAV_HAVE_VIEW
    if (app::DisplayPresent()) {
        const int status = app::RunDesktop(argc, argv, [] {
            app::InstallStartTiming();
            // Unattended desktop runs (automated tests): every box is answered with its default button and
            // written to the terminal, as headless.
            if (const char* v = std::getenv("QAV_ANSWER_BOXES"); v && *v)
                forms::TheRuntime().SetInteraction(std::make_unique<app::TerminalInteraction>(std::cerr));
            MdlMain::Main();
            // Started by a client: nothing shows until it enters; the desktop serves it from its loop.
            if (app::Embedding()) return app::ServeEmbeddingOnDesktop();
            app::WatchBusOnDesktop();
            return startup::Process().g_bStarted;
        });
        const bool served = app::ClientCame();
        // Gone from the bus at once: a client's next creation starts a new console.
        bus::Connection::Close();
        return app::Embedding() && status == 0 && !served ? 1 : status;
    }
    std::cerr << "qav-console: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running headless\n";
#else
    if (app::DisplayPresent())
        std::cerr << "qav-console: built without the desktop view (Qt 6 Widgets); running headless\n";
#endif
    return RunHeadless();
}
