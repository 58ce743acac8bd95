// The providers' process-wide state: shared SQLite handles and server sessions, and cached translations, in
// one resettable place.
#pragma once

#include "ado/Postgres.h"
#include "ado/Sqlite.h"
#include "ado/TSql.h"

namespace ado::detail {

struct ProviderState {
    Handles handles;
    Servers servers;
    TranslationCache translations;

    static ProviderState& Instance();
    // Forgets cached translations and handles no connection uses any more; open connections keep theirs.
    void Reset();
};

}  // namespace ado::detail
