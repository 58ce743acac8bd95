// The SQLite provider's process-wide state: shared handles and cached translations, in one resettable place.
#pragma once

#include "ado/Sqlite.h"
#include "ado/TSql.h"

namespace ado::detail {

struct ProviderState {
    Handles handles;
    TranslationCache translations;

    static ProviderState& Instance();
    // Forgets cached translations and handles no connection uses any more; open connections keep theirs.
    void Reset();
};

}  // namespace ado::detail
