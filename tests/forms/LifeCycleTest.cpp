// Forms' life cycle: the MDI window's close chain and title, window states, modal forms and scripted boxes,
// timers on the clock and DoEvents re-entrancy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Interaction.h"
#include "runtime/Clock.h"
#include "runtime/Error.h"

namespace forms::test {
namespace {

using Log = std::vector<std::string>;

// MDI main window with a 300-twip status picture box docked at the bottom. Every handler writes to
// the caller's log, which must outlive the form, and refuse is handed to QueryUnload as the cancel
// value.
class Main final : public MDIForm {
public:
    explicit Main(Log& log) {
        SetName("MDIMain");
        SetCaption("翎川QAV蓝版米德报表");
        Picsb.SetName("Picsb");
        Picsb.SetContainer(*this);
        Picsb.SetAlign(vbAlignBottom);
        Picsb.SetHeight(300);
        // Modes seen in these tests: 0 for a posted close and 1 for Unload from code.
        OnQueryUnload = [this, &log](int& cancel, int mode) {
            log.push_back("MDIMain_QueryUnload " + std::to_string(mode));
            cancel = refuse;
        };
        OnUnload = [&log](int&) { log.push_back("MDIMain_Unload"); };
        OnActivate = [&log] { log.push_back("MDIMain_Activate"); };
    }
    PictureBox Picsb;
    bool refuse = false;
};

class Child final : public Form {
public:
    // name is captured by copy in each handler, so every log line carries the form's name. A child
    // receives mode 4 in QueryUnload when its MDI main window closes.
    Child(std::string name, std::string caption, Log& log) {
        SetName(name);
        SetCaption(std::move(caption));
        SetMDIChild(true);
        OnLoad = [name, &log] { log.push_back(name + "_Load"); };
        OnResize = [this, name, &log] {
            // Logs the inner width in twips. A normal child is 4800 wide, less 8 border pixels
            // (120 twips), which is 4680.
            log.push_back(name + "_Resize " + std::to_string(static_cast<int>(ScaleWidth())));
        };
        OnActivate = [name, &log] { log.push_back(name + "_Activate"); };
        OnDeactivate = [name, &log] { log.push_back(name + "_Deactivate"); };
        OnQueryUnload = [this, name, &log](int& cancel, int mode) {
            log.push_back(name + "_QueryUnload " + std::to_string(mode));
            cancel = refuse;
        };
        OnUnload = [name, &log](int&) { log.push_back(name + "_Unload"); };
    }
    bool refuse = false;
};

TEST_F(FormsTest, ShowingAMaximisedChildLoadsActivatesAndTitlesTheMainWindow) {
    Log log;
    Main main(log);
    main.Move(0, 0, 12000, 9000);
    Child dash("dlgDataFlow", "主界面", log);
    dash.SetWindowState(vbMaximized);
    // Showing the child loads it, brings up the main window, and sizes it twice. The first size is
    // normal, 4680. The maximised size after activation is (800 - 2 × 4) × 15 = 11880.
    dash.Show();
    // 12000 twips = 800 pixels, less the 4-pixel borders: the child's inner area is the MDI client area.
    // The hidden main window comes up once its child is about to show.
    EXPECT_EQ(log, (Log{"dlgDataFlow_Load", "MDIMain_Activate", "dlgDataFlow_Resize 4680",
                        "dlgDataFlow_Activate", "dlgDataFlow_Resize 11880"}));
    EXPECT_EQ(main.ActiveForm(), &dash);
    EXPECT_EQ(Screen().ActiveForm(), &dash);
    // A maximised active child adds " - [caption]" to the main window's title.
    EXPECT_EQ(win32::GetWindowText(main.hWnd()), "翎川QAV蓝版米德报表 - [主界面]");
    EXPECT_EQ(win32::FindWindow(std::nullopt, "翎川QAV蓝版米德报表 - [主界面]"), main.hWnd());
    EXPECT_EQ(Forms(), (std::vector<Form*>{&main, &dash}));

    // The status bar picture box docks at the bottom; the child area ends above it.
    EXPECT_EQ(main.Picsb.Top(), main.ScaleHeight() - 300);
    EXPECT_EQ(dash.ScaleHeight(), main.ScaleHeight() - 300);

    // A normal child: the title is the caption alone.
    Child sub("frmSub", "凭证", log);
    log.clear();
    sub.Show();
    // The new child is sized before dash is deactivated and before it is activated itself.
    EXPECT_EQ(log, (Log{"frmSub_Load", "frmSub_Resize 4680", "dlgDataFlow_Deactivate", "frmSub_Activate"}));
    // The title follows the active child. sub is not maximised, so the title is the main caption
    // alone.
    EXPECT_EQ(win32::GetWindowText(main.hWnd()), "翎川QAV蓝版米德报表");
    sub.SetWindowState(vbMaximized);
    EXPECT_EQ(win32::GetWindowText(main.hWnd()), "翎川QAV蓝版米德报表 - [凭证]");
    sub.SetCaption("科目");
    // The title updates when either the child's or the main window's caption changes.
    EXPECT_EQ(win32::GetWindowText(main.hWnd()), "翎川QAV蓝版米德报表 - [科目]");
    main.SetCaption("QAV");
    EXPECT_EQ(win32::GetWindowText(main.hWnd()), "QAV - [科目]");
}

TEST_F(FormsTest, ShowWindowCommandsReachTheFormsWindowState) {
    Log log;
    Main main(log);
    Child sub("frmSub", "凭证", log);
    sub.Show();
    log.clear();
    win32::ShowWindow(sub.hWnd(), win32::SW_MINIMIZE);
    EXPECT_EQ(sub.WindowState(), vbMinimized);
    EXPECT_TRUE(win32::IsIconic(sub.hWnd()));
    win32::ShowWindow(sub.hWnd(), win32::SW_RESTORE);
    EXPECT_EQ(sub.WindowState(), vbNormal);
    // Restoring brings back the normal width.
    EXPECT_EQ(sub.Width(), 4800);
    win32::ShowWindow(main.hWnd(), win32::SW_MAXIMIZE);
    EXPECT_EQ(main.WindowState(), vbMaximized);
    // A maximised or minimised form cannot be sized: error 384.
    try {
        // The main window was maximised through ShowWindow, so setting its height raises 384.
        main.SetHeight(100);
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 384);
    }
}

TEST_F(FormsTest, OneRefusalStopsTheWholeCloseWithNothingChanged) {
    Log log;
    Main main(log);
    Child dash("dlgDataFlow", "主界面", log), sub("frmSub", "凭证", log);
    dash.Show();
    sub.Show();
    sub.refuse = true;
    log.clear();
    // A WM_CLOSE asks the main window with mode 0, then each child with mode 4, in load order. One
    // refusal leaves every form loaded and visible.
    win32::PostMessage(main.hWnd(), win32::WM_CLOSE);
    DoEvents();
    EXPECT_EQ(log, (Log{"MDIMain_QueryUnload 0", "dlgDataFlow_QueryUnload 4", "frmSub_QueryUnload 4"}));
    EXPECT_TRUE(main.IsLoaded());
    EXPECT_TRUE(dash.IsLoaded() && sub.IsLoaded() && sub.Visible());
    EXPECT_EQ(Forms().size(), 3u);

    main.refuse = true;
    log.clear();
    // Unload returns false when refused. The main window asks first, with mode 1, and its refusal
    // stops the asking.
    EXPECT_FALSE(main.Unload());
    EXPECT_EQ(log, (Log{"MDIMain_QueryUnload 1"})) << "the main window asks first; its refusal asks no child";

    main.refuse = sub.refuse = false;
    log.clear();
    PostClose(main);
    DoEvents();
    // Once nobody refuses, the children unload before the main window, and every form and the main
    // window's handle are gone.
    EXPECT_EQ(log, (Log{"MDIMain_QueryUnload 0", "dlgDataFlow_QueryUnload 4", "frmSub_QueryUnload 4",
                        "dlgDataFlow_Unload", "frmSub_Unload", "MDIMain_Unload"}));
    EXPECT_TRUE(Forms().empty());
    EXPECT_FALSE(win32::IsWindow(main.hWnd()));
}

TEST_F(FormsTest, UnloadingTheActiveChildActivatesTheNext) {
    Log log;
    Main main(log);
    Child dash("dlgDataFlow", "主界面", log), sub("frmSub", "凭证", log);
    dash.Show();
    sub.Show();
    log.clear();
    // Unloading the active child activates the next one, dash.
    EXPECT_TRUE(sub.Unload());
    EXPECT_EQ(log, (Log{"frmSub_QueryUnload 1", "frmSub_Unload", "dlgDataFlow_Activate"}));
    EXPECT_EQ(main.ActiveForm(), &dash);
}

TEST_F(FormsTest, ArrangeTilesAndCascadesTheOpenChildren) {
    Log log;
    Main main(log);
    // Extra width of 120 is 8 border pixels. Extra height of 450 and 300 is taken by the frame and
    // the status box, leaving a client area of 800 × 600 pixels.
    main.Move(0, 0, 12000 + 120, 9000 + 450 + 300);  // an MDI client area of 800 x 600 pixels
    Child a("a", "A", log), b("b", "B", log);
    a.Show();
    b.Show();
    win32::RECT area = win32::Windows().ClientRect(main.ClientWindow());
    ASSERT_EQ(area, (win32::RECT{0, 0, 800, 600}));
    main.Arrange(vbTileHorizontal);
    // Horizontal tiling splits the 600-pixel height into two 300-pixel rows with the active child
    // b on top. Vertical tiling gives a the right half from 400. Cascading steps each window 26
    // pixels.
    EXPECT_EQ(win32::Windows().Rect(b.hWnd()), (win32::RECT{0, 0, 800, 300})) << "the active one on top";
    EXPECT_EQ(win32::Windows().Rect(a.hWnd()), (win32::RECT{0, 300, 800, 600}));
    main.Arrange(vbTileVertical);
    EXPECT_EQ(win32::Windows().Rect(a.hWnd()), (win32::RECT{400, 0, 800, 600}));
    main.Arrange(vbCascade);
    EXPECT_EQ(win32::Windows().Rect(b.hWnd()).left - win32::Windows().Rect(a.hWnd()).left, 26);
    // 4 is not one of the arrange constants used here, and it throws.
    EXPECT_THROW(main.Arrange(4), vb::Error);
}

class Dialog final : public Form {
public:
    Dialog() {
        SetName("frmRefresh");
        SetCaption("自动刷新设置");
        cmdOK.SetContainer(*this);
        // Unloads only when the box answers vbOK.
        cmdOK.OnClick = [this] {
            if (MsgBox("时间必须为数值!", vbCritical, "翎川提示") == vbOK) Unload();
        };
    }
    CommandButton cmdOK;
};

TEST_F(FormsTest, ModalFormsAndBoxesRunFromTheScriptAndAreRecorded) {
    Log log;
    Main main(log);
    main.Show();
    auto dlg = New<Dialog>();
    bool terminated = false;
    dlg->OnTerminate = [&] { terminated = true; };
    // Scripted answers stand in for the person; the box raised by cmdOK takes vbOK from here.
    Script().Answer(vbOK, "数值");
    // The name matches case-insensitively: "FRMREFRESH" catches frmRefresh. The handler runs while
    // the form is modal and active, and clicking OK closes it.
    Script().OnModal("FRMREFRESH", [&](Form& f) {
        EXPECT_EQ(Screen().ActiveForm(), &f);
        EXPECT_EQ(win32::GetLastActivePopup(main.hWnd()), f.hWnd());
        static_cast<Dialog&>(f).cmdOK.Click();
    });
    // Show(vbModal) returns only after the form is unloaded, and the main window is active again.
    dlg->Show(vbModal);
    EXPECT_FALSE(dlg->IsLoaded());
    EXPECT_EQ(Screen().ActiveForm(), &main);
    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0],
              (MessageBoxRecord{"时间必须为数值!", vbOKOnly, vbCritical, "翎川提示", vbOK}));
    EXPECT_EQ(Script().ModalForms(), (std::vector<std::string>{"frmRefresh"}));
    // Releasing the last reference runs OnTerminate.
    dlg.reset();
    EXPECT_TRUE(terminated);

    // Nobody scripted these: the test that shows them fails loudly, even where a handler swallows the error.
    EXPECT_THROW(MsgBox("是否确认退出"), ScriptFailure);
    vb::Step([] { MsgBox("是否确认退出"); });
    auto left = New<Dialog>();
    Script().OnModal("frmRefresh", [](Form&) {});
    EXPECT_THROW(left->Show(vbModal), ScriptFailure) << "a modal form its script left open";
    // Three failures are recorded: the direct box, the box inside Step, and the modal form left
    // open.
    EXPECT_EQ(Script().TakeFailures().size(), 3u);
}

TEST_F(FormsTest, TimersTickOnceForEveryIntervalOfTheClock) {
    vb::FixedClock clock(vb::DateSerial(2026, 1, 31));
    Log log;
    Main main(log);
    Child dash("dlgDataFlow", "主界面", log);
    Timer tmrRefresh;
    tmrRefresh.SetContainer(dash);
    tmrRefresh.SetInterval(1000);
    int ticks = 0;
    tmrRefresh.OnTimer = [&] { ++ticks; };
    // The clock is moved in seconds. A timer on a form not yet shown counts nothing.
    clock.Advance(10);
    DoEvents();
    EXPECT_EQ(ticks, 0) << "a timer on a form that is not loaded does not run";

    dash.Show();
    tmrRefresh.SetEnabled(false);
    // Re-enabling starts the count from the present moment.
    tmrRefresh.SetEnabled(true);  // starts counting afresh
    clock.Advance(300);
    DoEvents();
    // With a fixed clock each full interval ticks once: 300 seconds at 1000 ms is 300 ticks. 0.999
    // seconds more gives none, and the next 0.001 gives the 301st.
    EXPECT_EQ(ticks, 300);
    clock.Advance(0.999);
    DoEvents();
    EXPECT_EQ(ticks, 300);
    clock.Advance(0.001);
    DoEvents();
    EXPECT_EQ(ticks, 301);
    tmrRefresh.SetEnabled(false);
    clock.Advance(5);
    DoEvents();
    EXPECT_EQ(ticks, 301);
    // A negative interval throws.
    EXPECT_THROW(tmrRefresh.SetInterval(-1), vb::Error);
}

TEST_F(FormsTest, DoEventsInsideAHandlerRunsWhatArrivedMeanwhile) {
    vb::FixedClock clock(vb::DateSerial(2026, 1, 31));
    Log log;
    Main main(log);
    Child dash("dlgDataFlow", "主界面", log);
    Label lblWork0, lblWork1;
    lblWork0.SetContainer(dash);
    lblWork1.SetContainer(dash);
    lblWork0.Move(0, 0, 900, 180);
    lblWork1.Move(0, 400, 900, 180);
    Timer tmr;
    tmr.SetContainer(dash);
    tmr.SetInterval(1000);
    int depth = 0;
    tmr.OnTimer = [&] { log.push_back("tick at depth " + std::to_string(depth)); };
    // The nested DoEvents runs the second click, the close and the due tick while depth is still
    // 1. Only then does the first click finish.
    lblWork0.OnClick = [&] {
        ++depth;
        log.push_back("analysis 0 begins");
        clock.Advance(1);
        DoEvents();  // as the analysis lets waiting window events run
        log.push_back("analysis 0 ends");
        --depth;
    };
    lblWork1.OnClick = [&] { log.push_back("analysis 1 at depth " + std::to_string(depth)); };
    dash.Show();
    log.clear();
    PostClick(lblWork0);
    PostClick(lblWork1);
    PostClose(dash, vbFormControlMenu);
    // The handler is set after the close is posted but before DoEvents, so the queued close uses
    // it. A close from the control menu is cancelled.
    dash.OnQueryUnload = [&](int& cancel, int mode) {
        log.push_back("close at depth " + std::to_string(depth));
        cancel = mode == vbFormControlMenu;
    };
    EXPECT_EQ(DoEvents(), 2);
    EXPECT_EQ(log, (Log{"analysis 0 begins", "analysis 1 at depth 1", "close at depth 1", "tick at depth 1",
                        "analysis 0 ends"}));
}

TEST_F(FormsTest, WhileAModalFormIsOpenOtherFormsTakeNoInput) {
    Log log;
    Main main(log);
    Child dash("dlgDataFlow", "主界面", log);
    Label link;
    link.SetContainer(dash);
    link.Move(0, 0, 900, 180);
    int clicks = 0;
    link.OnClick = [&] { ++clicks; };
    dash.Show();
    auto dlg = New<Dialog>();
    Script().Answer(vbOK);
    // Inside the modal run a click posted to dash is not delivered. After the dialog closes, the
    // same click counts.
    Script().OnModal("frmRefresh", [&](Form& f) {
        PostClick(link);
        DoEvents();
        EXPECT_EQ(clicks, 0);
        static_cast<Dialog&>(f).cmdOK.Click();
    });
    dlg->Show(vbModal);
    PostClick(link);
    DoEvents();
    EXPECT_EQ(clicks, 1);
}

TEST_F(FormsTest, EndStopsAtOnceWithoutUnloadEvents) {
    Log log;
    Main main(log);
    Child dash("dlgDataFlow", "主界面", log);
    dash.Show();
    log.clear();
    bool reached = false;
    // End throws EndProgram, which passes through a catch of std::exception. The code after the
    // catch is never reached, no Unload handler runs and the main window is destroyed.
    EXPECT_THROW(
        {
            try {
                App().End();
            } catch (const std::exception&) {
                // not an error: the program's error handlers let it pass
            }
            reached = true;
        },
        EndProgram);
    EXPECT_FALSE(reached);
    EXPECT_TRUE(App().Ended());
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(win32::IsWindow(main.hWnd()));
}

TEST_F(FormsTest, TheNextTimerDueIsTheEarliestArmedTimer) {
    vb::FixedClock clock(vb::DateSerial(2026, 1, 31));
    Log log;
    Main main(log);
    Child dash("dlgDataFlow", "主界面", log);
    Timer slow, fast, idle;
    for (Timer* t : {&slow, &fast, &idle}) t->SetContainer(dash);
    slow.SetInterval(5000);
    fast.SetInterval(1000);
    // idle gets an interval but no handler, so it is never due, though its 10 ms is the shortest.
    slow.OnTimer = fast.OnTimer = [] {};  // idle has no handler: nothing to run
    idle.SetInterval(10);
    // The result is an optional time in clock microseconds, empty when no timer is armed.
    EXPECT_FALSE(TheRuntime().NextTimerDue()) << "timers of a form that is not loaded wait for nothing";
    dash.Show();
    const long long start = ClockMicros();
    // The earliest armed timer decides: fast is due 1 s after start. With fast disabled, slow at 5
    // s is next.
    EXPECT_EQ(TheRuntime().NextTimerDue(), start + 1'000'000);
    fast.SetEnabled(false);
    EXPECT_EQ(TheRuntime().NextTimerDue(), start + 5'000'000);
    std::optional<long long> seenInHandler;
    slow.OnTimer = [&] { seenInHandler = TheRuntime().NextTimerDue(); };
    clock.Advance(5);
    DoEvents();
    // While slow's handler runs, slow is not counted. fast is disabled and idle has no handler, so
    // nothing is due.
    EXPECT_FALSE(seenInHandler) << "a timer whose handler runs is not due again meanwhile";
    // After slow's run at 5 s, its next time is 5 s later, at 10 s from start.
    EXPECT_EQ(TheRuntime().NextTimerDue(), start + 10'000'000);
}

TEST_F(FormsTest, OnTheLiveClockATimerThatFellBehindTicksOnceAndCountsOnFromNow) {
    vb::Clock::Reset();
    struct Back {
        // Resets the live clock when the test leaves, even on an early return or an exception.
        ~Back() { vb::Clock::Reset(); }
    } back;
    Log log;
    Main main(log);
    Child dash("dlgDataFlow", "主界面", log);
    Timer tmrRefresh;
    tmrRefresh.SetContainer(dash);
    tmrRefresh.SetInterval(1000);
    int ticks = 0;
    tmrRefresh.OnTimer = [&] { ++ticks; };
    dash.Show();
    // On the live clock, 300 lost seconds give one tick, not 300, and the next due time lies
    // within one interval from now.
    vb::Clock::Advance(300);  // a slow analysis, or the machine waking from sleep
    DoEvents();
    EXPECT_EQ(ticks, 1);
    const long long due = *TheRuntime().NextTimerDue();
    EXPECT_GT(due, ClockMicros());
    EXPECT_LE(due, ClockMicros() + 1'000'000);
}

TEST_F(FormsTest, EveryDoEventsRunsTheNativePumpFirstAndNeverInsideItself) {
    vb::FixedClock clock(vb::DateSerial(2026, 1, 31));
    Log log;
    Main main(log);
    Child dash("dlgDataFlow", "主界面", log);
    Label lblWork;
    lblWork.SetContainer(dash);
    lblWork.Move(0, 0, 900, 180);
    lblWork.OnClick = [&] { log.push_back("click"); };
    dash.Show();
    log.clear();
    int pumps = 0;
    // Each outer DoEvents calls the pump once before anything else. A DoEvents inside the pump
    // does not call it again, so the click is logged once and pumps stays 1.
    TheRuntime().SetNativePump([&] {
        ++pumps;
        log.push_back("pump");
        if (pumps == 1) {
            PostClick(lblWork);  // the person's click, delivered by the desktop's events
            DoEvents();          // a handler among them lets events run: no second pump inside the first
        }
    });
    DoEvents();
    EXPECT_EQ(pumps, 1);
    EXPECT_EQ(log, (Log{"pump", "click"}));
    DoEvents();
    // A later, separate DoEvents runs the pump again.
    EXPECT_EQ(pumps, 2);
    TheRuntime().SetNativePump(nullptr);
}

}  // namespace
}  // namespace forms::test
