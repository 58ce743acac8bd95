// The general-ledger data component.
#include "suite/glview/GLData.h"

#include "runtime/Conversion.h"
#include "suite/bizapi/BizList.h"
#include "suite/common/Session.h"

namespace suite::glview {

namespace {

std::string Profile(std::string_view category, std::string_view key, const std::string& fallback) {
    auto db = common::OpenAccountDatabase(bizapi::SessionPropsString());
    auto value = common::ProfileValue(*db, category, key);
    return value && !value->empty() ? *value : fallback;
}

class SystemProfile final : public com::Dispatch {
public:
    SystemProfile() {
        Property("CompanyName",
                 [](com::Args&) { return vb::Variant(Profile("General", "CompanyName", "")); });
        Method("GetSystemProfile", [](com::Args& a) {
            return vb::Variant(Profile(vb::CStr(a[0]), vb::CStr(a[1]), a.given(2) ? vb::CStr(a[2]) : ""));
        });
        Method("glGetCurrentYear",
               [](com::Args&) { return vb::Variant(vb::CLng(Profile("GL", "CurrentYear", "0"))); });
        Method("glGetCurrentPeriod",
               [](com::Args&) { return vb::Variant(vb::CLng(Profile("GL", "CurrentPeriod", "0"))); });
    }
    std::string ClassName() const override { return "SystemProfile"; }
};

class GLData final : public com::Dispatch {
public:
    GLData() : profile_(com::New<SystemProfile>()) {
        Property("SystemProfile",
                 [this](com::Args&) { return vb::Variant(std::shared_ptr<com::Dispatch>(profile_)); });
        Method("Refresh", [](com::Args&) { return vb::Variant(true); });
    }
    std::string ClassName() const override { return "GLData"; }

private:
    std::shared_ptr<SystemProfile> profile_;
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<GLData>("QAVNQCGLView.GLData");
}

}  // namespace suite::glview
