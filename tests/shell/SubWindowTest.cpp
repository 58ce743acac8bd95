// The sub-application window: loading its control, the form proxy's protocol, activation, keys, closing.
#include "shell/HVMainService.h"
#include "shell/ShellFixture.h"

namespace shelltest {
namespace {

// A caller that takes part in opening the window.
class TestCaller : public _DoCallFunc {
public:
    // Records the proxy and returns acceptAdded; returning false makes ShowForm fail without
    // adding a window.
    bool OnControlAdded(const com::Object&, const com::Object& proxy) override {
        ++added;
        this->proxy = proxy;
        return acceptAdded;
    }
    // The call is counted before the optional throw, so shown still counts an attempt that threw.
    bool OnControlShown() override {
        ++shown;
        if (failShown) throw vb::Error(5);
        return acceptShown;
    }
    bool acceptAdded = true, acceptShown = true, failShown = false;
    int added = 0, shown = 0;
    com::Object proxy;
};
// Taking _ShowByCaller as well makes the shell leave the showing to the caller, so the control's
// own Show is never called.
class ShowingCaller final : public TestCaller, public _ShowByCaller {};

class SubWindowTest : public ShellTest {
protected:
    SubWindowTest() {
        // Every argument is copied to showArgs_, the first (the form proxy) goes to onShow, and
        // showResult_ tells the shell whether the control showed itself.
        control_->Runs("Show", [this](com::Args& a) {
            showArgs_.clear();
            for (size_t i = 0; i < a.size(); ++i) showArgs_.push_back(a[i]);
            if (onShow) onShow(com::Object(a[0]));
            return vb::Variant(showResult_);
        });
        control_->Runs("NotifyMessage", [this](com::Args& a) {
            notices_.push_back(vb::CStr(a[0]));
            // Writing 1 into the by-reference second argument of a QueryUnload notice is how the
            // control cancels its window's close.
            if (notices_.back() == "QueryUnload" && refuseClose_) a.ref(1) = vb::Variant(int16_t(1));
            return vb::Variant();
        });
    }
    // Asks for subsystem "ic" and control Test.Control; the result is null when the open fails and
    // leaves a form that is not a frmSub active.
    frmSub* Open(const std::string& title = {}, std::string formId = {}, bool refresh = true,
                 com::Object caller = nullptr) {
        CallFunc::GetMainService()->ShowForm("ic", "Test.Control", formId, false, title, refresh, caller);
        return dynamic_cast<frmSub*>(MDIMain::Current()->ActiveForm());
    }
    std::vector<qavtest::Call> LogEntries() const { return log_->CallsTo("WriteLog"); }

    qavtest::FakeComponent control_{"Test.Control"};
    std::vector<vb::Variant> showArgs_;
    std::vector<std::string> notices_;
    bool showResult_ = true, refuseClose_ = false;
    std::function<void(const com::Object&)> onShow;
};

TEST_F(SubWindowTest, EmptyCaptionIsTheProgIdAndTheStatusNamesIt) {
    MDIMain& main = StartMain();
    std::string statusWhileShowing;
    onShow = [&](const com::Object&) { statusWhileShowing = Panel(1); };
    frmSub* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Caption(), "Test.Control");
    EXPECT_EQ(statusWhileShowing, "正在装载 Test.Control...");
    EXPECT_EQ(w->SubAppObjectName, "Test.Control");
    EXPECT_EQ(w->Tag(), "Test.Control");
    EXPECT_EQ(main.ActiveForm(), w);
    // First activation: FirstShow, then Activate.
    EXPECT_EQ(notices_, (std::vector<std::string>{"FirstShow", "Activate"}));
}

TEST_F(SubWindowTest, ShowArgumentsFollowTheFormIdAndRefreshFlag) {
    StartMain();
    struct Case {
        std::string formId;
        bool refresh;
        size_t count;
        vb::Variant second;
    };
    // The login context as it stands (the windows' activations make their subsystem current).
    CallFunc::ChangeSubID("ic");
    const vb::Variant props(MMTS::GetPropsString());
    // Report forms ("reportmir") always get the props string as the second argument; other forms
    // get false without refresh and only the proxy with refresh.
    for (const Case& c :
         {Case{"reportmir", true, 2, props}, Case{"reportmir", false, 2, props},
          Case{"other", false, 2, vb::Variant(false)}, Case{"other", true, 1, vb::Variant()}}) {
        Open("", c.formId, c.refresh);
        ASSERT_EQ(showArgs_.size(), c.count) << c.formId << c.refresh;
        EXPECT_TRUE(vb::IsObject(showArgs_[0]));
        if (c.count == 2) {
            EXPECT_EQ(showArgs_[1], c.second) << c.formId;
        }
    }
}

TEST_F(SubWindowTest, CallerTakesPartAndMayShowTheControlItself) {
    MDIMain& main = StartMain();
    auto byCaller = com::New<ShowingCaller>();
    ASSERT_TRUE(Open("", "", true, byCaller));
    EXPECT_TRUE(showArgs_.empty());
    EXPECT_EQ(byCaller->added, 1);
    EXPECT_EQ(byCaller->shown, 1);

    // Refusal 0 rejects when the control is added, 1 rejects after it is shown, and 2 throws from
    // OnControlShown; each makes ShowForm return false and adds no child window.
    for (int refusal = 0; refusal < 3; ++refusal) {
        auto caller = com::New<TestCaller>();
        caller->acceptAdded = refusal != 0;
        caller->acceptShown = refusal != 1;
        caller->failShown = refusal == 2;
        const size_t before = main.Children().size();
        EXPECT_FALSE(CallFunc::GetMainService()->ShowForm("ic", "Test.Control", "", false, "", true, caller));
        EXPECT_EQ(main.Children().size(), before) << refusal;
    }
    // A control that does not show itself closes its window without a report.
    showResult_ = false;
    EXPECT_FALSE(CallFunc::GetMainService()->ShowForm("ic", "Test.Control"));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SubWindowTest, AWindowClosedWhileItsControlShowsIsNotShownAgain) {
    MDIMain& main = StartMain();
    // A re-login arrives among the events that the control lets run while it shows itself.
    onShow = [](const com::Object&) { CallFunc::GetMainService()->Refresh(false); };
    EXPECT_FALSE(CallFunc::GetMainService()->ShowForm("ic", "Test.Control"));
    for (forms::Form* f : main.Children()) EXPECT_FALSE(dynamic_cast<frmSub*>(f));
    EXPECT_EQ(main.ActiveForm(), &Dashboard());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SubWindowTest, PriceSchemeCaptionIsRenamedOnlyWhileLoading) {
    StartMain();
    frmSub* w = Open("价格方案");
    EXPECT_EQ(w->Caption(), "销售价格资料");
    onShow = [](const com::Object& proxy) { proxy.put("Caption", "价格方案"); };
    w = Open("物料");
    EXPECT_EQ(w->Caption(), "销售价格资料");
    w->ThisForm->SetCaption("价格方案");
    EXPECT_EQ(w->Caption(), "价格方案");
}

TEST_F(SubWindowTest, OperationLogBeforeAndAfterShowingListedTitles) {
    StartMain();
    Open("币别");
    auto entries = LogEntries();
    // Two log entries for a listed title: props string, an operation code, a step (1 before the
    // show, 3 after), the title and the station.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].args[0], vb::Variant(startuptest::kPropsString));
    EXPECT_EQ(entries[0].args[1], vb::Variant("H810009"));
    EXPECT_EQ(entries[0].args[2], vb::Variant(1));
    EXPECT_EQ(entries[0].args[3], vb::Variant("币别"));
    EXPECT_EQ(entries[0].args[4], vb::Variant("LEDGER-PC"));
    EXPECT_EQ(entries[1].args[2], vb::Variant(3));

    log_->ClearCalls();
    // When Show returns false only the entry before showing is written; "物料" is not among the
    // listed titles and writes none.
    showResult_ = false;
    Open("科目");
    ASSERT_EQ(LogEntries().size(), 1u);
    log_->ClearCalls();
    showResult_ = true;
    Open("物料");
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(SubWindowTest, ProxyMirrorsIntoTheWindowAndTheMainWindow) {
    MDIMain& main = StartMain();
    frmSub* w = Open("物料");
    w->ThisForm->SetCaption("物料 - 新增");
    EXPECT_EQ(w->Caption(), "物料 - 新增");
    w->ThisForm->SetStatusString("共 12 条");
    EXPECT_EQ(Panel(1), "共 12 条");

    auto tb = com::New<controls::ActiveBar>();
    auto menu = tb->Bands().Add("bndMenu");
    menu->Type = controls::BandMenuBar;
    menu->Tools().Add(3001, "mnuEdit")->Caption = "编辑(&E)";
    tb->Bands().Add("bndTool")->Tools().Add(3002, "tbNew");
    // The sub-window's menu band is renamed "Menu" and hidden, and its tools appear in the main
    // bar's Menu band; other bands such as bndTool are not copied.
    w->ThisForm->SetToolBar(tb);
    EXPECT_EQ(menu->Name, "Menu");
    EXPECT_FALSE(menu->Visible);
    EXPECT_TRUE(main.Bar->Bands().Item("Menu")->Tools().Find("mnuEdit"));
    EXPECT_FALSE(main.Bar->Bands().Find("bndTool"));

    Script().Answer(forms::vbOK, "Unknown PropName : Colour");
    // A change to an unknown property is reported in a box with the critical icon.
    w->ThisForm->PropertyChanged.raise("Colour");
    EXPECT_EQ(Script().Boxes().back().icon, forms::vbCritical);
}

TEST_F(SubWindowTest, ActivationOfAMinimisedWindowSendsFirstShowButNoActivate) {
    MDIMain& main = StartMain();
    // The caller minimises the window before it is first shown.
    class Minimiser final : public TestCaller {
    public:
        // Minimises the hosting form while the control is being added, so the window is still
        // minimised when it is first shown.
        bool OnControlAdded(const com::Object& control, const com::Object& proxy) override {
            auto* ext = dynamic_cast<forms::ControlExtender*>(control.ptr().get());
            ext->ParentForm()->SetWindowState(forms::vbMinimized);
            return TestCaller::OnControlAdded(control, proxy);
        }
    };
    CallFunc::ChangeSubID("gl");
    CallFunc::GetMainService()->ShowForm("ic", "Test.Control", "", false, "物料", true,
                                         com::New<Minimiser>());
    auto* w = dynamic_cast<frmSub*>(main.ActiveForm());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->WindowState(), forms::vbMinimized);
    // Opening makes the window's subsystem current even though "gl" was set before it.
    EXPECT_EQ(SubID(), "ic");
    EXPECT_EQ(notices_, (std::vector<std::string>{"FirstShow"}));

    // Later activations of a window already shown send no second FirstShow.
    forms::TheRuntime().Activate(Dashboard());
    w->SetWindowState(forms::vbNormal);
    notices_.clear();
    forms::TheRuntime().Activate(*w);
    EXPECT_EQ(notices_, (std::vector<std::string>{"Activate"}));
}

TEST_F(SubWindowTest, KeysGoToHelpTheVoucherEditorsAndTheToolbar) {
    StartMain();
    frmSub* w = Open("物料");
    // 112 is F1 in Windows key codes; with shift 2 both are cleared, so the key goes no further
    // once handled.
    int key = 112, shift = 2;
    w->OnKeyDown(key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(shift, 0);
    // The keypad plus becomes F12 only in the voucher editors.
    key = 107, shift = 0;
    w->OnKeyDown(key, shift);
    EXPECT_EQ(key, 107);
    // The keypad plus (107) becomes 123 (F12) only when SubAppObjectName is a voucher editor such
    // as vchcheck.voucheredit.
    w->SubAppObjectName = "vchcheck.voucheredit";
    w->OnKeyDown(key, shift);
    EXPECT_EQ(key, 123);
    // F10 is taken by the main toolbar.
    key = 121, shift = 0;
    w->OnKeyDown(key, shift);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(MDIMain::Current()->Bar->MenuActive());
}

TEST_F(SubWindowTest, CloseToolAndRefusedCloses) {
    MDIMain& main = StartMain();
    frmSub* w = Open("物料");
    refuseClose_ = true;
    auto close = std::make_shared<controls::Tool>();
    close->Name = "CLOSE";
    // The CLOSE tool asks the control through a QueryUnload notice, and refuseClose_ makes it
    // cancel, so the window stays loaded.
    w->ThisForm->FireToolBarClick(close);
    EXPECT_TRUE(w->IsLoaded());
    EXPECT_EQ(notices_.back(), "QueryUnload");

    // The refusing window stops the main window's closing too.
    Script().Answer(forms::vbYes);
    EXPECT_FALSE(main.Unload());
    EXPECT_TRUE(main.IsLoaded());
    EXPECT_TRUE(Dashboard().IsLoaded());

    refuseClose_ = false;
    // Once the close is accepted the window unloads, clears SubAppObjectName, drops its proxy and
    // sets the status panel back to "就绪".
    w->ThisForm->FireToolBarClick(close);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(w->SubAppObjectName, "");
    EXPECT_FALSE(w->ThisForm);
    EXPECT_EQ(Panel(1), "就绪");
}

}  // namespace
}  // namespace shelltest
