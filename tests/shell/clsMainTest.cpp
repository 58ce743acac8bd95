// The web sign-in class: which page opens for which index, and the sign-in address.
#include "shell/ShellFixture.h"
#include "shell/clsMain.h"
#include "startup/modFunction.h"
#include "suite/zpl/ZPLGlobal.h"

namespace shelltest {
namespace {

class ClsMainTest : public ShellTest {
protected:
    ClsMainTest() {
        // The launcher keeps only the last argument, the address opened, and reports success.
        win32::System().launcher = [this](const std::vector<std::string>& argv) {
            opened_.push_back(argv.back());
            return true;
        };
        // Product site, sign-in site and installation id come from the web key; the installation
        // id holds a space to test encoding.
        auto registry = zpl::ZPLGlobal::Instance()->Registry();
        registry->SetValue(modFunction::kWebKey, modFunction::kProductSiteValue,
                           "https://www.example.test/x");
        registry->SetValue(modFunction::kWebKey, kSignInSiteValue, "https://bbs.example.test");
        registry->SetValue(modFunction::kWebKey, kInstallationIdValue, "INST 01");
    }
    std::vector<std::string> opened_;
};

TEST_F(ClsMainTest, IndexChoosesThePage) {
    com::Object web = com::CreateObject("QAVMIRDRptMain.clsMain");
    qavtest::FakeComponent profile("QAVNQSBase.SystemProfile");
    profile->Returns("GetProfile", "A&B=C #1?+%");
    // Indices other than 0 and 1 open nothing, and every call returns false, even when a page
    // opened.
    for (int index : {2, -1}) EXPECT_EQ(web.call("LoginQavInternet", index), vb::Variant(false));
    EXPECT_TRUE(opened_.empty());

    EXPECT_EQ(web.call("LoginQavInternet", 0), vb::Variant(false));
    EXPECT_EQ(web.call("LoginQavInternet", 1), vb::Variant(false));
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[0], "https://www.example.test/");
    EXPECT_EQ(
        opened_[1],
        "https://bbs.example.test/qavpro/login.do?userName=INST%2001&realName=A%26B%3DC%20%231%3F%2B%25");
    EXPECT_EQ(profile->CallsTo("GetProfile")[0].args,
              (std::vector<vb::Variant>{startuptest::kPropsString, "General", "CompanyName"}));
}

TEST_F(ClsMainTest, SignInWithoutProfileComponentHasAnEmptyCompany) {
    clsMain web;
    // With no profile component registered, the company name is empty and the sign-in address ends
    // with "realName=".
    web.LoginQavInternet(1);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], "https://bbs.example.test/qavpro/login.do?userName=INST%2001&realName=");
}

}  // namespace
}  // namespace shelltest
