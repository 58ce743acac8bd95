// The general-ledger data component.
#include "suite/glview/GLData.h"

#include "runtime/Conversion.h"
#include "suite/bizapi/BizList.h"
#include "suite/common/Session.h"

namespace suite::glview {

namespace {

// Each member reads one value through Profile; a missing or empty value gives the fallback, so
// glGetCurrentYear and glGetCurrentPeriod return 0 when the ledger has no such entry.
class SystemProfile final : public com::Dispatch {
public:
    SystemProfile() {
        Property("CompanyName", [this](com::Args&) { return vb::Variant(Profile("General", "CompanyName", "")); });
        Method("GetSystemProfile", [this](com::Args& a) {
            // The third argument is optional; without it a missing value comes back as an empty
            // string.
            return vb::Variant(Profile(vb::CStr(a[0]), vb::CStr(a[1]), a.given(2) ? vb::CStr(a[2]) : ""));
        });
        Method("glGetCurrentYear",
               [this](com::Args&) { return vb::Variant(vb::CLng(Profile("GL", "CurrentYear", "0"))); });
        Method("glGetCurrentPeriod",
               [this](com::Args&) { return vb::Variant(vb::CLng(Profile("GL", "CurrentPeriod", "0"))); });
    }
    std::string ClassName() const override { return "SystemProfile"; }

private:
    std::string Profile(std::string_view category, std::string_view key, const std::string& fallback) {
        // The object keeps its account database while it lives and the login stays: its callers ask for
        // several values in a row, and each opening would read the set's schema again.
        const std::string props = bizapi::SessionPropsString();
        // The connection is reopened when none is held yet or when the session properties string
        // differs from the one it was opened with, so a change of login makes the next call read
        // the new account set.
        if (!db_ || props != props_) {
            db_ = common::OpenAccountDatabase(props);
            props_ = props;
        }
        auto value = common::ProfileValue(*db_, category, key);
        // A stored empty value counts as missing, so the fallback also covers a key that exists
        // with nothing in it.
        return value && !value->empty() ? *value : fallback;
    }

    ado::ConnectionPtr db_;
    std::string props_;
};

class GLData final : public com::Dispatch {
public:
    // One profile object is made per GLData and handed out on every read of SystemProfile, so its
    // callers share its cached connection.
    GLData() : profile_(com::New<SystemProfile>()) {
        Property("SystemProfile",
                 [this](com::Args&) { return vb::Variant(std::shared_ptr<com::Dispatch>(profile_)); });
        // Refresh ignores its arguments and does nothing but return True.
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
