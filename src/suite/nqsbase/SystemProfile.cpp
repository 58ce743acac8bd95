// The system profile component.
#include "suite/nqsbase/SystemProfile.h"

#include "runtime/Conversion.h"
#include "suite/common/Session.h"

namespace suite::nqsbase {

SystemProfile::SystemProfile() {
    Method("GetProfile",
           [this](com::Args& a) { return GetProfile(vb::CStr(a[0]), vb::CStr(a[1]), vb::CStr(a[2])); });
}

vb::Variant SystemProfile::GetProfile(std::string_view propsString, std::string_view category,
                                      std::string_view key) const {
    // The lookup runs on the connection db_ hands it; db_ is mutable because this const method may
    // open or replace that connection.
    auto value =
        db_.Ask(propsString, [&](ado::Connection& db) { return common::ProfileValue(db, category, key); });
    if (!value) return {};
    if (!vb::IsNumeric(vb::Variant(*value))) return vb::Variant(*value);
    double number = vb::CDbl(vb::Variant(*value));
    // A whole number comes back as a Long and any other as a Double: "12" and "12.0" give 12,
    // "1.5" gives 1.5, and text that is not numeric is returned as text.
    if (number == static_cast<double>(static_cast<int32_t>(number)))
        return vb::Variant(static_cast<int32_t>(number));
    return vb::Variant(number);
}

void Register(com::Registry& registry) {
    registry.Register<SystemProfile>("QAVNQSBase.SystemProfile");
}

}  // namespace suite::nqsbase
