// Device contexts and drawing objects: a handle table over the windows' surfaces.
#include "win32/Gdi.h"

#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "win32/System.h"

namespace win32 {
namespace {

// Which of a context's two slots an object occupies: SelectObject puts a pen in the pen slot and a
// brush in the brush slot.
enum class Kind { Pen, Brush };

// A pen or brush. A brush also carries a style: the stock null brush has PS_NULL, and FrameRect
// and FillRect draw nothing with it. Stock objects are refused by DeleteObject and skipped by
// GdiObjectCount.
struct GdiObject {
    Kind kind;
    COLORREF colour;
    int32_t style = PS_SOLID;  // pens only
    bool stock = false;
};

// A context: its window (0 for the screen), the handles of the pen and brush selected into it, and
// the current position that MoveToEx and LineTo share, starting at (0, 0).
struct DeviceContext {
    HWND hwnd;
    bool own;  // a window's own context, ended by DeleteOwnDC rather than ReleaseDC
    HPEN pen;
    HBRUSH brush;
    POINT position{};
};

// Stock objects have fixed handles below every created one.
constexpr HGDIOBJ kStockBase = 0x10;
// Stock handles are kStockBase + index, 0x10 to 0x18, so every created handle from 0x100 up stays
// clear of them. For example, BLACK_PEN (7) is handle 0x17.
constexpr HGDIOBJ kFirstHandle = 0x100;

// Everything painting keeps between calls; ResetGdi starts it afresh.
struct GdiState {
    // Asked at every drawing call rather than kept per context, so a closed window makes its
    // contexts draw nothing.
    SurfaceProvider provider;
    std::unordered_map<HGDIOBJ, GdiObject> objects;
    std::unordered_map<HDC, DeviceContext> dcs;
    // One counter for contexts and objects, so that a context handle is never mistaken for an object.
    int32_t nextHandle = kFirstHandle;

    // The array order must match the stock constants, WHITE_BRUSH = 0 through NULL_PEN = 8,
    // because entry i becomes handle kStockBase + i.
    GdiState() {
        const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
        const GdiObject stock[] = {
            {Kind::Brush, white, PS_SOLID, true},
            {Kind::Brush, RGB(192, 192, 192), PS_SOLID, true},
            {Kind::Brush, RGB(128, 128, 128), PS_SOLID, true},
            {Kind::Brush, RGB(64, 64, 64), PS_SOLID, true},
            {Kind::Brush, black, PS_SOLID, true},
            {Kind::Brush, white, PS_NULL, true},
            {Kind::Pen, white, PS_SOLID, true},
            {Kind::Pen, black, PS_SOLID, true},
            {Kind::Pen, black, PS_NULL, true},
        };
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(stock)); ++i)
            objects.emplace(kStockBase + i, stock[i]);
    }

    // hwnd 0 skips the provider check, so the screen's context is made even without a provider.
    // Any other window must have a surface now, or the result is 0.
    HDC NewDC(HWND hwnd, bool own) {
        if (hwnd != 0 && (!provider || !provider(hwnd))) return 0;
        const HDC hdc = nextHandle++;
        // A new context starts with the stock black pen and white brush, so LineTo and
        // DeleteObject always find a selected object.
        dcs.emplace(hdc, DeviceContext{hwnd, own, kStockBase + BLACK_PEN, kStockBase + WHITE_BRUSH});
        return hdc;
    }

    DeviceContext* FindDC(HDC hdc) {
        auto it = dcs.find(hdc);
        return it == dcs.end() ? nullptr : &it->second;
    }
    GdiObject* FindObject(HGDIOBJ obj) {
        auto it = objects.find(obj);
        return it == objects.end() ? nullptr : &it->second;
    }
    // The pixels a context draws on now; nullptr once its window is gone.
    Surface* SurfaceOf(const DeviceContext& dc) const { return provider ? provider(dc.hwnd) : nullptr; }

    // Draws from the same counter as NewDC, so an object handle never equals a context handle.
    HGDIOBJ Add(GdiObject o) {
        const HGDIOBJ h = nextHandle++;
        objects.emplace(h, o);
        return h;
    }
};

// One table per process, built with its stock objects at first use.
GdiState& State() {
    static GdiState state;
    return state;
}

// The context, its surface and a brush for the rectangle calls; false when any of them is unknown.
struct BrushTarget {
    Surface* surface = nullptr;
    const GdiObject* brush = nullptr;
};
// The surface is null when the context, brush or window is unknown. A non-null surface implies a
// valid brush, so callers test only the surface.
BrushTarget ResolveBrush(HDC hdc, HBRUSH brush) {
    GdiState& s = State();
    DeviceContext* dc = s.FindDC(hdc);
    GdiObject* b = s.FindObject(brush);
    if (!dc || !b || b->kind != Kind::Brush) return {};
    return {s.SurfaceOf(*dc), b};
}

}  // namespace

void SetWindowSurfaceProvider(SurfaceProvider provider) {
    State().provider = std::move(provider);
}

// Only indexes 0 to 8 map to a handle. For example, 7 gives 0x17, while 9 or -1 gives 0.
HGDIOBJ GetStockObject(int32_t which) {
    return which >= WHITE_BRUSH && which <= NULL_PEN ? kStockBase + which : 0;
}

HDC GetDC(HWND hwnd) {
    return State().NewDC(hwnd, false);
}

// Refuses own contexts and a context taken for another window. Objects selected into it stay in
// the table.
int32_t ReleaseDC(HWND hwnd, HDC hdc) {
    GdiState& s = State();
    const DeviceContext* dc = s.FindDC(hdc);
    if (!dc || dc->own || dc->hwnd != hwnd) return 0;
    s.dcs.erase(hdc);
    return 1;
}

HDC CreateOwnDC(HWND hwnd) {
    return State().NewDC(hwnd, true);
}

BOOL DeleteOwnDC(HDC hdc) {
    GdiState& s = State();
    const DeviceContext* dc = s.FindDC(hdc);
    if (!dc || !dc->own) return 0;
    s.dcs.erase(hdc);
    return 1;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    return State().Add({Kind::Brush, colour});
}

// Width is ignored. Any style other than solid, dotted or null gives 0.
HPEN CreatePen(int32_t style, int32_t /*width*/, COLORREF colour) {
    if (style != PS_SOLID && style != PS_DOT && style != PS_NULL) return 0;
    return State().Add({Kind::Pen, colour, style});
}

// Returns the handle previously in that slot. Selecting the same object again returns the object
// itself.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    GdiState& s = State();
    DeviceContext* dc = s.FindDC(hdc);
    const GdiObject* o = s.FindObject(obj);
    if (!dc || !o) return 0;
    HGDIOBJ& slot = o->kind == Kind::Pen ? dc->pen : dc->brush;
    return std::exchange(slot, obj);
}

// Every context is searched, own ones included, so an object selected anywhere stays alive.
BOOL DeleteObject(HGDIOBJ obj) {
    GdiState& s = State();
    const GdiObject* o = s.FindObject(obj);
    if (!o || o->stock) return 0;
    for (const auto& [h, dc] : s.dcs)
        if (dc.pen == obj || dc.brush == obj) return 0;
    s.objects.erase(obj);
    return 1;
}

// A null-style brush draws nothing but still reports success. Only an unresolved context, brush or
// window gives 0.
int32_t FrameRect(HDC hdc, const RECT& rect, HBRUSH brush) {
    const BrushTarget t = ResolveBrush(hdc, brush);
    if (!t.surface) return 0;
    if (t.brush->style != PS_NULL) t.surface->FrameRect(rect, t.brush->colour);
    return 1;
}

int32_t FillRect(HDC hdc, const RECT& rect, HBRUSH brush) {
    const BrushTarget t = ResolveBrush(hdc, brush);
    if (!t.surface) return 0;
    if (t.brush->style != PS_NULL) t.surface->FillRect(rect, t.brush->colour);
    return 1;
}

// Needs no surface, so the position can be set even when the window has none.
BOOL MoveToEx(HDC hdc, int32_t x, int32_t y, POINT* previous) {
    DeviceContext* dc = State().FindDC(hdc);
    if (!dc) return 0;
    if (previous) *previous = dc->position;
    dc->position = {x, y};
    return 1;
}

// Without a surface the position is left unchanged. A null pen still moves the position to (x, y).
BOOL LineTo(HDC hdc, int32_t x, int32_t y) {
    GdiState& s = State();
    DeviceContext* dc = s.FindDC(hdc);
    if (!dc) return 0;
    Surface* surface = s.SurfaceOf(*dc);
    if (!surface) return 0;
    // The selected pen is always in the table, because DeleteObject refuses selected objects.
    const GdiObject& pen = s.objects.at(dc->pen);
    const POINT from = std::exchange(dc->position, POINT{x, y});
    if (pen.style == PS_NULL) return 1;

    surface->Line(from, {x, y}, pen.colour, pen.style == PS_DOT);
    return 1;
}

COLORREF GetPixel(HDC hdc, int32_t x, int32_t y) {
    GdiState& s = State();
    const DeviceContext* dc = s.FindDC(hdc);
    const Surface* surface = dc ? s.SurfaceOf(*dc) : nullptr;
    return surface ? surface->GetPixel(x, y) : CLR_INVALID;
}

// Succeeds only when the surface accepts the pixel, presumably one inside its bounds.
COLORREF SetPixel(HDC hdc, int32_t x, int32_t y, COLORREF colour) {
    GdiState& s = State();
    const DeviceContext* dc = s.FindDC(hdc);
    Surface* surface = dc ? s.SurfaceOf(*dc) : nullptr;
    return surface && surface->SetPixel(x, y, colour) ? colour : CLR_INVALID;
}

// The depth is fixed at 24 bits. The sizes and resolution are read from the system facts at each
// call.
int32_t GetDeviceCaps(HDC hdc, int32_t index) {
    if (!State().FindDC(hdc)) return 0;
    switch (index) {
        case HORZRES:
            return System().screenWidth;
        case VERTRES:
            return System().screenHeight;
        case BITSPIXEL:
            return 24;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return System().dpi;
        default:
            return 0;
    }
}

BOOL SetRect(RECT& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    rect = {left, top, right, bottom};
    return 1;
}

BOOL SetRectEmpty(RECT& rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

// Positive amounts grow the rectangle on every side, negative ones shrink it. For example, {10,
// 10, 20, 20} with dx 2 and dy 3 becomes {8, 7, 22, 23}.
BOOL InflateRect(RECT& rect, int32_t dx, int32_t dy) {
    rect = {rect.left - dx, rect.top - dy, rect.right + dx, rect.bottom + dy};
    return 1;
}

BOOL OffsetRect(RECT& rect, int32_t dx, int32_t dy) {
    rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    return 1;
}

int32_t GdiObjectCount() {
    int32_t n = 0;
    for (const auto& [h, o] : State().objects) n += o.stock ? 0 : 1;
    return n;
}

// Screen contexts from GetDC(0) count like any other, until released.
int32_t LiveDCCount() {
    int32_t n = 0;
    for (const auto& [h, dc] : State().dcs) n += dc.own ? 0 : 1;
    return n;
}

// The fresh state rebuilds the stock objects, restarts handles at 0x100 and has no provider.
void ResetGdi() {
    State() = GdiState();
}

}  // namespace win32
