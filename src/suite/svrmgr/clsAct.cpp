// The account component.
#include "suite/svrmgr/clsAct.h"

#include "runtime/Conversion.h"
#include "suite/catalog/Catalogue.h"

namespace suite::svrmgr {

clsAct::clsAct() {
    // The one argument goes through vb::CLng, so a number or its text reaches the catalogue as an
    // int32_t id.
    Method("GetAccountName", [this](com::Args& a) { return vb::Variant(GetAccountName(vb::CLng(a[0]))); });
}

std::string clsAct::GetAccountName(int32_t accountSetId) const {
    std::optional<catalog::AccountSet> set;
    try {
        set = catalog::Catalogue::Open().Find(accountSetId);
    } catch (const std::exception& e) {
        // Any exception from opening or searching the catalogue surfaces as a path/file access
        // error that carries the exception's message.
        throw vb::Error(vb::ErrNum::PathFileAccess, "QAVSvrmgr.clsAct", e.what());
    }
    // An id the catalogue does not hold raises kUnknownAccountSet, which is kept apart from the
    // access error above.
    if (!set)
        throw vb::Error(kUnknownAccountSet, "QAVSvrmgr.clsAct",
                        "账套 " + std::to_string(accountSetId) + " 不存在");
    return set->name;
}

void Register(com::Registry& registry) {
    registry.Register<clsAct>("QAVSvrmgr.clsAct");
}

}  // namespace suite::svrmgr
