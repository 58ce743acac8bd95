// The service object: running business components, opening and finding their windows, entering the
// console from a client, the published instance and the current subsystem.
#include "com/Interface.h"
#include "shell/HVMainService.h"
#include "shell/ShellFixture.h"
#include "startup/MdlMain.h"
#include "support/ErrorOf.h"
#include "win32/Window.h"

namespace shelltest {
namespace {

class ServiceTest : public ShellTest {
protected:
    ServiceTest() {
        registration_ =
            std::make_unique<com::ScopedRegistration>("Test.Biz", [this] { return com::Object(biz_); });
        control_->Returns("Show", true).Returns("NotifyMessage", vb::Variant());
    }
    std::shared_ptr<zpl::Dictionary> Dct(vb::Variant funcId, std::string name = "物料") {
        auto dct = zpl::Dictionary::New();
        dct->Put("FFuncName", name);
        dct->Put("FUNCID", funcId);
        return dct;
    }
    std::shared_ptr<TestBiz> biz_ = com::New<TestBiz>();
    std::unique_ptr<com::ScopedRegistration> registration_;
    qavtest::FakeComponent control_{"Test.Control"};
};

TEST_F(ServiceTest, SuperFunctionIdMakesTheSubsystemSuperWithoutAskingTheComponent) {
    StartMain();
    auto service = CallFunc::GetMainService();
    for (vb::Variant id : {vb::Variant(6011101), vb::Variant("6011101")}) {
        CallFunc::ChangeSubID("gl");
        service->DoCallFunc("Test.Biz", Dct(id));
        EXPECT_EQ(SubID(), "super");
    }
    EXPECT_EQ(biz_->subSysCalls, 0);
    EXPECT_EQ(biz_->runs, 2);
    EXPECT_EQ(Prop("SubID")->asString(), "super");
}

TEST_F(ServiceTest, SubsystemIsInitialisedOnceUntilTheCacheIsCleared) {
    StartMain();
    auto service = CallFunc::GetMainService();
    service->DoCallFunc("Test.Biz", Dct(6070001));
    service->DoCallFunc("Test.Biz", Dct(6070002));
    EXPECT_EQ(biz_->inits, 1);
    EXPECT_EQ(biz_->runs, 2);
    EXPECT_EQ(SubID(), "gl");
    // The component ran with the very dictionary and the service itself.
    biz_->onRun = [&](const com::Object& s) { EXPECT_EQ(s.ptr(), std::shared_ptr<com::Dispatch>(service)); };
    service->Refresh(false);
    service->DoCallFunc("Test.Biz", Dct(6070001));
    EXPECT_EQ(biz_->inits, 2);
}

TEST_F(ServiceTest, FailuresAreReportedAndLeaveTheSubsystemUnmarked) {
    StartMain();
    auto service = CallFunc::GetMainService();
    CallFunc::ChangeSubID("ic");

    // An object that is no business component: reported, SubID unchanged.
    qavtest::FakeComponent plain("Test.Plain");
    Script().Answer(forms::vbOK, "组件类型错误,请确认是否支持IBizConsole接口.");
    service->DoCallFunc("Test.Plain", Dct(6070001));
    EXPECT_EQ(SubID(), "ic");

    // An empty function id is a type mismatch before SubID changes.
    Script().Answer(forms::vbOK);
    service->DoCallFunc("Test.Biz", Dct(""));
    EXPECT_EQ(Reports().back().error.Number(), vb::ErrNum::TypeMismatch);
    EXPECT_EQ(SubID(), "ic");

    // A failing run is reported, and the next call initialises the subsystem again.
    biz_->failRun = true;
    Script().Answer(forms::vbOK, "运行失败");
    service->DoCallFunc("Test.Biz", Dct(6070001));
    biz_->failRun = false;
    service->DoCallFunc("Test.Biz", Dct(6070001));
    EXPECT_EQ(biz_->inits, 2);

    // A component that cannot be made names its ProgID.
    Script().Answer(forms::vbOK);
    service->DoCallFunc("Test.Missing", Dct(6070001));
    EXPECT_NE(Reports().back().error.Description().find(" - Test.Missing"), std::string::npos);
    EXPECT_EQ(Reports().size(), 4u);
}

TEST_F(ServiceTest, ShowFormOpensWindowsAndFindsThemByFormId) {
    MDIMain& main = StartMain();
    auto service = CallFunc::GetMainService();
    com::Object first = service->ShowForm("ic", "Test.Control");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, control_.object());
    // An empty form id is the ProgID; ids compare with case.
    EXPECT_TRUE(service->ExistsSubControl("Test.Control", false));
    EXPECT_FALSE(service->ExistsSubControl("test.control", false));

    service->ShowForm("ic", "Test.Control", "ledger");
    EXPECT_EQ(main.Children().size(), 3u);
    // A global request for an open id activates it, restoring a minimised window first.
    auto* firstWindow = dynamic_cast<frmSub*>(main.Children()[1]);
    ASSERT_TRUE(firstWindow);
    firstWindow->SetWindowState(forms::vbMinimized);
    EXPECT_EQ(service->ShowForm("ic", "Test.Control", "", true), control_.object());
    EXPECT_EQ(main.Children().size(), 3u);
    EXPECT_EQ(firstWindow->WindowState(), forms::vbNormal);
    // Without bGlobal a second window of the same id opens.
    service->ShowForm("ic", "Test.Control", "ledger", false);
    EXPECT_EQ(main.Children().size(), 4u);
}

TEST_F(ServiceTest, ShowFormOfAControlThatFailsLeavesNoWindow) {
    MDIMain& main = StartMain();
    Script().Answer(forms::vbOK);
    EXPECT_FALSE(CallFunc::GetMainService()->ShowForm("ic", "Test.Nowhere"));
    EXPECT_EQ(main.Children().size(), 1u);
    EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(ServiceTest, FailuresOfComponentsOwnKindAreReportedLikeAnyOther) {
    MDIMain& main = StartMain();
    auto service = CallFunc::GetMainService();
    // A control that fails while it shows itself: reported, and its window does not stay behind.
    control_->Runs("Show", [](com::Args&) -> vb::Variant { throw std::runtime_error("控件出错"); });
    Script().Answer(forms::vbOK, "控件出错");
    EXPECT_FALSE(service->ShowForm("ic", "Test.Control"));
    EXPECT_EQ(main.Children().size(), 1u);
    // A component whose run fails the same way: reported, the caller sees nothing, the subsystem unmarked.
    biz_->onRun = [](const com::Object&) { throw std::runtime_error("组件出错"); };
    Script().Answer(forms::vbOK, "组件出错");
    service->DoCallFunc("Test.Biz", Dct(6070001));
    biz_->onRun = nullptr;
    service->DoCallFunc("Test.Biz", Dct(6070001));
    EXPECT_EQ(biz_->inits, 2);
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[1].error.Description(), "组件出错");
}

TEST_F(ServiceTest, EnterHVAppOnARunningConsole) {
    MDIMain& main = StartMain();
    auto service = CallFunc::GetMainService();
    auto same = zpl::Dictionary::New();
    same->Put("AcctID", "7");
    same->Put("Username", "李秀兰");
    service->EnterHVApp(same);
    EXPECT_EQ(win32::GetForegroundWindow(), main.hWnd());
    EXPECT_EQ(MMTS::GetLoginUserName(), "Administrator");
    service->EnterHVApp(nullptr);

    auto other = zpl::Dictionary::New();
    other->Put("AcctID", 8);
    vb::Error e = qavtest::ErrorOf([&] { service->EnterHVApp(other); });
    EXPECT_EQ(e.Number(), kErrOtherAccountSet);
    EXPECT_EQ(e.Source(), "HVMain.HVMainService");
    EXPECT_EQ(e.Description(), "无法进入账套不同的系统中!");
}

TEST_F(ServiceTest, TimerServiceStartsOnceAndLateBoundMembersAnswer) {
    MDIMain& main = StartMain();
    com::Object service = com::CreateObject("QAVMIRDRptMain.HVMainService");
    com::Object timer(service.get("TimerService"));
    EXPECT_EQ(com::Object(service.get("TimerService")), timer);
    EXPECT_EQ(timer_->CallsTo("StartTimer").size(), 1u);
    EXPECT_EQ(timer_->CallsTo("StartTimer")[0].args[0], vb::Variant(1));
    EXPECT_EQ(shell::Shell().g_lTimerID, 31);
    EXPECT_EQ(com::Object(service.get("ActiveBar")).ptr(), std::shared_ptr<com::Dispatch>(main.Bar));
    EXPECT_EQ(com::Object(service.get("StatusBar")).ptr(), std::shared_ptr<com::Dispatch>(main.sb));
    com::Object cache(service.get("Cache"));
    cache.call("Add", "Mine", "k", 5, "");
    EXPECT_EQ(cache.call("GetItem", "Mine", "k"), vb::Variant(5));
    // Late-bound ShowForm with its optional arguments left out.
    EXPECT_EQ(com::Object(service.call("ShowForm", "ic", "Test.Control")), control_.object());
}

TEST_F(ServiceTest, ChangeSubIDRewritesOnlyTheItem) {
    CallFunc::ChangeSubID("gl");
    const std::string expected =
        "ConnectString={Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=/tmp/acct.db;Initial "
        "Catalog=AIS_DEMO};UserName=Administrator;UserID=16394;AcctType=1;SetupType=0;SubID=gl;UUID=9f2c;";
    EXPECT_EQ(MMTS::GetPropsString(), expected);
    EXPECT_EQ(Prop("SubID")->asString(), "gl");
    EXPECT_EQ(CallFunc::GetSubID(), "gl");
}

}  // namespace
}  // namespace shelltest
