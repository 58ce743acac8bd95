// Device contexts, pens and brushes on window surfaces given by a small fake window table.
#include "win32/Gdi.h"

#include <gtest/gtest.h>

#include <map>

#include "win32/System.h"

namespace win32 {
namespace {

// Pixels nobody drew read back as kWhite, so it is both the background and a drawn colour.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kFrame = 0xD8C1A5;
constexpr COLORREF kDots = 0xE0C0C0;

class Gdi : public ::testing::Test {
protected:
    // ResetGdi clears handles left by other tests. Window 7 gets a 220 x 420 surface, and the
    // provider looks windows up in windows_, so an unknown handle gives nullptr and erasing an
    // entry makes its window vanish.
    Gdi() {
        ResetGdi();
        windows_[7] = Surface(220, 420);
        SetWindowSurfaceProvider([this](HWND h) -> Surface* {
            auto it = windows_.find(h);
            return it == windows_.end() ? nullptr : &it->second;
        });
    }
    // Resetting again keeps this test's handles out of the next one.
    ~Gdi() override { ResetGdi(); }

    Surface& surface() { return windows_[7]; }

    // The way painting code draws one line: own pen in, line, previous pen back, own pen deleted.
    static void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, HDC hdc, COLORREF colour,
                         int32_t style) {
        // The previous pen goes back before the delete, because a pen that is still selected
        // cannot be deleted.
        const HPEN pen = CreatePen(style, 1, colour);
        const HGDIOBJ old = SelectObject(hdc, pen);
        MoveToEx(hdc, x1, y1);
        LineTo(hdc, x2, y2);
        SelectObject(hdc, old);
        DeleteObject(pen);
    }
    static void DrawFrameRect(const RECT& r, COLORREF colour, HDC hdc) {
        // The brush is never selected, so deleting it straight after FrameRect succeeds.
        const HBRUSH brush = CreateSolidBrush(colour);
        FrameRect(hdc, r, brush);
        DeleteObject(brush);
    }

    // std::map keeps element addresses stable across inserts, so a Surface pointer from the
    // provider stays valid until its entry is erased.
    std::map<HWND, Surface> windows_;
};

TEST_F(Gdi, SelectedTabOpensIntoTheContentPane) {
    const HDC hdc = GetDC(7);
    ASSERT_NE(hdc, 0);
    RECT tab{11, 41, 149, 61};
    // Each side moves out by one: {11, 41, 149, 61} becomes {10, 40, 150, 62}.
    InflateRect(tab, 1, 1);
    EXPECT_EQ(tab, (RECT{10, 40, 150, 62}));
    DrawFrameRect(tab, kFrame, hdc);
    // The white line runs down x = 149 from y 41, stopping short of 61. It overwrites the frame's
    // right column but keeps both corners in the frame colour.
    DrawLine(tab.right - 1, tab.top + 1, tab.right - 1, tab.bottom - 1, hdc, kWhite, PS_SOLID);
    EXPECT_EQ(ReleaseDC(7, hdc), 1);

    const Surface& s = surface();
    for (int32_t y = 41; y <= 60; ++y) EXPECT_EQ(s.GetPixel(149, y), kWhite) << y;
    EXPECT_EQ(s.GetPixel(149, 40), kFrame);
    EXPECT_EQ(s.GetPixel(149, 61), kFrame);
    // The rest of the frame: left column, top and bottom rows, all inside the rectangle.
    for (int32_t y = 40; y <= 61; ++y) EXPECT_EQ(s.GetPixel(10, y), kFrame);
    for (int32_t x = 10; x <= 149; ++x) {
        EXPECT_EQ(s.GetPixel(x, 40), kFrame);
        EXPECT_EQ(s.GetPixel(x, 61), kFrame);
    }
    // Right and bottom are exclusive, and FrameRect leaves the inside alone.
    EXPECT_EQ(s.GetPixel(150, 40), kWhite);
    EXPECT_EQ(s.GetPixel(10, 62), kWhite);
    EXPECT_EQ(s.GetPixel(11, 41), kWhite);
}

TEST_F(Gdi, DottedLinesDrawEveryOtherPixelFromTheStart) {
    const HDC hdc = GetDC(7);
    // A dotted line inks its first pixel and every second one after it. The end point 412 is left
    // out, so the last dot is at 410.
    DrawLine(0, 0, 0, 412, hdc, kDots, PS_DOT);  // down the left edge of a 412-pixel pane
    // The last dot is at x = 210. The crossing at (0, 350) is even on both lines, so the two
    // patterns agree there.
    DrawLine(0, 350, 211, 350, hdc, kDots, PS_DOT);
    ReleaseDC(7, hdc);
    const Surface& s = surface();
    for (int32_t y = 0; y < 420; ++y)
        EXPECT_EQ(s.GetPixel(0, y), y % 2 == 0 && y < 412 ? kDots : kWhite) << y;
    for (int32_t x = 0; x < 220; ++x)
        EXPECT_EQ(s.GetPixel(x, 350), x % 2 == 0 && x < 211 ? kDots : kWhite) << x;
}

TEST_F(Gdi, LineToLeavesTheEndPointUndrawnAndMovesThere) {
    struct Case {
        POINT from, to;
        std::vector<POINT> drawn;  // row by row
    };
    // The end point is never drawn, whichever way the line runs. The 6 x 2 slope steps down at x 2
    // and 5, and a zero-length line draws nothing yet still returns 1.
    const Case cases[] = {
        {{2, 2}, {5, 2}, {{2, 2}, {3, 2}, {4, 2}}},
        {{5, 2}, {2, 2}, {{3, 2}, {4, 2}, {5, 2}}},
        {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        {{0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {{4, 4}, {4, 0}, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
        {{3, 3}, {3, 3}, {}},
    };
    for (const auto& c : cases) {
        Surface& s = surface();
        s.Fill(kWhite);
        const HDC hdc = GetDC(7);
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        MoveToEx(hdc, c.from.x, c.from.y);
        EXPECT_EQ(LineTo(hdc, c.to.x, c.to.y), 1);
        POINT now;
        // The out point receives the previous position, which is where LineTo left it.
        MoveToEx(hdc, 0, 0, &now);
        EXPECT_EQ(now, c.to);
        ReleaseDC(7, hdc);
        std::vector<POINT> drawn;
        // An 8 x 6 scan covers every case's points. Scanning row by row matches the order of
        // drawn.
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (s.GetPixel(x, y) == RGB(0, 0, 0)) drawn.push_back({x, y});
        EXPECT_EQ(drawn, c.drawn) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
}

TEST_F(Gdi, LinesToFarOffPointsStopAtTheSurfaceEdge) {
    const HDC hdc = GetDC(7);
    MoveToEx(hdc, 0, 0);
    // Extreme end points are clipped to the surface, so both lines succeed, and the first inks the
    // diagonal, including (100, 100).
    EXPECT_EQ(LineTo(hdc, INT32_MAX, INT32_MAX), 1);
    EXPECT_EQ(LineTo(hdc, INT32_MIN, INT32_MIN), 1);
    ReleaseDC(7, hdc);
    EXPECT_EQ(surface().GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(surface().GetPixel(100, 100), RGB(0, 0, 0));
}

TEST_F(Gdi, SelectObjectHandsBackThePreviousObjectOfItsKind) {
    const HDC hdc = GetDC(7);
    const HPEN pen = CreatePen(PS_SOLID, 1, kFrame);
    const HBRUSH brush = CreateSolidBrush(kFrame);
    // A fresh context holds the stock black pen and white brush. Pens and brushes are swapped
    // separately, so the brush swap hands back the brush, not the pen.
    EXPECT_EQ(SelectObject(hdc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(hdc, brush), GetStockObject(WHITE_BRUSH));
    // A selected object stays alive: deleting it is refused until it is selected out.
    EXPECT_EQ(DeleteObject(pen), 0);
    EXPECT_EQ(SelectObject(hdc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_EQ(SelectObject(hdc, GetStockObject(WHITE_BRUSH)), brush);
    // Once selected out, each object deletes. The second delete fails because the handle is gone.
    EXPECT_EQ(DeleteObject(pen), 1);
    EXPECT_EQ(DeleteObject(brush), 1);
    EXPECT_EQ(DeleteObject(pen), 0);
    ReleaseDC(7, hdc);
}

TEST_F(Gdi, StockObjectsCannotBeDeleted) {
    for (int32_t which : {BLACK_PEN, WHITE_PEN, NULL_PEN, WHITE_BRUSH, NULL_BRUSH}) {
        EXPECT_EQ(DeleteObject(GetStockObject(which)), 0) << which;
    }
    // The black pen still draws after the attempt.
    const HDC hdc = GetDC(7);
    MoveToEx(hdc, 0, 0);
    LineTo(hdc, 2, 0);
    EXPECT_EQ(surface().GetPixel(1, 0), RGB(0, 0, 0));
    ReleaseDC(7, hdc);
    // Stock objects are not counted, so nothing remains.
    EXPECT_EQ(GdiObjectCount(), 0);
}

TEST_F(Gdi, RepeatedPaintingLeavesNothingBehind) {
    // This context lives across all three passes, while each pass takes and releases its own
    // window context.
    const HDC own = CreateOwnDC(7);
    for (int i = 0; i < 3; ++i) {
        const HDC hdc = GetDC(7);
        RECT r{20, 20, 60, 60};
        InflateRect(r, 1, 1);
        DrawFrameRect(r, kFrame, hdc);
        DrawLine(59, 21, 59, 59, hdc, kWhite, PS_SOLID);
        ReleaseDC(7, hdc);
        DrawLine(0, 0, 0, 100, own, kDots, PS_DOT);
    }
    // LiveDCCount stays 0 although the own context still exists, so it leaves own contexts out.
    EXPECT_EQ(GdiObjectCount(), 0);
    EXPECT_EQ(LiveDCCount(), 0);
    // The own context outlives ReleaseDC and still draws with the black pen it started with.
    EXPECT_EQ(ReleaseDC(7, own), 0);
    // Each DrawLine put the black pen back.
    EXPECT_EQ(SelectObject(own, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(DeleteOwnDC(own), 1);
}

TEST_F(Gdi, UnknownHandlesFailQuietly) {
    EXPECT_EQ(GetDC(99), 0);
    const HDC hdc = GetDC(7);
    const HPEN pen = CreatePen(PS_SOLID, 1, kFrame);
    // The failed release leaves the context alive; it is released at the end of the test.
    EXPECT_EQ(ReleaseDC(8, hdc), 0);  // not the window it came from
    EXPECT_EQ(SelectObject(12345, pen), 0);
    EXPECT_EQ(SelectObject(hdc, 12345), 0);
    EXPECT_EQ(SelectObject(hdc, hdc), 0);             // a context is not an object
    EXPECT_EQ(FrameRect(hdc, {0, 0, 5, 5}, pen), 0);  // a pen is not a brush
    EXPECT_EQ(LineTo(12345, 1, 1), 0);
    EXPECT_EQ(DeleteObject(12345), 0);
    // Pen style 42 is not one the code knows.
    EXPECT_EQ(CreatePen(42, 1, kFrame), 0);
    EXPECT_EQ(GetStockObject(99), 0);
    // A context whose window has gone draws nothing.
    windows_.erase(7);
    EXPECT_EQ(LineTo(hdc, 5, 5), 0);
    EXPECT_EQ(GetPixel(hdc, 0, 0), CLR_INVALID);
    // The release succeeds once; a second try finds no context.
    EXPECT_EQ(ReleaseDC(7, hdc), 1);
    EXPECT_EQ(ReleaseDC(7, hdc), 0);
    DeleteObject(pen);
    EXPECT_EQ(GdiObjectCount(), 0);
}

TEST_F(Gdi, WithoutAProviderOnlyTheScreenIsKnown) {
    // ResetGdi also drops the fixture's provider.
    ResetGdi();
    EXPECT_EQ(GetDC(7), 0);
    EXPECT_EQ(CreateOwnDC(7), 0);
    // The screen's context answers for the screen, even with nowhere to draw.
    ResetSystemFacts();
    System().dpi = 120;
    // Handle 0 is the screen, and its context needs no provider.
    const HDC screen = GetDC(0);
    ASSERT_NE(screen, 0);
    // LOGPIXELSX and LOGPIXELSY report System().dpi; HORZRES comes from the reset system facts.
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 120);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(12345, LOGPIXELSX), 0);
    EXPECT_EQ(LineTo(screen, 3, 3), 0);
    EXPECT_EQ(ReleaseDC(0, screen), 1);
    // Restores the default dpi for later tests.
    ResetSystemFacts();
}

}  // namespace
}  // namespace win32
