// The system component.
#include "suite/msystem/System.h"

#include <optional>
#include <string>
#include <utility>

#include "runtime/Conversion.h"
#include "suite/common/Session.h"

namespace suite::msystem {
namespace {

// The account database of the last login context asked about, kept for the next question: the console
// asks before every receivables and payables analysis, on a new object each time, and an open costs more
// than the lookup. It serves only the login context it was opened for, and only while it is open.
struct KeptDatabase {
    ado::ConnectionPtr db;
    std::string props;

    bool Serves(std::string_view propsString) const {
        return db && db->State() == ado::adStateOpen && props == propsString;
    }
};

KeptDatabase& Kept() {
    thread_local KeptDatabase kept;
    return kept;
}

bool InitializedIn(ado::Connection& db) {
    auto value = common::ProfileValue(db, "ARAP", "Initialized");
    return value && vb::Val(*value) == 1;
}

}  // namespace

System::System() {
    Method("ArApInitialized", [this](com::Args& a) { return vb::Variant(ArApInitialized(vb::CStr(a[0]))); });
}

bool System::ArApInitialized(std::string_view propsString) const {
    KeptDatabase& kept = Kept();
    if (kept.Serves(propsString)) {
        try {
            return InitializedIn(*kept.db);
        } catch (...) {
            // The kept connection may have lost its server since the last question: the question is asked
            // again on a fresh connection, as it always was before connections were kept, and what fails
            // there is what the caller sees.
        }
    }
    kept = {};
    auto db = common::OpenAccountDatabase(propsString);
    const bool initialized = InitializedIn(*db);
    kept = {std::move(db), std::string(propsString)};
    return initialized;
}

void Register(com::Registry& registry) {
    registry.Register<System>("QAVMSystem.System");
}

}  // namespace suite::msystem
