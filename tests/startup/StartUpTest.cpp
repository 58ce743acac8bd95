// The entry and the start-up sequence: single instance, "-Embedding", registry test, preload, logins, window.
#include <memory>

#include "startup/CacheFacade.h"
#include "startup/MdlMain.h"
#include "startup/StartupFixture.h"
#include "startup/modFunction.h"
#include "support/ErrorOf.h"

namespace startuptest {
namespace {

class StartUpTest : public StartupTest {
protected:
    // Every test starts with a login that succeeds, a loader that can be released, the fake main
    // window installed in the process state and an empty command line.
    StartUpTest() {
        ScriptSuccessfulLogin(*login_);
        loader_->Returns("Unload", vb::Variant());
        startup::Process().mainWindow = mainWindow_;
        forms::SetCommandLine("");
    }

    // Fakes for the preloaded component, the resource loader, the dialog login and the silent
    // login; Created() counts how many objects each one made.
    qavtest::FakeComponent hvf_{"QAVVBF.HVF"};
    qavtest::FakeComponent loader_{"M7ResLoader.Loader"};
    qavtest::FakeComponent login_{"QAVMIRDLogin.clsLogin"};
    qavtest::FakeComponent silent_{"QAVLogin.NoUILogin"};
    std::shared_ptr<FakeMainWindow> mainWindow_ = std::make_shared<FakeMainWindow>();
};

TEST_F(StartUpTest, NormalStartLogsInOpensTheLocalFileAndShowsTheMainWindowLast) {
    MakeLocalFile();
    auto& state = startup::Process();
    // Runs at the moment the main window is shown: by then the title, the OLE busy text and
    // timeouts, the login, the open local connection, the desktop property "4242" and the loader
    // language must all be in place, but g_bStarted is still false.
    mainWindow_->onShow = [&] {
        EXPECT_FALSE(state.g_bStarted);
        EXPECT_EQ(forms::App().Title(), "QAV米德报表主控台");
        EXPECT_EQ(forms::App().OleServerBusyMsgText, "程序组件正在调用服务器，请稍候......");
        EXPECT_EQ(forms::App().OleRequestPendingTimeout, 50000);
        EXPECT_EQ(forms::App().OleServerBusyTimeout, 50000);
        EXPECT_EQ(Prop("UserName"), vb::Variant("Administrator"));
        ASSERT_TRUE(state.g_cnLocal);
        EXPECT_EQ(state.g_cnLocal->State(), ado::adStateOpen);
        EXPECT_TRUE(win32::Windows().GetPropObject(win32::GetDesktopWindow(), "4242"));
        EXPECT_EQ(loader_->ValueOf("LanguageID"), vb::Variant("chs"));
    };
    MdlMain::Main();

    EXPECT_EQ(mainWindow_->shown, 1);
    EXPECT_TRUE(state.g_bStarted);
    // Account 7 comes from the scripted login, which is given no account here.
    EXPECT_EQ(state.g_lAcctID, 7);
    EXPECT_EQ(hvf_.Created(), 1);
    // A normal start writes the Setup value and the RegVoke setting.
    EXPECT_EQ(win32::ProcessRegistry().GetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvex\\GRN\\HVESC", "Setup"),
              "0");
    EXPECT_EQ(win32::GetSetting("GRN", "QAVLogin", "RegVoke"), "1");
    EXPECT_EQ(common::SessionHook::Instance()->LoginStarts(), 1);
    EXPECT_TRUE(Script().Boxes().empty());
}

TEST_F(StartUpTest, EmbeddingSwitchInAnyCaseAndPlaceStartsNothing) {
    // The switch is found in any letter case and at any position in the line; Main then creates
    // nothing, shows nothing and leaves the default title.
    for (const char* command : {"-Embedding", "-embedding", "/Automation -EMBEDDING", "x -EmBeDdInG y"}) {
        SCOPED_TRACE(command);
        forms::SetCommandLine(command);
        MdlMain::Main();
        EXPECT_EQ(hvf_.Created(), 0);
        EXPECT_EQ(login_.Created(), 0);
        EXPECT_EQ(mainWindow_->shown, 0);
        EXPECT_EQ(forms::App().Title(), "QAVMIRDRptMain");
    }
    EXPECT_TRUE(Script().Boxes().empty());
}

TEST_F(StartUpTest, SecondInstanceBringsTheFirstOnesWindowToTheFrontMaximised) {
    // A live Application object makes Main see a previous instance.
    forms::Application first;
    ASSERT_FALSE(first.PrevInstance());
    win32::WindowDesc desc;
    desc.title = modFunction::kMainWindowTitle;
    desc.visible = true;
    win32::HWND other = win32::Windows().Create(desc);

    MdlMain::Main();

    // The other instance's window, found by the fixed title, is brought to the front maximised,
    // and nothing is preloaded or shown.
    EXPECT_EQ(win32::GetForegroundWindow(), other);
    EXPECT_TRUE(win32::IsZoomed(other));
    EXPECT_EQ(hvf_.Created(), 0);
    EXPECT_EQ(mainWindow_->shown, 0);
}

TEST_F(StartUpTest, SecondInstanceWithoutTheFixedTitleEndsSilently) {
    forms::Application first;
    ASSERT_FALSE(first.PrevInstance());
    win32::WindowDesc desc;
    desc.title = "某行业米德报表 - [主界面]";  // an installation whose title is an industry name
    win32::Windows().Create(desc);

    // When the other window's title differs, Main only ends the program, with no box.
    EXPECT_THROW(MdlMain::Main(), forms::EndProgram);
    EXPECT_EQ(hvf_.Created(), 0);
    EXPECT_TRUE(Script().Boxes().empty());
}

TEST_F(StartUpTest, RegistryThatRefusesTheWriteStopsANormalStartWithACriticalBox) {
    // A read-only registry fails the write test, so a normal start stops with one critical box
    // before any login, desktop property or window.
    win32::ProcessRegistry().SetReadOnly(true);
    Script().Answer(forms::vbOK);
    MdlMain::Main();

    ASSERT_EQ(Script().Boxes().size(), 1u);
    const auto& box = Script().Boxes()[0];
    EXPECT_EQ(box.prompt, "注册表权限不够，请参考安装目录的帮助文件进行权限配置。");
    EXPECT_EQ(box.icon, forms::vbCritical);
    EXPECT_EQ(box.title, "翎川提示");
    EXPECT_EQ(login_.Created(), 0);
    EXPECT_FALSE(win32::Windows().GetPropObject(win32::GetDesktopWindow(), "4242"));
    EXPECT_EQ(mainWindow_->shown, 0);
    EXPECT_FALSE(startup::Process().g_bStarted);
}

TEST_F(StartUpTest, ClientDictionaryLogsInSilentlyEvenWhenTheRegistryRefusesTheWrite) {
    MakeLocalFile();
    // With a client dictionary the silent login runs even though the registry is read-only: no
    // box, no dialog, one silent component, and the window is shown.
    win32::ProcessRegistry().SetReadOnly(true);
    silent_->Returns("Login", 0)
        .Returns("AcctName", "演示账套")
        .Returns("PropsString", kPropsString)
        .Returns("AcctClosed", 0);
    auto dict = zpl::Dictionary::New();
    dict->Put("AcctID", 7);
    dict->Put("Username", "Administrator");

    MdlMain::StartUp(com::Object(dict));

    EXPECT_TRUE(Script().Boxes().empty());
    EXPECT_EQ(login_.Created(), 0);
    EXPECT_EQ(silent_.Created(), 1);
    EXPECT_EQ(mainWindow_->shown, 1);
    EXPECT_TRUE(startup::Process().g_bStarted);
    EXPECT_EQ(startup::Process().g_lAcctID, 7);
}

TEST_F(StartUpTest, PreloadFailureEndsStartUpWithTheProgIdInABoxTitledByCodePage) {
    struct Case {
        uint32_t codePage;
        const char* title;
    };
    // The box title follows the ANSI code page: 936 gives the Chinese title, 1252 the English one.
    for (const Case& c : {Case{936, "翎川提示"}, Case{1252, "Halvex Prompt"}}) {
        SCOPED_TRACE(c.codePage);
        win32::System().ansiCodePage = c.codePage;
        // Rescripted on every pass; boxes pile up across passes, so only the last one is checked.
        hvf_.FailsToCreate(vb::Error(vb::ErrNum::CantCreateObject));
        Script().Answer(forms::vbOK);
        MdlMain::Main();

        const auto& box = Script().Boxes().back();
        // The prompt is the error description followed by " - " and the prog id that failed.
        EXPECT_EQ(box.prompt, vb::Error(vb::ErrNum::CantCreateObject).Description() + " - QAVVBF.HVF");
        EXPECT_EQ(box.icon, forms::vbExclamation);
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(login_.Created(), 0);
        EXPECT_FALSE(startup::Process().g_bStarted);
    }
}

TEST_F(StartUpTest, FailedLoginOrMissingLocalFileEndsTheProgramWithoutAMessage) {
    // No local file beside the program.
    EXPECT_THROW(MdlMain::Main(), forms::EndProgram);
    EXPECT_EQ(login_.Created(), 1);

    MakeLocalFile();
    // With the file present, a login returning 0 also ends the program, and neither case shows a
    // box.
    login_->Returns("Login", 0);
    EXPECT_THROW(MdlMain::Main(), forms::EndProgram);

    EXPECT_TRUE(Script().Boxes().empty());
    EXPECT_EQ(mainWindow_->shown, 0);
}

TEST_F(StartUpTest, ErrorOfTheMainWindowsLoadIsShownAndStartUpDoesNotCountAsDone) {
    MakeLocalFile();
    // An error thrown while the main window loads is shown in an exclamation box, and g_bStarted
    // stays false.
    mainWindow_->onShow = [] {
        throw vb::Error(vb::ErrNum::ObjectError + 9, "HvMainNew.MDIMain", "窗口加载失败");
    };
    Script().Answer(forms::vbOK, "窗口加载失败");
    MdlMain::Main();

    EXPECT_EQ(Script().Boxes().back().icon, forms::vbExclamation);
    EXPECT_FALSE(startup::Process().g_bStarted);
}

TEST_F(StartUpTest, ActivateWindowRestoresAMinimisedWindowAndFrontsItsLastPopup) {
    win32::WindowDesc main;
    main.title = "主窗口";
    main.visible = true;
    win32::HWND h = win32::Windows().Create(main);
    win32::WindowDesc dialog;
    dialog.owner = h;
    dialog.visible = true;
    win32::HWND popup = win32::Windows().Create(dialog);
    win32::SetForegroundWindow(popup);
    win32::ShowWindow(h, win32::SW_MINIMIZE);

    // The minimised window is restored, and the foreground goes to its last active popup.
    MdlMain::ActivateWindow(h);

    EXPECT_FALSE(win32::IsIconic(h));
    EXPECT_EQ(win32::GetForegroundWindow(), popup);

    // Once the main window itself was last in front, it is the one activated.
    win32::SetForegroundWindow(h);
    MdlMain::ActivateWindow(h);
    EXPECT_EQ(win32::GetForegroundWindow(), h);
}

// Keeps only the level it was made with; every cache operation does nothing.
struct FakeCache final : ClientCacheService::CacheFacade {
    int32_t level;
    explicit FakeCache(int32_t l) : level(l) {}
    void Add(const std::string&, const std::string&, const vb::Variant&, const std::string&) override {}
    void Remove(const std::string&, const std::string&) override {}
    vb::Variant GetItem(const std::string&, const std::string&, const vb::Variant&,
                        const vb::Variant&) override {
        return {};
    }
    void RemoveCategory(const std::string&) override {}
    void RemoveAll() override {}
};

TEST_F(StartUpTest, GetCacheFacadeHandsOutANewWrapperOfTheGivenLevel) {
    // Without a cache factory, GetCacheFacade raises CantCreateObject.
    EXPECT_EQ(qavtest::ErrorOf([] { MdlMain::GetCacheFacade(0); }).Number(), vb::ErrNum::CantCreateObject);

    startup::Process().cacheFactory = [](int32_t level) { return std::make_shared<FakeCache>(level); };
    // With the factory, each call makes a new object with the level it was given.
    auto first = MdlMain::GetCacheFacade(1);
    auto second = MdlMain::GetCacheFacade(0);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::dynamic_pointer_cast<FakeCache>(first)->level, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<FakeCache>(second)->level, 0);
}

}  // namespace
}  // namespace startuptest
