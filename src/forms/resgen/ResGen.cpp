// Draws the program's bitmaps and cursor into resources/: picture-button states, the hand cursor, and the
// dashboard's design pictures. Run by the qav_resources target; the PNG files it writes are kept in the tree.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win32/Surface.h"

namespace {

using win32::COLORREF;
using win32::RECT;
using win32::RGB;
using win32::Surface;

// Transparent parts of the cursor.
constexpr COLORREF kClear = RGB(255, 0, 255);

// Owns a FreeType library and one face for the whole run; a font that can't be opened ends the
// process with status 1. A face with fixed bitmap strikes uses its first strike, and a scalable
// one is set to 12 pixels, so glyphs fit the 12-pixel line that Text assumes.
struct Face {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit Face(const char* file) {
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, file, 0, &face)) {
            std::fprintf(stderr, "cannot open font %s\n", file);
            std::exit(1);
        }
        if (face->num_fixed_sizes > 0) {
            FT_Select_Size(face, 0);
        } else {
            FT_Set_Pixel_Sizes(face, 0, 12);
        }
    }
    // The face is released before the library that created it.
    ~Face() {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
};

// Reads UTF-8: the lead byte gives the length (below 0x80 one byte, below 0xE0 two, below 0xF0
// three, otherwise four), keeps its payload bits, then shifts in six bits per following byte.
// Example: C3 A9 has n = 2, cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
std::vector<char32_t> Decode(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

// Sums each glyph's advance, which FreeType gives in 26.6 fixed point, so >> 6 yields whole pixels
// (768 becomes 12). It loads with the same flags as Text and skips the same unloadable characters,
// so the width Button centres on matches what Text draws.
int TextWidth(Face& f, const std::string& text) {
    int w = 0;
    for (char32_t cp : Decode(text)) {
        if (FT_Load_Char(f.face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
        w += static_cast<int>(f.face->glyph->advance.x >> 6);
    }
    return w;
}

// Text with its 12-pixel line's top-left at (x, y).
void Text(Surface& s, Face& f, int x, int y, const std::string& text, COLORREF c) {
    // The baseline sits 10 pixels below the line's top; each glyph is placed by its bitmap_top, so
    // a glyph with bitmap_top 10 starts exactly at y.
    int baseline = y + 10;
    for (char32_t cp : Decode(text)) {
        if (FT_Load_Char(f.face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
        FT_GlyphSlot g = f.face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col) {
                // Mono bitmaps pack eight pixels per byte, most significant bit first, and pitch
                // is the row length in bytes, so column 11 is bit 4 of byte 1; other pixel modes
                // hold one grey byte per column, and above 127 counts as on.
                unsigned char byte = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col / 8];
                bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO
                              ? (byte >> (7 - col % 8)) & 1
                              : bm.buffer[row * static_cast<unsigned>(bm.pitch) + col] > 127;
                if (on)
                    s.SetPixel(x + g->bitmap_left + static_cast<int>(col),
                               baseline - g->bitmap_top + static_cast<int>(row), c);
            }
        // The pen moves by the advance, not the bitmap width, so spacing follows the font's
        // metrics.
        x += static_cast<int>(g->advance.x >> 6);
    }
}

// Blends each channel linearly: t = 0 gives a, t = 1 gives b, and the + 0.5 rounds before
// truncation (0 and 255 at t = 0.5 give 128).
COLORREF Mix(COLORREF a, COLORREF b, double t) {
    auto m = [t](int x, int y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5); };
    return RGB(m(win32::GetRValue(a), win32::GetRValue(b)), m(win32::GetGValue(a), win32::GetGValue(b)),
               m(win32::GetBValue(a), win32::GetBValue(b)));
}

// One row per y with t = y / (h - 1), so the first row is exactly `top` and the last exactly
// `bottom`; a one-row surface uses t = 0 instead of dividing by zero. With h = 21, row 10 gets t =
// 0.5.
Surface Vertical(int w, int h, COLORREF top, COLORREF bottom) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        s.FillRect(RECT{0, y, w, y + 1}, Mix(top, bottom, h > 1 ? double(y) / (h - 1) : 0));
    return s;
}

// The same gradient as Vertical, one column at a time from left to right.
Surface Horizontal(int w, int h, COLORREF left, COLORREF right) {
    Surface s(w, h);
    for (int x = 0; x < w; ++x)
        s.FillRect(RECT{x, 0, x + 1, h}, Mix(left, right, w > 1 ? double(x) / (w - 1) : 0));
    return s;
}

// One button state: the face gradient, the one-pixel border, the caption colour, and `shift`, the
// pixels by which the caption moves right and down (1 only for the pressed state).
struct Look {
    COLORREF faceTop, faceBottom, rim, text;
    int shift;
};

// The five states: normal, default, hot, pressed, disabled.
const Look kLooks[5] = {
    {RGB(250, 250, 250), RGB(226, 228, 232), RGB(28, 52, 120), RGB(28, 52, 120), 0},
    {RGB(120, 168, 232), RGB(52, 104, 192), RGB(24, 60, 140), RGB(255, 255, 255), 0},
    {RGB(255, 252, 240), RGB(250, 236, 206), RGB(232, 140, 36), RGB(28, 52, 120), 0},
    {RGB(232, 216, 184), RGB(214, 196, 160), RGB(232, 140, 36), RGB(28, 52, 120), 1},
    {RGB(246, 246, 246), RGB(230, 230, 230), RGB(170, 170, 170), RGB(160, 160, 160), 0},
};

// Draws a 62 by 21 button: gradient face, border, cleared corners, then the caption centred on its
// measured width. Example: a 24-pixel caption starts at x = (62 - 24) / 2 = 19, or 20 when
// pressed.
Surface Button(Face& f, const std::string& caption, const Look& look) {
    Surface s = Vertical(62, 21, look.faceTop, look.faceBottom);
    s.FrameRect(RECT{0, 0, 62, 21}, look.rim);
    // Rounded corners: the four corner pixels take the face colour of the row.
    for (auto [x, y] : {std::pair{0, 0}, {61, 0}, {0, 20}, {61, 20}}) s.SetPixel(x, y, RGB(255, 255, 255));
    int w = TextWidth(f, caption);
    Text(s, f, (62 - w) / 2 + look.shift, 4 + look.shift, caption, look.text);
    return s;
}

// A hand with a pointing finger; its tip at (6, 0).
Surface Hand() {
    // Each string is one row from y = 0; 'X' is a black pixel and 'o' a white one, and a blank
    // stays kClear. Row 0 has its X at columns 5 and 6, which gives the tip at (6, 0).
    const char* rows[] = {
        "     XX         ",  "    XooX        ",  "    XooX        ",  "    XooX        ",
        "    XooX        ",  "    XooXXX      ",  "    XooXooXXX   ",  "    XooXooXooXX ",
        " XX XooXooXooXoX",  "XooXXooooooooXoX",  "XoooXoooooooooooX", " XooXoooooooooooX",
        "  XoXoooooooooooX", "  XooooooooooooX ", "   XoooooooooooX ", "   XooooooooooX  ",
        "    XoooooooooX  ", "    XoooooooooX  ", "     XXXXXXXXX   ",
    };
    // Starting from kClear leaves every pixel the drawing doesn't touch transparent.
    Surface s(32, 32, kClear);
    int y = 0;
    for (const char* r : rows) {
        for (int x = 0; r[x]; ++x) {
            if (r[x] == 'X') s.SetPixel(x, y, RGB(0, 0, 0));
            if (r[x] == 'o') s.SetPixel(x, y, RGB(255, 255, 255));
        }
        ++y;
    }
    return s;
}

// The arrow is six one-pixel columns; column 4 + i spans rows 2 + i to 13 - i (the right and
// bottom edges are exclusive), so the heights 12, 10, 8, 6, 4 and 2 form a right-pointing
// triangle. Otherwise an 8 by 8 square is drawn inside a one-pixel rim.
Surface Icon(COLORREF fill, COLORREF rim, bool arrow) {
    Surface s(16, 16, RGB(255, 255, 255));
    if (arrow) {
        for (int i = 0; i < 6; ++i) s.FillRect(RECT{4 + i, 2 + i, 5 + i, 14 - i}, fill);
    } else {
        s.FillRect(RECT{4, 4, 12, 12}, fill);
        s.FrameRect(RECT{3, 3, 13, 13}, rim);
    }
    return s;
}

// Two nested frames make a two-pixel ring; the white block then cuts a gap at the top right, and
// the two bars drawn after it form the arrowhead there. The arrowhead must come after the gap, or
// the white block would erase it.
Surface RefreshIcon() {
    Surface s(16, 16, RGB(255, 255, 255));
    COLORREF c = RGB(52, 120, 60);
    s.FrameRect(RECT{3, 3, 13, 13}, c);
    s.FrameRect(RECT{4, 4, 12, 12}, c);
    s.FillRect(RECT{10, 2, 15, 7}, RGB(255, 255, 255));
    s.FillRect(RECT{10, 1, 14, 3}, c);
    s.FillRect(RECT{12, 1, 14, 6}, c);
    return s;
}

}  // namespace

// Returns 2 on a wrong argument count; Face exits with 1 if the font can't be read.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <12-pixel CJK bitmap font> <resources folder>\n", argv[0]);
        return 2;
    }
    Face font(argv[1]);
    std::filesystem::path out = argv[2];
    // Both folders are made before any file is written; an existing folder is no error.
    std::filesystem::create_directories(out / "bitmaps");
    std::filesystem::create_directories(out / "cursors");
    auto save = [&](const std::string& name, const Surface& s) {
        s.WritePng(out / "bitmaps" / (name + ".png"));
    };

    // Each family gets five files, numbered 1 to 5 in the order of kLooks, so BTN_CX_3 is the hot
    // state of the first family.
    const std::pair<const char*, const char*> families[] = {
        {"CX", "查询"}, {"BBSZ", "报表设置"}, {"BBDL", "报表导入"}};
    for (auto [family, caption] : families)
        for (int state = 1; state <= 5; ++state)
            save(std::string("BTN_") + family + "_" + std::to_string(state),
                 Button(font, caption, kLooks[state - 1]));

    Hand().WritePng(out / "cursors" / "HAND.png");
    // The hotspot written here must match the fingertip drawn in Hand.
    std::ofstream(out / "cursors" / "hotspots.txt") << "HAND 6 0\n";

    COLORREF deep = RGB(36, 78, 150), light = RGB(165, 193, 216), pale = RGB(235, 243, 252);
    Surface logo = Horizontal(392, 62, deep, RGB(70, 120, 190));
    Text(logo, font, 20, 25, "QAV 米德报表主控台", RGB(255, 255, 255));
    save("DASH_LOGO", logo);
    save("DASH_SCRETH", Horizontal(22, 62, RGB(70, 120, 190), RGB(70, 120, 190)));
    Surface mark = Horizontal(103, 62, RGB(70, 120, 190), deep);
    Text(mark, font, 28, 25, "Halvex", RGB(255, 255, 255));
    save("DASH_HALVEX", mark);
    save("DASH_HEAD", Vertical(194, 27, RGB(250, 252, 255), light));
    save("DASH_XXKB", Vertical(1, 27, RGB(250, 252, 255), light));
    // Both columns are filled explicitly, so the result doesn't depend on the surface's starting
    // colour.
    Surface sep(2, 27);
    sep.FillRect(RECT{0, 0, 1, 27}, RGB(140, 170, 200));
    sep.FillRect(RECT{1, 0, 2, 27}, RGB(255, 255, 255));
    save("DASH_LINE", sep);
    save("DASH_REFRESH", RefreshIcon());
    save("DASH_LEFTBACK", Vertical(194, 567, pale, RGB(214, 229, 245)));
    save("DASH_LEFTLINE", Vertical(1, 191, light, light));
    save("DASH_LINK", Icon(RGB(74, 93, 143), light, false));
    save("DASH_SEP", Horizontal(173, 27, light, pale));
    save("DASH_PIC", Vertical(194, 276, RGB(214, 229, 245), RGB(120, 160, 210)));
    save("DASH_TITLEBAND", Vertical(1, 23, RGB(250, 252, 255), light));
    save("DASH_EX", Vertical(177, 76, RGB(228, 242, 255), RGB(200, 222, 245)));
    save("DASH_TOOL", Icon(RGB(232, 140, 36), light, true));
    // Equal end colours make these solid strips, so choosing Vertical or Horizontal makes no
    // difference.
    save("DASH_HORI", Vertical(1, 8, RGB(192, 192, 224), RGB(192, 192, 224)));
    save("DASH_VER", Vertical(8, 1, RGB(192, 192, 224), RGB(192, 192, 224)));
    return 0;
}
