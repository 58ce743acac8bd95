// Device contexts, pens and brushes drawing on the windows' raster surfaces.
#pragma once

#include <cstdint>
#include <functional>

#include "win32/Surface.h"
#include "win32/Types.h"

namespace win32 {

// The window API's Boolean: nonzero is true.
using BOOL = int32_t;

// The window table tells painting where a window's pixels are: the surface of the window, or nullptr when
// there is no such window. It is asked at every drawing call, so a surface may move or be resized between
// calls. Without a provider every window is unknown.
using SurfaceProvider = std::function<Surface*(HWND)>;
void SetWindowSurfaceProvider(SurfaceProvider provider);

// Pen styles.
inline constexpr int32_t PS_SOLID = 0;
inline constexpr int32_t PS_DOT = 2;  // one pixel on, one off, starting on at the line's first pixel
inline constexpr int32_t PS_NULL = 5;

// Stock objects (GetStockObject). They are never deleted and not counted as live objects.
inline constexpr int32_t WHITE_BRUSH = 0;
inline constexpr int32_t LTGRAY_BRUSH = 1;
inline constexpr int32_t GRAY_BRUSH = 2;
inline constexpr int32_t DKGRAY_BRUSH = 3;
inline constexpr int32_t BLACK_BRUSH = 4;
inline constexpr int32_t NULL_BRUSH = 5;
inline constexpr int32_t WHITE_PEN = 6;
inline constexpr int32_t BLACK_PEN = 7;
inline constexpr int32_t NULL_PEN = 8;
HGDIOBJ GetStockObject(int32_t which);  // 0 for an unknown index

// A window's device context: black pen, white brush, position (0, 0). 0 when the window is unknown. The
// screen's context (hwnd 0) always exists; it draws where the provider puts the desktop, if anywhere.
HDC GetDC(HWND hwnd);
// 1 when hdc was taken from hwnd with GetDC, else 0. Objects still selected are not deleted with it.
int32_t ReleaseDC(HWND hwnd, HDC hdc);

// The device context a window keeps for its whole life (a picture box's hDC); ReleaseDC does not end it,
// DeleteOwnDC does. OwnDC holds one for as long as it lives.
HDC CreateOwnDC(HWND hwnd);
BOOL DeleteOwnDC(HDC hdc);
class OwnDC {
public:
    explicit OwnDC(HWND hwnd) : hdc_(CreateOwnDC(hwnd)) {}
    ~OwnDC() { DeleteOwnDC(hdc_); }
    OwnDC(const OwnDC&) = delete;
    OwnDC& operator=(const OwnDC&) = delete;
    HDC get() const { return hdc_; }

private:
    HDC hdc_;
};

HBRUSH CreateSolidBrush(COLORREF colour);
// Width 0 counts as 1; wider pens draw one pixel wide all the same.
HPEN CreatePen(int32_t style, int32_t width, COLORREF colour);
// The object of the same kind that was selected before, or 0 when hdc or obj is unknown.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// 0 for an unknown handle, a stock object, and an object still selected into a device context (which
// stays alive, so a live-object count shows the mistake instead of a context drawing with a dead pen).
BOOL DeleteObject(HGDIOBJ obj);

// The brush's colour as a one-pixel frame just inside the rectangle; 0 on an unknown handle.
int32_t FrameRect(HDC hdc, const RECT& rect, HBRUSH brush);
int32_t FillRect(HDC hdc, const RECT& rect, HBRUSH brush);
// Sets the current position; the old one is stored in *previous when given.
BOOL MoveToEx(HDC hdc, int32_t x, int32_t y, POINT* previous = nullptr);
// A line with the current pen from the current position up to, but not including, (x, y), which becomes
// the current position.
BOOL LineTo(HDC hdc, int32_t x, int32_t y);
COLORREF GetPixel(HDC hdc, int32_t x, int32_t y);  // CLR_INVALID outside the surface or on a bad handle
COLORREF SetPixel(HDC hdc, int32_t x, int32_t y, COLORREF colour);  // the colour set, or CLR_INVALID

// Device capabilities: the screen's size and resolution from the system facts, 0 for an unknown index or hdc.
inline constexpr int32_t HORZRES = 8;
inline constexpr int32_t VERTRES = 10;
inline constexpr int32_t BITSPIXEL = 12;
inline constexpr int32_t LOGPIXELSX = 88;
inline constexpr int32_t LOGPIXELSY = 90;
int32_t GetDeviceCaps(HDC hdc, int32_t index);

BOOL SetRect(RECT& rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
BOOL SetRectEmpty(RECT& rect);
BOOL InflateRect(RECT& rect, int32_t dx, int32_t dy);
BOOL OffsetRect(RECT& rect, int32_t dx, int32_t dy);

// Pens and brushes created and not yet deleted (stock objects excluded).
int32_t GdiObjectCount();
// Device contexts taken with GetDC and not yet released (own device contexts excluded).
int32_t LiveDCCount();

// Forgets every device context, object and the surface provider (tests).
void ResetGdi();

}  // namespace win32
