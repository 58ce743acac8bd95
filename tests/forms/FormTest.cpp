// Forms and controls: synchronous nested resize, invalid sizes, mouse routing, capture, focus and keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormsFixture.h"
#include "forms/Composition.h"
#include "forms/ControlArray.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "runtime/Error.h"
#include "win32/Gdi.h"

namespace forms::test {
namespace {

// A small window with a panel holding a board, a label and a picture button, wired like the dashboard.
class Board final : public Form {
public:
    // picBack sits on the form; picMid, lblLink and imgSet sit inside picBack. The handlers are
    // set last, so the setup moves above log nothing.
    Board() {
        SetName("frmBoard");
        SetCaption("Board");
        SetBorderStyle(0);
        Move(0, 0, 6000, 4500);
        picBack.SetName("picBack");
        picBack.SetContainer(*this);
        picMid.SetName("picMid");
        picMid.SetContainer(picBack);
        lblLink.SetName("lblLink");
        lblLink.SetContainer(picBack);
        lblLink.Move(300, 300, 900, 180);
        lblLink.SetBackStyle(vbTransparent);
        imgSet.SetName("imgSet");
        imgSet.SetContainer(picBack);
        imgSet.Move(3000, 3000, 930, 315);
        // Docks picMid along picBack's bottom: top 3600, picBack's full inner width, height 600.
        // The two log lines bracket picMid's nested handler, so a test can see it ran inside this
        // one.
        picBack.OnResize = [this] {
            log.push_back("picBack_Resize");
            picMid.Move(0, 3600, picBack.ScaleWidth(), 600);
            log.push_back("picBack_Resize end");
        };
        // The first run logs 600 and sets 1200, which runs this handler again. That run sets 1200
        // once more, which is no change, so the nesting stops at one level.
        picMid.OnResize = [this] {
            log.push_back("picMid_Resize " + std::to_string(static_cast<int>(picMid.Height())));
            // The board sets its own height, which runs this handler again from inside itself.
            picMid.SetHeight(1200);
        };
        // Keeps picBack filling the form's inner area whenever the form is sized.
        OnResize = [this] {
            log.push_back("Form_Resize");
            vb::Step([&] { picBack.Move(0, 0, ScaleWidth(), ScaleHeight()); });
        };
    }

    PictureBox picBack, picMid, imgSet;
    Label lblLink;
    std::vector<std::string> log;
};

TEST_F(FormsTest, MoveRunsNestedResizeHandlersBeforeItReturns) {
    Board f;
    f.Load();
    // Load itself runs the whole resize chain, so the log is cleared to watch only the Move below.
    f.log.clear();
    f.picBack.Move(0, 0, 5000, 4000);
    f.log.push_back("Move returned");
    // Trace: Move resizes picBack. Its handler moves picMid to height 600, which logs 600 and sets
    // 1200. That logs 1200, and the second SetHeight(1200) raises nothing. Only then does
    // picBack's handler finish and Move return.
    EXPECT_EQ(f.log, (std::vector<std::string>{"picBack_Resize", "picMid_Resize 600", "picMid_Resize 1200",
                                               "picBack_Resize end", "Move returned"}));
    EXPECT_EQ(f.picMid.Height(), 1200);
    // Only a change of size runs the handler; a move does not.
    f.log.clear();
    // The two-argument Move changes only the position.
    f.picBack.Move(15, 15);
    EXPECT_TRUE(f.log.empty());
}

TEST_F(FormsTest, NegativeSizeIsError380AndChangesNothing) {
    Board f;
    f.Load();
    f.picMid.Move(100, 200, 3000, 900);
    win32::RECT before = win32::Windows().Rect(f.picMid.hWnd());
    f.log.clear();
    // Covers both Move and the single setters, including a fractional -0.5. Each must raise
    // InvalidPropertyValue before anything is applied.
    for (auto move : std::vector<std::function<void()>>{
             [&] { f.picMid.Move(0, 0, -1, 100); }, [&] { f.picMid.Move(0, 0, 100, -15); },
             [&] { f.picMid.SetWidth(-0.5); }, [&] { f.picMid.SetHeight(-1); }}) {
        try {
            move();
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), vb::ErrNum::InvalidPropertyValue);
        }
    }
    // Position, width, the window rectangle and the empty log together show that no part of a
    // refused move took effect.
    EXPECT_EQ(f.picMid.Left(), 100);
    EXPECT_EQ(f.picMid.Top(), 200);
    EXPECT_EQ(f.picMid.Width(), 3000);
    EXPECT_EQ(win32::Windows().Rect(f.picMid.hWnd()), before);
    EXPECT_TRUE(f.log.empty());
    f.picMid.Move(0, 0, 0, 0);  // zero is a size like any other
    EXPECT_EQ(f.picMid.Width(), 0);
}

TEST_F(FormsTest, WindowRectanglesFollowTwipsAtTheScreensDensity) {
    win32::System().dpi = 120;  // 12 twips per pixel
    Board f;
    f.Load();
    f.imgSet.Move(1206, 606, 930, 318);
    win32::RECT r;
    ASSERT_TRUE(win32::GetWindowRect(f.imgSet.hWnd(), r));
    win32::POINT tl{r.left, r.top};
    // GetWindowRect gives screen coordinates. Converting to the parent's client area gives the
    // position inside picBack, which is what was set in twips.
    win32::ScreenToClient(win32::GetParent(f.imgSet.hWnd()), tl);
    // 1206/12 = 100.5 and 606/12 = 50.5 go to the even neighbour; 930/12 = 77.5 and 318/12 = 26.5 too.
    EXPECT_EQ(tl, (win32::POINT{100, 50}));
    EXPECT_EQ(r.width(), 78);
    EXPECT_EQ(r.height(), 26);
}

TEST_F(FormsTest, LabelHearsMovesOnlyOverItOrWhileAButtonPressedOnItIsHeld) {
    Board f;
    f.Show();
    std::vector<std::string> heard;
    f.lblLink.OnMouseMove = [&](int button, int, float x, float y) {
        heard.push_back("label " + std::to_string(button) + " " + std::to_string(static_cast<int>(x)) + "," +
                        std::to_string(static_cast<int>(y)));
    };
    f.picBack.OnMouseMove = [&](int, int, float x, float y) {
        heard.push_back("back " + std::to_string(static_cast<int>(x)) + "," +
                        std::to_string(static_cast<int>(y)));
    };
    f.lblLink.OnClick = [&] { heard.push_back("label click"); };

    // Posted events wait in the queue until DoEvents; the coordinates are in the label's own
    // twips.
    PostMouseMove(f.lblLink, 100, 90);                  // over the label
    // The label sits at (300, 300) in picBack, so label point (1000, 90) reaches the panel as
    // (1300, 390).
    PostMouseMove(f.lblLink, 1000, 90);                 // beyond its right edge: the panel gets it
    PostMouseDown(f.lblLink, 100, 90);                  // pressed on the label ...
    // While the button pressed on the label is held, the label keeps getting moves in its own
    // coordinates, even outside its bounds, with button 1.
    PostMouseMove(f.lblLink, 1000, 500, vbLeftButton);  // ... and dragged out: still the label's
    PostMouseUp(f.lblLink, 1000, 500);                  // released outside: no click
    PostMouseMove(f.lblLink, 1000, 500);                // the button is up: the panel again
    DoEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"label 0 100,90", "back 1300,390", "label 1 1000,500",
                                               "back 1300,800"}));

    heard.clear();
    // Disabled, the label passes both the move and the click to picBack. Label point (100, 90)
    // becomes (400, 390).
    f.lblLink.SetEnabled(false);  // a disabled label lets the mouse through to its container
    f.picBack.OnClick = [&] { heard.push_back("back click"); };
    PostMouseMove(f.lblLink, 100, 90);
    PostClick(f.lblLink);
    DoEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"back 400,390", "back click"}));
}

TEST_F(FormsTest, CaptureSendsEveryMoveToThePictureButtonAndClickTakesTheFocus) {
    Board f;
    f.Show();
    std::vector<std::string> heard;
    bool captured = false;
    f.imgSet.OnMouseMove = [&](int, int, float x, float y) {
        // A point on the right or bottom edge counts as inside, because the test uses > rather
        // than >=.
        bool outside = x < 0 || y < 0 || x > f.imgSet.Width() || y > f.imgSet.Height();
        heard.push_back(std::string(outside ? "out " : "in ") + std::to_string(static_cast<int>(x)));
        // The first move takes the capture. A later move outside, while captured, releases it.
        if (!captured) {
            win32::SetCapture(f.imgSet.hWnd());
            captured = true;
        } else if (outside) {
            win32::ReleaseCapture();
            captured = false;
        }
    };
    f.imgSet.OnGotFocus = [&] { heard.push_back("got focus"); };
    f.imgSet.OnLostFocus = [&] { heard.push_back("lost focus"); };
    f.imgSet.OnMouseDown = [&](int button, int, float, float) {
        heard.push_back("down " + std::to_string(button));
    };
    f.imgSet.OnClick = [&] { heard.push_back("click"); };
    f.lblLink.OnMouseMove = [&](int, int, float, float) { heard.push_back("label"); };

    PostMouseMove(f.imgSet, 100, 100);
    PostMouseMove(f.imgSet, 930, 315);  // on the right and bottom edge: inside
    // Label point (10, 10) is (310, 310) in picBack. Relative to imgSet at (3000, 3000) that is x
    // = 310 - 3000 = -2690, which is outside, so the handler releases the capture.
    PostMouseMove(f.lblLink, 10, 10);   // over the label, but the capture wins
    PostMouseMove(f.lblLink, 10, 10);   // released: the label hears it now
    DoEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"in 100", "in 930", "out -2690", "label"}));
    EXPECT_EQ(win32::GetCapture(), 0);

    heard.clear();
    // A right click still raises Click. Focus arrives before MouseDown, and the button number is
    // 2.
    PostClick(f.imgSet, vbRightButton);
    DoEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"got focus", "down 2", "click"}));
    EXPECT_EQ(Screen().ActiveControl(), &f.imgSet);
    heard.clear();
    f.picMid.SetFocus();
    EXPECT_EQ(heard, (std::vector<std::string>{"lost focus"}));
    try {
        // A label cannot take the focus, so SetFocus raises InvalidProcedureCall.
        f.lblLink.SetFocus();
        ADD_FAILURE() << "a label cannot take the focus";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), vb::ErrNum::InvalidProcedureCall);
    }
}

// A control that reacts to the mouse itself, as the grid does; it can be told to remove itself from its own
// double click, as a handler that unloads its window would.
class SelfHandling final : public PictureBox {
public:
    // Must be set before any mouse event reaches the control; each own handler dereferences it.
    std::vector<std::string>* heard = nullptr;
    // When set, the double click resets the owning pointer and destroys this control inside its
    // own handler. Nothing may touch members after that reset.
    std::unique_ptr<SelfHandling>* owner = nullptr;

protected:
    void OwnMouseDown(int, int, float x, float) override {
        heard->push_back("own down " + std::to_string(static_cast<int>(x)));
    }
    void OwnMouseMove(int, int, float, float) override { heard->push_back("own move"); }
    void OwnMouseUp(int, int, float, float) override { heard->push_back("own up"); }
    void OwnDblClick() override {
        heard->push_back("own dbl");
        if (owner) owner->reset();
    }
};

TEST_F(FormsTest, AControlsOwnMouseHandlingRunsBeforeTheFormsAndSurvivesIt) {
    Board f;
    f.Show();
    std::vector<std::string> heard;
    auto own = std::make_unique<SelfHandling>();
    own->heard = &heard;
    own->SetContainer(f);
    // The control goes on the form itself, not inside picBack.
    own->Move(3000, 3000, 900, 900);
    // The form's handlers in the public slots do not replace the control's own handling.
    own->OnMouseDown = [&](int, int, float, float) { heard.push_back("form down"); };
    own->OnMouseMove = [&](int, int, float, float) { heard.push_back("form move"); };
    own->OnMouseUp = [&](int, int, float, float) { heard.push_back("form up"); };
    own->OnDblClick = [&] { heard.push_back("form dbl"); };
    // Each own handler runs before the matching public one. A double click arrives as down, up,
    // dblclick and up. Its x of 450 is the middle of the 900-twip width.
    PostMouseMove(*own, 10, 10);
    PostDblClick(*own);
    DoEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"own move", "form move", "own down 450", "form down", "own up",
                                               "form up", "own dbl", "form dbl", "own up", "form up"}));

    // A control gone in its own handling hears nothing more, and the form's handler is not called on it.
    heard.clear();
    // Now the double click destroys the control. The form's DblClick handler and the trailing up
    // must not run on it.
    own->owner = &own;
    PostDblClick(*own);
    DoEvents();
    EXPECT_FALSE(own);
    EXPECT_EQ(heard, (std::vector<std::string>{"own down 450", "form down", "own up", "form up", "own dbl"}));
}

TEST_F(FormsTest, KeyPreviewRunsFirstAndAZeroedKeyGoesNoFurther) {
    Board f;
    TextBox txt;
    txt.SetContainer(f);
    txt.Move(0, 0, 1000, 300);
    f.SetKeyPreview(true);
    std::vector<std::string> heard;
    // With KeyPreview the form sees each key first. Zeroing F1 (112) stops it, so the text box
    // hears only F10 (121).
    f.OnKeyDown = [&](int& key, int& shift) {
        heard.push_back("form " + std::to_string(key));
        if (key == vbKeyF1) key = shift = 0;
    };
    txt.OnKeyDown = [&](int& key, int&) { heard.push_back("text " + std::to_string(key)); };
    // Zeroing ascii drops the character. For "1a.5" the 'a' is dropped, giving "1.5", and the
    // backspace then removes the 5, leaving "1.".
    txt.OnKeyPress = [&](int& ascii) {
        // Only digits and the point pass, as the refresh dialog's box does.
        if (!((ascii >= '0' && ascii <= '9') || ascii == '.' || ascii == vbKeyBack)) ascii = 0;
    };
    f.Show();
    txt.SetFocus();
    PostKeyDown(vbKeyF1);
    PostKeyDown(vbKeyF10);
    PostText("1a.5");
    PostKeyPress(vbKeyBack);
    DoEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"form 112", "form 121", "text 121"}));
    EXPECT_EQ(txt.Text(), "1.");
}

TEST_F(FormsTest, ControlArrayElementsCopyTheLookOfElementZero) {
    Board f;
    ControlArray<Label> lblSub("lblSub");
    // Element 0 is the design-time element whose look each loaded element copies.
    Label& first = lblSub.Design(0);
    first.SetContainer(f.picBack);
    first.Move(390, 90, 900, 180);
    first.SetFontName("宋体");
    first.SetFontBold(true);
    first.SetForeColor(win32::RGB(74, 93, 143));
    first.SetAlignment(vbRightJustify);
    // Element 0 is hidden, and loaded copies start hidden too; the third is shown before it can be
    // clicked.
    first.SetVisible(false);
    std::vector<int> clicked;
    // One handler serves the whole array and receives the index of the element clicked.
    lblSub.OnClick = [&](int i) { clicked.push_back(i); };
    f.Show();

    lblSub.Load(1);
    lblSub.Load(3);
    EXPECT_EQ(lblSub.UBound(), 3);
    Label& third = lblSub[3];
    EXPECT_EQ(third.Index(), 3);
    EXPECT_EQ(third.Font(), first.Font());
    EXPECT_EQ(third.ForeColor(), first.ForeColor());
    EXPECT_EQ(third.Alignment(), vbRightJustify);
    EXPECT_EQ(third.Width(), 900);
    EXPECT_EQ(third.Container(), &f.picBack);
    EXPECT_FALSE(third.Visible());
    third.SetVisible(true);
    third.Move(390, 1000);
    PostClick(third);
    DoEvents();
    EXPECT_EQ(clicked, (std::vector<int>{3}));

    // Returns the vb::Error number, or 0 when nothing is thrown; other exceptions pass through.
    auto errorOf = [](auto&& f) {
        try {
            f();
        } catch (const vb::Error& e) {
            return e.Number();
        }
        return 0;
    };
    // Three error cases: loading 1 a second time, unloading design-time element 0, and reading
    // element 2, which was never loaded.
    EXPECT_EQ(errorOf([&] { lblSub.Load(1); }), 360);
    EXPECT_EQ(errorOf([&] { lblSub.Unload(0); }), 362);
    EXPECT_EQ(errorOf([&] { lblSub[2]; }), 340);
    lblSub.Unload(3);
    // With 3 unloaded and 2 never loaded, the highest index left is 1.
    EXPECT_EQ(lblSub.UBound(), 1);
    // The last child in the container's list is the frontmost.
    EXPECT_TRUE(f.picBack.Children().back() == &lblSub[1]) << "a loaded element comes to the front";
}

TEST_F(FormsTest, StandardControlsRaiseTheirEvents) {
    Board f;
    ComboBox cbo;
    cbo.SetContainer(f);
    OptionButton optA, optB;
    optA.SetContainer(f);
    optB.SetContainer(f);
    VScrollBar vs;
    vs.SetContainer(f);
    std::vector<std::string> heard;
    cbo.OnClick = [&] { heard.push_back("cbo " + std::to_string(cbo.ListIndex())); };
    optA.OnClick = [&] { heard.push_back("optA"); };
    optB.OnClick = [&] { heard.push_back("optB"); };
    vs.OnChange = [&] { heard.push_back("change " + std::to_string(vs.Value())); };
    vs.OnScroll = [&] { heard.push_back("scroll"); };
    f.Load();

    cbo.AddItem("昨日");
    cbo.AddItem("本日");
    cbo.SetItemData(cbo.NewIndex(), 7);
    cbo.SetListIndex(1);
    cbo.SetListIndex(1);  // no change, no Click
    EXPECT_EQ(cbo.Text(), "本日");
    EXPECT_EQ(cbo.ItemData(1), 7);
    // Clear empties the list and resets both ListIndex and NewIndex to -1.
    cbo.Clear();
    EXPECT_EQ(cbo.ListIndex(), -1);
    EXPECT_EQ(cbo.NewIndex(), -1);
    // Sizing the combo's window through the window API sets the open list's height.
    win32::MoveWindow(cbo.hWnd(), 2, 3, 75, 330);
    EXPECT_EQ(cbo.DropDownHeight(), 330);
    EXPECT_EQ(cbo.Height(), 300);
    EXPECT_EQ(cbo.Width(), 75 * 15);

    // SetValue(true) and Click both raise Click. Choosing optB clears optA because both share the
    // form as container.
    optA.SetValue(true);
    optB.Click();
    EXPECT_FALSE(optA.Value());
    EXPECT_TRUE(optB.Value());

    Label lblNoData;
    lblNoData.SetContainer(f);
    lblNoData.SetAutoSize(true);
    lblNoData.SetCaption("无显示数据");  // five wide characters of the 9-point font: 60 x 12 pixels
    EXPECT_EQ(lblNoData.Width(), 900);
    EXPECT_EQ(lblNoData.Height(), 180);
    lblNoData.SetCaption("No data");
    // AutoSize in twips: 7 narrow characters of 6 pixels each, at 15 twips per pixel, is 630.
    EXPECT_EQ(lblNoData.Width(), 7 * 6 * 15);

    TextBox pwd;
    pwd.SetContainer(f);
    pwd.SetText("密码ab");
    EXPECT_EQ(pwd.DisplayText(), "密码ab");
    // Only the first character of the given string is used, and the mask counts characters, not
    // bytes: four characters give "****".
    pwd.SetPasswordChar("*#");  // one character counts
    EXPECT_EQ(pwd.DisplayText(), "****");

    vs.SetMax(5);
    // The repeated SetValue(3) raises one Change. DragTo raises Scroll and then Change.
    // SetValue(6) is above Max 5: it throws and adds nothing to the log.
    vs.SetValue(3);
    vs.SetValue(3);
    vs.DragTo(0);
    EXPECT_THROW(vs.SetValue(6), vb::Error);
    EXPECT_EQ(heard, (std::vector<std::string>{"cbo 1", "optA", "optB", "change 3", "scroll", "change 0"}));
}

TEST_F(FormsTest, ObserversHearPropertyAndStructureChanges) {
    struct Spy : Observer {
        std::vector<std::string> seen;
        void OnChange(Element& e, ChangeKind, std::string_view what) override {
            seen.push_back(e.Name() + "." + std::string(what));
        }
    } spy;
    Board f;
    // Only changes made while this observation is alive are seen, so the Board's construction is
    // not.
    Observation watching(spy);
    f.lblLink.SetCaption("刷新");
    // A Move that changes both position and size reports two changes, Position before Size.
    f.imgSet.Move(0, 0, 10, 10);
    f.picMid.SetBackColor(win32::RGB(228, 242, 255));
    Label extra;
    extra.SetName("extra");
    // Setting the container reports on the container as ChildAdded.
    extra.SetContainer(f.picBack);
    EXPECT_EQ(spy.seen, (std::vector<std::string>{"lblLink.Caption", "imgSet.Position", "imgSet.Size",
                                                  "picMid.BackColor", "extra.Name", "picBack.ChildAdded"}));
}

}  // namespace
}  // namespace forms::test

namespace forms::test {
namespace {

TEST_F(FormsTest, ElementAtFindsWhatTheMouseWouldLandOn) {
    Board f;
    f.Show();
    f.picBack.Move(0, 0, 6000, 4500);
    // Coordinates are in the form's twips. (400, 400) lies within the label, which covers 300 to
    // 1200 across and 300 to 480 down inside picBack at (0, 0).
    EXPECT_EQ(TheRuntime().ElementAt(f, 400, 400), &f.lblLink) << "a windowless label inside a picture box";
    EXPECT_EQ(TheRuntime().ElementAt(f, 3100, 3100), &f.imgSet);
    // Where picBack holds no child at the point, picBack itself is the answer.
    EXPECT_EQ(TheRuntime().ElementAt(f.picBack, 2000, 100), &f.picBack);
    // A hidden label is no target: the container is.
    f.lblLink.SetVisible(false);
    EXPECT_EQ(TheRuntime().ElementAt(f, 400, 400), &f.picBack);
}

TEST_F(FormsTest, FilterKeyPressRunsPreviewAndKeyPressWithoutTyping) {
    Board f;
    TextBox txt;
    txt.SetContainer(f);
    txt.Move(0, 0, 1000, 300);
    f.SetKeyPreview(true);
    // With KeyPreview the form's KeyPress runs first. Zeroing 'q' here keeps it from the text box,
    // whose handler would have turned it into 'Q'.
    f.OnKeyPress = [](int& ascii) {
        if (ascii == 'q') ascii = 0;  // the form keeps this one for itself
    };
    txt.OnKeyPress = [](int& ascii) {
        if (ascii >= 'a' && ascii <= 'z') ascii = ascii - 'a' + 'A';
        if (ascii == '!') ascii = 0;
    };
    f.Show();
    txt.SetFocus();
    struct Case {
        int in, out;
    } cases[] = {{'5', '5'}, {'x', 'X'}, {'q', 0}, {'!', 0}, {0x4E2D /* 中 */, 0x4E2D}};
    // The result is the code after both handlers. Characters outside ASCII pass unchanged when
    // neither handler touches them.
    for (const Case& c : cases) EXPECT_EQ(TheRuntime().FilterKeyPress(c.in), c.out) << c.in;
    EXPECT_EQ(txt.Text(), "") << "nothing is typed by the filter";
    // Posted keys still type what the same handlers let through.
    PostText("aq!b");
    DoEvents();
    // The same handlers decide what is typed from a posted string: 'q' and '!' are dropped and the
    // letters are upper-cased.
    EXPECT_EQ(txt.Text(), "AB");
}

TEST_F(FormsTest, ComposeOwnShowsWindowlessControlsButNotWindowedOnes) {
    Board f;
    f.Show();
    f.picBack.Move(0, 0, 6000, 4500);
    f.picBack.SetBackColor(win32::RGB(0, 0, 255));
    f.imgSet.SetBackColor(win32::RGB(255, 0, 0));
    f.lblLink.SetBackStyle(vbOpaque);
    f.lblLink.SetBackColor(win32::RGB(0, 255, 0));
    DoEvents();
    // ComposeOwn draws picBack and its windowless children only. The surface is as wide as
    // picBack's inner width in pixels.
    win32::Surface own = ComposeOwn(f.picBack);
    EXPECT_EQ(own.Width(), ToPixels(f.picBack.ScaleWidth()));
    EXPECT_EQ(own.GetPixel(ToPixels(300) + 2, ToPixels(300) + 2), win32::RGB(0, 255, 0)) << "the label";
    // At imgSet's spot the own composition shows picBack's blue. The full Compose below shows
    // imgSet's red.
    EXPECT_EQ(own.GetPixel(ToPixels(3000) + 5, ToPixels(3000) + 5), win32::RGB(0, 0, 255))
        << "the picture button has a window of its own and is left out";
    win32::Surface all = Compose(f.picBack);
    EXPECT_EQ(all.GetPixel(ToPixels(3000) + 5, ToPixels(3000) + 5), win32::RGB(255, 0, 0));

    // Drawing outside Paint, straight through a device context, shows in the window's draw stamp.
    const uint64_t before = win32::Windows().DrawStamp(f.picBack.hWnd());
    win32::HDC dc = win32::GetDC(f.picBack.hWnd());
    win32::MoveToEx(dc, 0, 0);
    win32::LineTo(dc, 10, 0);
    win32::ReleaseDC(f.picBack.hWnd(), dc);
    EXPECT_GT(win32::Windows().DrawStamp(f.picBack.hWnd()), before);
}

}  // namespace
}  // namespace forms::test
