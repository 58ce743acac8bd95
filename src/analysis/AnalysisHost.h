// What the analysis panel and the information board need of the dashboard window that holds them.
#pragma once

#include <memory>
#include <string_view>

#include "ado/Recordset.h"

namespace analysis {

// The dashboard implements this; the panel never sees the dashboard's own class, so the dashboard can sit
// above this library. Tests give the panel a small fake.
class AnalysisHost {
public:
    virtual ~AnalysisHost() = default;

    // Puts the analysis panel back in its normal place after it covered the whole dashboard.
    virtual void RestoreAnalysisPanel() = 0;

    // The query button shares the dashboard's one capture flag with the other picture buttons: releases the
    // mouse capture when a picture button holds it, and clears the flag.
    virtual void ReleasePictureButtonCapture() = 0;

    // A recordset for an SQL text of the program's own, through the suite's report data component. Errors
    // go to the caller.
    virtual ado::RecordsetPtr GetRsBySQL(std::string_view sql) = 0;

    // Keeps the window that holds the panel in being while a handler of the panel lets window events run
    // (one of them may unload the window and let it go); null when the host needs no keeping.
    virtual std::shared_ptr<void> KeepAlive() { return nullptr; }
};

}  // namespace analysis
