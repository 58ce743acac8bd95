// qav-console: the main console of the suite; starts up, logs into an account set and shows the dashboard.
#include <iostream>
#include <memory>

#include "app/SuiteRegistration.h"
#include "app/SummaryMainWindow.h"
#include "app/TerminalInteraction.h"
#include "forms/App.h"
#include "forms/Runtime.h"
#include "startup/MdlMain.h"
#include "startup/ProcessState.h"

// The exit status is 0 when the console started a session, 1 when it did not (a second instance, "-Embedding"
// without a client, a refused or failed start-up).
int main(int argc, char** argv) {
    forms::SetCommandLine(argc, argv);
    app::RegisterSuite();
    forms::TheRuntime().SetInteraction(std::make_unique<app::TerminalInteraction>(std::cerr));
    startup::Process().mainWindow = std::make_shared<app::SummaryMainWindow>(std::cout);
    try {
        MdlMain::Main();
    } catch (const forms::EndProgram&) {
        return 1;
    }
    return startup::Process().g_bStarted ? 0 : 1;
}
