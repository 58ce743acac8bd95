// The window table: lookup, geometry, show commands, activation, messages, properties and window pixels.
#include "win32/Window.h"

#include <gtest/gtest.h>

#include <vector>

#include "com/Dispatch.h"
#include "win32/Gdi.h"
#include "win32/System.h"

namespace win32 {
namespace {

// Each test starts from default system facts, an empty GDI state and an empty window table, and
// leaves the window table and GDI empty for the next.
class WindowTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSystemFacts();
        ResetGdi();
        ResetWindows();
    }
    void TearDown() override {
        ResetWindows();
        ResetGdi();
    }

    // Make builds a visible window; rect is in the parent's client coordinates, and frame gives
    // the left, top, right and bottom insets between the window rectangle and its client area, as
    // the geometry test traces.
    static HWND Make(std::string title, HWND parent = 0, RECT rect = {0, 0, 100, 50}, RECT frame = {},
                     MessageHandler handler = {}, HWND owner = 0) {
        WindowDesc d;
        d.title = std::move(title);
        d.parent = parent;
        d.owner = owner;
        d.rect = rect;
        d.frame = frame;
        d.visible = true;
        d.handler = std::move(handler);
        return Windows().Create(d);
    }
};

TEST_F(WindowTableTest, FindWindowMatchesTheWholeTitleOfTopLevelWindowsFrontFirst) {
    HWND first = Make("翎川QAV蓝版米德报表 - [主界面]");
    HWND child = Make("翎川QAV蓝版米德报表", first);
    HWND second = Make("翎川QAV蓝版米德报表 - [主界面]");
    Windows().SetVisible(second, false);  // hidden windows are found too

    // Of two top-level windows with the same title, the one created later is in front and is
    // returned.
    EXPECT_EQ(FindWindow(std::nullopt, "翎川QAV蓝版米德报表 - [主界面]"), second);
    EXPECT_EQ(FindWindow(std::nullopt, "翎川QAV蓝版米德报表"), 0) << "a child window is not top-level";
    // The title must match in full; a prefix without the closing bracket finds nothing.
    EXPECT_EQ(FindWindow(std::nullopt, "翎川QAV蓝版米德报表 - [主界面"), 0);
    // Raising the first window puts it in front, so it is found now and heads the top-level list.
    BringWindowToTop(first);
    EXPECT_EQ(FindWindow(std::nullopt, "翎川QAV蓝版米德报表 - [主界面]"), first);
    // EnumWindows lists top-level windows front to back, so the child is absent.
    EXPECT_EQ(EnumWindows(), (std::vector<HWND>{first, second}));
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(first, GW_CHILD), child);
}

TEST_F(WindowTableTest, ScreenRectanglesFollowParentsAndTheirFrames) {
    // A main window with a 4-pixel border and 26-pixel caption, a panel in it and a box in the panel.
    HWND main = Make("main", 0, {100, 50, 900, 650}, {4, 26, 4, 4});
    HWND panel = Make("", main, {10, 20, 310, 220});
    HWND box = Make("", panel, {5, 6, 55, 26});

    // Traced: main's client area starts at (100+4, 50+26) = (104, 76), the panel lies at (114, 96)
    // and has no frame, so the box runs from (119, 102) to (114+55, 96+26) = (169, 122).
    RECT r;
    ASSERT_TRUE(GetWindowRect(box, r));
    EXPECT_EQ(r, (RECT{119, 102, 169, 122}));
    EXPECT_EQ(GetParent(box), panel);
    EXPECT_EQ(GetParent(main), 0);

    // The way painting finds a control's rectangle in its parent's client area.
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ASSERT_TRUE(ScreenToClient(GetParent(box), tl));
    ASSERT_TRUE(ScreenToClient(GetParent(box), br));
    EXPECT_EQ(tl, (POINT{5, 6}));
    EXPECT_EQ(br, (POINT{55, 26}));

    // Client size is window size minus frame, 800-4-4 = 792 wide and 600-26-4 = 570 high, and the
    // window's pixel surface has that size.
    ASSERT_TRUE(GetClientRect(main, r));
    EXPECT_EQ(r, (RECT{0, 0, 792, 570}));
    EXPECT_EQ(Windows().SurfaceOf(main)->Width(), 792);
    // An unknown handle makes GetWindowRect fail.
    EXPECT_FALSE(GetWindowRect(0x7FFF0000, r));
}

TEST_F(WindowTableTest, PlainWindowsMaximiseToTheirParentAndRestoreToTheirLastPlace) {
    // With no parent, maximising fills the screen size set here, 800 by 600, and also makes the
    // window foreground.
    System().screenWidth = 800;
    System().screenHeight = 600;
    HWND top = Make("top", 0, {10, 10, 110, 60});
    EXPECT_TRUE(ShowWindow(top, SW_MAXIMIZE));
    EXPECT_TRUE(IsZoomed(top));
    RECT r;
    GetWindowRect(top, r);
    EXPECT_EQ(r, (RECT{0, 0, 800, 600}));
    EXPECT_EQ(GetForegroundWindow(), top);

    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    // Restoring after a maximise and then a minimise gives back the rectangle held before the
    // maximise.
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsIconic(top));
    GetWindowRect(top, r);
    EXPECT_EQ(r, (RECT{10, 10, 110, 60}));

    // ShowWindow returns whether the window was visible before the call: true when hiding a shown
    // window, false when showing a hidden one.
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(top));
}

TEST_F(WindowTableTest, AnOwnedWindowHearsShowCommandsAndDecidesItself) {
    std::vector<std::pair<UINT, WPARAM>> heard;
    // The handler answers every message with 0, marking it handled, so the table leaves maximising
    // and hiding to it.
    HWND h = Make("form", 0, {0, 0, 100, 100}, {}, [&](HWND, UINT msg, WPARAM wp, LPARAM) {
        heard.emplace_back(msg, wp);
        return std::optional<LRESULT>(0);
    });
    ShowWindow(h, SW_MAXIMIZE);
    ShowWindow(h, SW_HIDE);
    // The owner kept the state to itself: the table changed nothing.
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_TRUE(IsWindowVisible(h));
    ASSERT_GE(heard.size(), 2u);
    // A maximise reaches the handler as WM_SYSCOMMAND with SC_MAXIMIZE, and a hide ends with
    // WM_SHOWWINDOW carrying 0 for hidden.
    EXPECT_EQ(heard[0], (std::pair<UINT, WPARAM>{WM_SYSCOMMAND, SC_MAXIMIZE}));
    EXPECT_EQ(heard.back(), (std::pair<UINT, WPARAM>{WM_SHOWWINDOW, 0}));
}

TEST_F(WindowTableTest, ActivationOrderDecidesTheLastActivePopup) {
    std::vector<std::pair<HWND, WPARAM>> activations;
    // The spy records activations but returns nullopt, leaving every message to default handling.
    auto spy = [&](HWND h, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_ACTIVATE) activations.emplace_back(h, wp);
        return std::nullopt;
    };
    HWND main = Make("main", 0, {}, {}, spy);
    // popup is owned by main; other has no handler, so its activations are not recorded.
    HWND popup = Make("popup", 0, {}, {}, spy, main);
    HWND other = Make("other");

    EXPECT_EQ(GetLastActivePopup(main), main) << "no popup was ever active";
    SetForegroundWindow(main);
    SetForegroundWindow(popup);
    EXPECT_EQ(GetLastActivePopup(main), popup);
    EXPECT_EQ(GetParent(popup), main) << "a popup's parent is its owner";
    // Once main is active again, it is reported instead of the popup.
    SetForegroundWindow(main);
    EXPECT_EQ(GetLastActivePopup(main), main);

    BringWindowToTop(other);
    EXPECT_EQ(GetForegroundWindow(), other);
    EXPECT_EQ(EnumWindows().front(), other);
    // Each foreground change sends WA_INACTIVE to the window losing it before WA_ACTIVE to the one
    // gaining it; the first call has nothing to deactivate.
    EXPECT_EQ(activations, (std::vector<std::pair<HWND, WPARAM>>{{main, WA_ACTIVE},
                                                                 {main, WA_INACTIVE},
                                                                 {popup, WA_ACTIVE},
                                                                 {popup, WA_INACTIVE},
                                                                 {main, WA_ACTIVE},
                                                                 {main, WA_INACTIVE}}));

    ShowWindow(popup, SW_HIDE);
    EXPECT_EQ(GetLastActivePopup(main), main) << "a hidden popup is not offered";
}

TEST_F(WindowTableTest, CloseMessagesReachTheHandlerOrDestroyThePlainWindow) {
    int closes = 0;
    bool refuse = true;
    // The handler counts WM_CLOSE and returns 0 to keep the form while refuse is set; returning
    // nullopt leaves the default close, which destroys the window.
    HWND form = Make("form", 0, {}, {}, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_CLOSE) return std::nullopt;
        ++closes;
        if (refuse) return 0;
        return std::nullopt;
    });
    HWND plain = Make("离线数据自动同步参数设置");
    HWND child = Make("", plain);

    // PostMessage only queues; nothing runs until PumpPosted, which delivers both messages here.
    EXPECT_TRUE(PostMessage(form, WM_CLOSE));
    EXPECT_TRUE(PostMessage(plain, WM_CLOSE));
    EXPECT_EQ(closes, 0) << "posted messages wait for the pump";
    EXPECT_TRUE(IsWindow(plain));
    EXPECT_EQ(Windows().PumpPosted(), 2u);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(IsWindow(form));
    EXPECT_FALSE(IsWindow(plain));
    EXPECT_FALSE(IsWindow(child)) << "children go with their parent";
    // Posting to a destroyed handle fails.
    EXPECT_FALSE(PostMessage(plain, WM_CLOSE));

    // A message posted to a window that is gone before the pump is dropped.
    HWND doomed = Make("doomed");
    PostMessage(doomed, WM_CLOSE);
    DestroyWindow(doomed);
    EXPECT_EQ(Windows().PumpPosted(), 1u);

    refuse = false;
    // SendMessage runs the handler at once, and with refuse cleared the default close destroys the
    // form.
    SendMessage(form, WM_CLOSE);
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(IsWindow(form));
}

TEST_F(WindowTableTest, MoveWindowTellsTheOwner) {
    std::vector<UINT> heard;
    HWND h =
        Make("", 0, {0, 0, 10, 10}, {}, [&](HWND, UINT msg, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
            heard.push_back(msg);
            if (msg == WM_SIZE) {
                // WM_SIZE packs the new size into lParam, height in the high word and width in the
                // low: (330 << 16) | 75.
                EXPECT_EQ(lp, (LPARAM{330} << 16) | 75);
            }
            return std::nullopt;
        });
    // MoveWindow takes x, y, width and height, and the handler hears the move before the resize.
    MoveWindow(h, 3, 4, 75, 330);
    EXPECT_EQ(heard, (std::vector<UINT>{WM_MOVE, WM_SIZE}));
    // Right and bottom are x plus width and y plus height: 3 + 75 = 78 and 4 + 330 = 334.
    EXPECT_EQ(Windows().Rect(h), (RECT{3, 4, 78, 334}));
}

TEST_F(WindowTableTest, DrawingLockIsHeldByOneWindowAtATime) {
    HWND a = Make("a"), b = Make("b");
    // While a holds the lock a request from b fails; passing 0 releases it so that b can take it.
    EXPECT_TRUE(LockWindowUpdate(a));
    EXPECT_FALSE(LockWindowUpdate(b));
    EXPECT_EQ(Windows().Locked(), a);
    EXPECT_TRUE(LockWindowUpdate(0));
    EXPECT_TRUE(LockWindowUpdate(b));
    DestroyWindow(b);
    EXPECT_EQ(Windows().Locked(), 0) << "a destroyed window drops its lock";
}

TEST_F(WindowTableTest, PropertiesLiveOnWindowsAndOnTheDesktop) {
    HWND h = Make("w");
    // Property names ignore case; RemoveProp returns the stored value, and afterwards the property
    // reads as 0.
    EXPECT_TRUE(SetProp(h, "Key", 42));
    EXPECT_EQ(GetProp(h, "key"), 42) << "property names ignore case";
    EXPECT_EQ(RemoveProp(h, "KEY"), 42);
    EXPECT_EQ(GetProp(h, "Key"), 0);

    HWND desktop = GetDesktopWindow();
    EXPECT_TRUE(IsWindow(desktop));
    auto object = std::make_shared<com::Dispatch>();
    // An object can be stored under a name on the desktop window, which exists without being
    // created.
    Windows().SetPropObject(desktop, "4711", com::Object(object));
    EXPECT_EQ(Windows().GetPropObject(desktop, "4711"), com::Object(object));
    // GetProp gives a nonzero value while the object lives.
    EXPECT_NE(GetProp(desktop, "4711"), 0);
    // The property holds no reference: once the object is gone, the property reads as empty.
    object.reset();
    EXPECT_EQ(GetProp(desktop, "4711"), 0);
    EXPECT_FALSE(Windows().GetPropObject(desktop, "4711"));
}

TEST_F(WindowTableTest, PaintingLandsOnTheWindowsClientPixels) {
    // A 60 by 40 window with a 2-pixel frame on every side has a 56 by 36 client surface, and the
    // device context draws in client coordinates.
    HWND main = Make("main", 0, {0, 0, 60, 40}, {2, 2, 2, 2});
    HDC dc = GetDC(main);
    ASSERT_NE(dc, 0);
    HBRUSH brush = CreateSolidBrush(RGB(165, 193, 216));
    // FrameRect draws only one-pixel edges, so the corners (0,0) and (55,35) take the brush colour
    // while (1,1) inside keeps the surface's initial white.
    FrameRect(dc, RECT{0, 0, 56, 36}, brush);
    DeleteObject(brush);
    ReleaseDC(main, dc);
    Surface* s = Windows().SurfaceOf(main);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Width(), 56);
    EXPECT_EQ(s->GetPixel(0, 0), RGB(165, 193, 216));
    EXPECT_EQ(s->GetPixel(55, 35), RGB(165, 193, 216));
    EXPECT_EQ(s->GetPixel(1, 1), RGB(255, 255, 255));
    DestroyWindow(main);
    // After destruction the handle gives no device context.
    EXPECT_EQ(GetDC(main), 0);
}

TEST_F(WindowTableTest, CaptureFollowsTheWindowAndEndsWithIt) {
    HWND a = Make("a");
    // SetCapture returns the window that held capture before, 0 here.
    EXPECT_EQ(SetCapture(a), 0);
    EXPECT_EQ(GetCapture(), a);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    SetCapture(a);
    // Destroying the capturing window clears capture without a call to ReleaseCapture.
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), 0);
}

}  // namespace
}  // namespace win32
