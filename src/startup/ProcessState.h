// The console's process-wide values in one object, so that each test starts from a fresh process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ado/Connection.h"
#include "com/Object.h"
#include "startup/CacheFacade.h"
#include "startup/MainWindowSeam.h"
#include "startup/QAVPublic.h"
#include "suite/zpl/Dictionary.h"

class HVLoginHelper;

namespace startup {

struct ProcessState {
    // Start-up has shown the main window; never cleared.
    bool g_bStarted = false;

    // The login: the pass-through parameters have been used, the account set of the current login, and the
    // task-lock object published with every login.
    bool g_bUlmLogin = false;
    int32_t g_lAcctID = 0;
    std::shared_ptr<HVLoginHelper> g_LoginHelper;

    // The account database and the local file.
    ado::ConnectionPtr g_cnMain;
    ado::ConnectionPtr g_cnLocal;

    // Nesting depth of the wait cursors alive.
    int32_t waitCursorCount = 0;

    // Translation: the language (0 until known) and the two resource loaders, made on first need.
    int32_t languageId = 0;
    com::Object resLoader;
    com::Object frmResLoader;

    // Tracing: the log component, looked for once per process.
    com::Object logObject;
    bool logObjectTried = false;

    // The environment: the edition record once loaded, the process dictionary while published, the screen
    // scale last computed.
    QAVPublic::EditionInfo edition;
    bool editionLoaded = false;
    std::shared_ptr<zpl::Dictionary> processDictionary;
    double dpiScale = 1.0;

    // The dashboard: False from its load until its content is built (the main window refuses to close
    // meanwhile), and True while it is the active child window.
    bool g_bDashboardReady = false;
    bool g_bDashboardActive = false;

    // What the shell provides: the main window, and the maker of cache wrappers of a call level.
    std::shared_ptr<MainWindowSeam> mainWindow;
    std::function<std::shared_ptr<ClientCacheService::CacheFacade>(int32_t level)> cacheFactory;
};

ProcessState& Process();
// A fresh state (tests); what the old one held is released.
void ResetProcess();

}  // namespace startup
