// Basic window-system types: handles, rectangles, points and colours.
#pragma once

#include <cstdint>

namespace win32 {

// Window handles are small integers (the console passes them around as Long values); 0 is no window.
using HWND = int32_t;
// Device contexts and GDI objects are handles too; 0 is none.
using HDC = int32_t;
using HGDIOBJ = int32_t;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;

struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const RECT&) const = default;
};

struct POINT {
    int32_t x = 0, y = 0;
    bool operator==(const POINT&) const = default;
};

// Colours as the console writes them: &HBBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) {
    return static_cast<uint8_t>(c & 0xFF);
}
constexpr uint8_t GetGValue(COLORREF c) {
    return static_cast<uint8_t>((c >> 8) & 0xFF);
}
constexpr uint8_t GetBValue(COLORREF c) {
    return static_cast<uint8_t>((c >> 16) & 0xFF);
}

}  // namespace win32
