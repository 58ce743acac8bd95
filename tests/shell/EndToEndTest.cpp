// The road of one request on the suite's stand-ins over the demo account set: the status bar from the
// ledger data, a master-data function run through the service object into its own window, its menus in the
// main window, its toolbar clicks, and its closing.
#include "shell/HVMainService.h"
#include "shell/ShellFixture.h"
#include "suite/basedata/ItemManager.h"
#include "suite/clientcache/CacheService.h"
#include "suite/common/DemoAccountSet.h"
#include "suite/glview/GLData.h"
#include "suite/oplog/LogServer.h"
#include "suite/timersrv/TimerSrv.h"

namespace shelltest {
namespace {

class EndToEndTest : public startuptest::StartupTest {
protected:
    static void SetUpTestSuite() { demo_ = new qavtest::DemoAccountSet(); }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }
    EndToEndTest() {
        shell::ResetShell();
        shell::Install();
        shell::Register();
        for (auto reg : {suite::basedata::Register, suite::glview::Register, suite::clientcache::Register,
                         suite::oplog::Register, suite::timersrv::Register})
            reg(com::Registry::Process());
        shell::SetDashboardFactory([this] {
            dashboards_.push_back(forms::New<FakeDashboard>());
            return dashboards_.back();
        });
        MMTS::PublishPropsFromString(demo_->PropsString(), demo_->Id(), 0, "演示账套", 0);
        startup::Process().editionLoaded = true;
    }
    ~EndToEndTest() override {
        shell::ResetShell();
        suite::clientcache::Store::Process().Clear();
    }
    static qavtest::DemoAccountSet* demo_;
    std::vector<std::shared_ptr<FakeDashboard>> dashboards_;
};
qavtest::DemoAccountSet* EndToEndTest::demo_ = nullptr;

TEST_F(EndToEndTest, AFunctionOpensInItsWindowAndSharesTheMainMenu) {
    startup::Process().mainWindow->Show();
    MDIMain& main = *MDIMain::Current();
    EXPECT_EQ(main.sb->Panels().Item("period")->Text(), "2025年第6期");
    EXPECT_FALSE(main.sb->Panels().Item("Dbname")->Text().empty());

    auto dct = zpl::Dictionary::New();
    dct->Put("FFuncName", "供应商");
    dct->Put("FUNCID", "6010102");
    dct->Put("FClassParam", "ItemClass=Supplier");
    CallFunc::GetMainService()->DoCallFunc("QAVBaseData.ItemManager", dct);
    EXPECT_TRUE(common::MessageService::Instance()->Reports().empty());

    auto* window = dynamic_cast<frmSub*>(main.ActiveForm());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Caption(), "供应商");
    EXPECT_EQ(window->SystemName, "bd");
    EXPECT_EQ(CallFunc::GetSubID(), "bd");
    const std::string status = main.sb->Panels().Item(1)->Text();
    EXPECT_EQ(status.rfind("共 ", 0), 0u) << status;
    EXPECT_TRUE(main.Bar->Bands().Item("Menu")->Tools().Find("mnuList"));
    EXPECT_TRUE(main.Bar->Bands().Find("mnuList"));

    // The same function again brings its window to the front instead of opening another.
    CallFunc::GetMainService()->DoCallFunc("QAVBaseData.ItemManager", dct);
    EXPECT_EQ(main.Children().size(), 2u);

    // The list's own "Close" tool, relayed from the main menu, closes the window and its menus go.
    main.Bar->ClickTool(main.Bar->Bands().Item("mnuList")->Tools().Item("Close"));
    EXPECT_FALSE(window->IsLoaded());
    EXPECT_EQ(main.ActiveForm(), dashboards_.back().get());
    EXPECT_FALSE(main.Bar->Bands().Find("mnuList"));
    EXPECT_EQ(main.sb->Panels().Item(1)->Text(), "就绪");
}

}  // namespace
}  // namespace shelltest
