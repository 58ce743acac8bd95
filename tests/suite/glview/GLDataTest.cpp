// The general-ledger data component on the demo account set.
#include <gtest/gtest.h>

#include "runtime/Conversion.h"
#include "suite/common/DemoAccountSet.h"
#include "suite/glview/GLData.h"
#include "suite/propsmgr/ShareProps.h"
#include "win32/System.h"

namespace {

// The props string is stored under the faked process id 6161, the id the system facts report for
// this process, before the component is created.
TEST(GLData, ProfileOfTheLoggedInAccountSet) {
    qavtest::DemoAccountSet demo;
    win32::System().processId = 6161;
    suite::propsmgr::Register();
    suite::glview::Register();
    suite::propsmgr::PropertyTable::Process().Set(6161, "PropsString", demo.PropsString());

    com::Object gl = com::CreateObject("QAVNQCGLView.GLData");
    vb::Variant all = true;
    EXPECT_EQ(gl.call("Refresh", com::ByRef(all)), vb::Variant(true));
    com::Object profile(gl.get("SystemProfile"));
    EXPECT_FALSE(vb::CStr(profile.get("CompanyName")).empty());
    // A key that is present comes back as its stored text, here "6"; a missing key returns the
    // default passed in, "0000".
    EXPECT_EQ(profile.call("GetSystemProfile", "IC", "CurrentPeriod", "0"), vb::Variant("6"));
    EXPECT_EQ(profile.call("GetSystemProfile", "IC", "NoSuchKey", "0000"), vb::Variant("0000"));
    EXPECT_EQ(profile.call("glGetCurrentYear"), vb::Variant(2025));
    EXPECT_EQ(profile.call("glGetCurrentPeriod"), vb::Variant(6));

    // Login and faked system facts are cleared so later tests start with neither.
    suite::propsmgr::PropertyTable::Process().Reset();
    win32::ResetSystemFacts();
}

}  // namespace
