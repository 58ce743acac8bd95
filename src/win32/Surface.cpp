// RGB raster surface: drawing primitives, the built-in text font and PNG files.
#include "win32/Surface.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <memory>
#include <string>

#include "runtime/Error.h"
#include "runtime/Utf8.h"
#include "win32/Glyphs.h"

namespace win32 {
namespace {

// 5 x 7 glyphs for ' ' to '~', one byte per column, bit 0 the top row.
constexpr std::array<std::array<uint8_t, 5>, 95> kGlyphs{{
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x08, 0x14, 0x54, 0x54, 0x3C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x00, 0x7F, 0x10, 0x28, 0x44}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x08, 0x04, 0x08, 0x10, 0x08},
}};
__extension__ typedef __int128 Wide;

// The same glyphs as one mask a row, bit col for column col.
constexpr int32_t kAsciiWidth = 5, kAsciiHeight = 7;
using AsciiRows = std::array<uint64_t, kAsciiHeight>;
constexpr std::array<AsciiRows, 95> kAsciiRows = [] {
    std::array<AsciiRows, 95> out{};
    for (size_t g = 0; g < out.size(); ++g)
        for (int32_t row = 0; row < kAsciiHeight; ++row)
            for (int32_t col = 0; col < kAsciiWidth; ++col)
                if ((kGlyphs[g][static_cast<size_t>(col)] >> row) & 1)
                    out[g][static_cast<size_t>(row)] |= uint64_t{1} << col;
    return out;
}();

// Glyph rows start this far below the cell's top, leaving room for accents above and descenders below.
constexpr int32_t kGlyphTop = 2;

// East Asian wide characters (ideographs, kana, hangul, full-width forms) take two cells, as in the
// console's fonts where a Chinese character is twice as wide as a Latin letter.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Text is measured as the face draws it. Beyond the East Asian wide characters the Chinese face draws many
// more across two cells: dashes, quotes, the ellipsis, arrows and the other symbols of the Chinese code
// page, as the console's own fonts did. Counted as one cell, such a character would run into the text after
// it, and right-aligned text out of its rectangle into the text beside it.
int32_t CellsOf(char32_t c) {
    if (c < 0x80) return 1;
    if (IsWide(c)) return 2;
    const Glyph* g = Glyphs().Find(c);
    return g && std::max(g->advance, g->left + g->width) > Surface::kCellWidth ? 2 : 1;
}

// n pixels of colour c from p. The C library's wide-character fill stores a whole vector register at a time
// (several times as fast as an element loop for a chart's backdrop); a wchar_t is a 32-bit unit here.
static_assert(sizeof(wchar_t) == sizeof(COLORREF));
void FillSpan(COLORREF* p, size_t n, COLORREF c) {
    if (n < 16) {
        std::fill_n(p, n, c);
        return;
    }
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(c), n);
}

// Whether a string is plain ASCII, so that each byte is one character of one cell.
bool IsAscii(std::string_view s) {
    for (const char ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

[[noreturn]] void BadPicture(const std::filesystem::path& file, const char* why) {
    vb::Raise(481, "Surface", "Invalid picture: " + file.string() + " (" + why + ")");
}

}  // namespace

Surface::Surface(int32_t width, int32_t height, COLORREF fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      uniform_(true),
      fill_(fill) {}

bool Surface::operator==(const Surface& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    if (uniform_ && other.uniform_) return fill_ == other.fill_ || Empty();
    return Pixels() == other.Pixels();
}

uint64_t Surface::Seal() {
    static std::atomic<uint64_t> last{0};
    stamp_.value = ++last;
    return stamp_.value;
}

COLORREF Surface::GetPixel(int32_t x, int32_t y) const {
    return Contains(x, y) ? At(x, y) : CLR_INVALID;
}

void Surface::MakeOwn() const {
    const size_t n = static_cast<size_t>(width_) * height_;
    pixels_.resize(n);
    FillSpan(pixels_.data(), n, fill_);
    uniform_ = false;
}

void Surface::Fill(COLORREF c) {
    stamp_.value = 0;
    if (uniform_)
        fill_ = c;
    else
        FillSpan(pixels_.data(), pixels_.size(), c);
}

RECT Surface::Clip(const RECT& r) const {
    RECT c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width_), std::min(r.bottom, height_)};
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

void Surface::FillRect(const RECT& r, COLORREF c) {
    const RECT k = Clip(r);
    if (k.left >= k.right || k.top >= k.bottom) return;
    const size_t w = static_cast<size_t>(k.width());
    if (w == static_cast<size_t>(width_)) {
        // Whole rows lie one after another.
        FillSpan(Row(k.top), w * static_cast<size_t>(k.height()), c);
        return;
    }
    for (int32_t y = k.top; y < k.bottom; ++y) FillSpan(Row(y) + k.left, w, c);
}

void Surface::FrameRect(const RECT& r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    FillRect({r.left, r.top, r.right, r.top + 1}, c);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, c);
    FillRect({r.left, r.top, r.left + 1, r.bottom}, c);
    FillRect({r.right - 1, r.top, r.right, r.bottom}, c);
}

void Surface::Bevel(const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    FillRect({r.left, r.top, r.right, r.top + 1}, topLeft);
    FillRect({r.left, r.top, r.left + 1, r.bottom}, topLeft);
    FillRect({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillRect({r.right - 1, r.top + 1, r.right, r.bottom}, bottomRight);
}

void Surface::Line(POINT from, POINT to, COLORREF c, bool dotted) {
    // Bresenham in 64 bits (far-off points cannot overflow). With a = |dx|, b = |dy| and i, j the steps taken
    // along x and y, the error term is a(1 + j) - b(1 + i); x steps when b(2i + 1) <= 2a(j + 1), y when
    // a(2j + 1) <= 2b(i + 1). Along the major axis every iteration steps, so the minor steps after k
    // iterations have a closed form; that lets a line starting far outside jump to where it meets the
    // surface, and the walk ends once it has left the surface for good.
    const int64_t a = std::llabs(int64_t{to.x} - from.x), b = std::llabs(int64_t{to.y} - from.y);
    const auto sign = [](int64_t d) -> int64_t { return (d > 0) - (d < 0); };
    const int64_t sx = sign(int64_t{to.x} - from.x), sy = sign(int64_t{to.y} - from.y);
    const bool xMajor = a >= b;
    const int64_t major = xMajor ? a : b, minor = xMajor ? b : a;
    // Products of two coordinates' spans need more than 64 bits.
    const auto minorSteps = [&](int64_t k) {
        return static_cast<int64_t>((2 * Wide{minor} * k + major) / (2 * Wide{major}));
    };
    // Iterations until coordinate p, moving by step, first lies in [0, size); 0 when it already does or never
    // will (the walk then ends at once as gone).
    const auto entry = [](int64_t p, int64_t step, int64_t size) -> int64_t {
        if (step > 0 && p < 0) return -p;
        if (step < 0 && p >= size) return p - size + 1;
        return 0;
    };
    const auto gone = [](int64_t p, int64_t step, int64_t size) {
        return step > 0 ? p >= size : step < 0 ? p < 0 : p < 0 || p >= size;
    };
    if (major == 0) return;

    const int64_t px0 = from.x, py0 = from.y;
    const int64_t majorEntry = xMajor ? entry(px0, sx, width_) : entry(py0, sy, height_);
    const int64_t minorTarget = xMajor ? entry(py0, sy, height_) : entry(px0, sx, width_);
    // Smallest k with minorSteps(k) >= minorTarget.
    const int64_t minorEntry =
        minorTarget == 0 || minor == 0
            ? 0
            : static_cast<int64_t>(std::min<Wide>(
                  (2 * Wide{major} * minorTarget - major + 2 * minor - 1) / (2 * minor), major));
    const int64_t k = std::min(std::max(majorEntry, minorEntry), major);

    const int64_t j = minorSteps(k);
    int64_t px = px0 + sx * (xMajor ? k : j), py = py0 + sy * (xMajor ? j : k);
    // The error term stays within the spans, though its two products do not.
    int64_t err = static_cast<int64_t>(xMajor ? Wide{a} * (1 + j) - Wide{b} * (1 + k)
                                              : Wide{a} * (1 + k) - Wide{b} * (1 + j));
    for (int64_t n = k; px != to.x || py != to.y; ++n) {
        if (gone(px, sx, width_) || gone(py, sy, height_)) break;
        if (!dotted || n % 2 == 0) SetPixel(static_cast<int32_t>(px), static_cast<int32_t>(py), c);
        const int64_t e2 = 2 * err;
        if (e2 >= -b) {
            err -= b;
            px += sx;
        }
        if (e2 <= a) {
            err += a;
            py += sy;
        }
    }
}

void Surface::Resize(int32_t width, int32_t height, bool keepContent, COLORREF fill) {
    stamp_.value = 0;
    if (uniform_ && (!keepContent || fill == fill_)) {
        // Kept or not, all of it is the one colour.
        width_ = std::max(width, 0);
        height_ = std::max(height, 0);
        fill_ = fill;
        return;
    }
    Surface next(width, height, fill);
    if (keepContent) next.Blit(*this, 0, 0);
    *this = std::move(next);
}

void Surface::Blit(const Surface& src, int32_t x, int32_t y, std::optional<COLORREF> transparent) {
    Blit(src, RECT{0, 0, src.width_, src.height_}, x, y, transparent);
}

void Surface::Blit(const Surface& src, const RECT& part, int32_t x, int32_t y,
                   std::optional<COLORREF> transparent) {
    // Clip the part to the source first, moving the destination with its top-left corner.
    const RECT s = src.Clip(part);
    x += s.left - part.left;
    y += s.top - part.top;
    // Then clip the destination rectangle to this surface and map back into the source.
    const RECT d = Clip({x, y, x + s.width(), y + s.height()});
    if (d.left >= d.right || d.top >= d.bottom) return;
    if (!transparent && &src != this) {
        // Rows of the source copied whole; a surface laid onto itself keeps the pixel-by-pixel order below.
        for (int32_t dy = d.top; dy < d.bottom; ++dy)
            std::memcpy(Row(dy) + d.left, &src.At(s.left + (d.left - x), s.top + (dy - y)),
                        static_cast<size_t>(d.width()) * sizeof(COLORREF));
        return;
    }
    for (int32_t dy = d.top; dy < d.bottom; ++dy) {
        const int32_t sy = s.top + (dy - y);
        for (int32_t dx = d.left; dx < d.right; ++dx) {
            const COLORREF c = src.At(s.left + (dx - x), sy);
            if (!transparent || c != *transparent) At(dx, dy) = c;
        }
    }
}

Surface Surface::Scaled(int32_t width, int32_t height) const {
    Surface out(width, height);
    if (Empty()) return out;
    for (int32_t y = 0; y < out.height_; ++y) {
        const auto sy = static_cast<int32_t>(static_cast<int64_t>(y) * height_ / out.height_);
        for (int32_t x = 0; x < out.width_; ++x)
            out.At(x, y) = At(static_cast<int32_t>(static_cast<int64_t>(x) * width_ / out.width_), sy);
    }
    return out;
}

void Surface::PlotMasks(int32_t x, int32_t y, const uint64_t* rows, int32_t width, int32_t height, COLORREF c,
                        const RECT& k, int32_t strikes) {
    // Only inked pixels are visited: the lowest set bit of what is left of the row, one after another.
    const int32_t row0 = std::max(0, k.top - y), row1 = std::min(height, k.bottom - y);
    for (int32_t s = 0; s < strikes; ++s) {
        const int32_t col0 = std::max(0, k.left - x - s), col1 = std::min(width, k.right - x - s);
        if (col0 >= col1) continue;
        const uint64_t below1 = col1 >= 64 ? ~uint64_t{0} : (uint64_t{1} << col1) - 1;
        const uint64_t keep = below1 & ~((uint64_t{1} << col0) - 1);
        for (int32_t row = row0; row < row1; ++row) {
            uint64_t ink = rows[row] & keep;
            if (!ink) continue;
            COLORREF* out = Row(y + row);
            const int32_t at = x + s;
            do {
                out[at + std::countr_zero(ink)] = c;
                ink &= ink - 1;
            } while (ink);
        }
    }
}

int32_t Surface::DrawText(int32_t x, int32_t y, std::string_view utf8, COLORREF c, std::optional<RECT> clip,
                          bool bold) {
    const RECT k = Clip(clip.value_or(RECT{0, 0, width_, height_}));
    const int32_t strikes = bold ? 2 : 1;
    const bool visible = k.left < k.right && k.top < k.bottom;
    auto plot = [&](int32_t px, int32_t py) {
        if (py < k.top || py >= k.bottom) return;
        for (int32_t s = 0; s < strikes; ++s)
            if (px + s >= k.left && px + s < k.right) At(px + s, py) = c;
    };
    int32_t pen = x;
    // One character: its glyph drawn at the pen, which moves on by its cells.
    const auto draw = [&](char32_t cp) {
        if (cp >= 0x20 && cp <= 0x7E) {
            if (visible)
                PlotMasks(pen, y + kGlyphTop, kAsciiRows[cp - 0x20].data(), kAsciiWidth, kAsciiHeight, c, k,
                          strikes);
            pen += kCellWidth;
            return;
        }
        if (cp < 0x20) {
            // Control characters take their cell and show nothing.
            pen += kCellWidth;
            return;
        }
        const Glyph* found = Glyphs().Find(cp);
        // A glyph too wide for the row masks (none of a 12-pixel face is) shows as a box like a missing one.
        const Glyph* glyph = found && (found->ink.empty() || found->RowMasks()) ? found : nullptr;
        const int32_t cells =
            cp < 0x80 || !(IsWide(cp) ||
                           (found && std::max(found->advance, found->left + found->width) > kCellWidth))
                ? 1
                : 2;
        const int32_t cellWidth = cells * kCellWidth;
        if (glyph) {
            if (visible && !glyph->ink.empty())
                PlotMasks(pen + glyph->left, y + glyph->top, glyph->RowMasks(), glyph->width, glyph->height, c,
                          k, strikes);
        } else {
            // No glyph: an outlined box where the character stands.
            const int32_t left = pen, right = pen + cellWidth - 2, top = y + kGlyphTop - 1,
                          bottom = y + kCellHeight - 2;
            for (int32_t px = left; px <= right; ++px) plot(px, top), plot(px, bottom);
            for (int32_t py = top; py <= bottom; ++py) plot(left, py), plot(right, py);
        }
        pen += cellWidth;
    };
    if (IsAscii(utf8)) {
        for (const char ch : utf8) draw(static_cast<char32_t>(ch));
    } else {
        for (const char32_t cp : vb::utf8::Decode(utf8)) draw(cp);
    }
    return pen - x;
}

ShownCaption ShowCaption(std::string_view caption) {
    ShownCaption shown;
    shown.text.reserve(caption.size());
    bool marked = false;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            shown.text += caption[i];
            continue;
        }
        if (++i == caption.size()) break;
        if (caption[i] == '&') {
            shown.text += '&';
            continue;
        }
        // The key is one whole character, however many bytes it takes.
        const size_t length = vb::utf8::ByteOffset(caption.substr(i), 1);
        if (!marked) {
            marked = true;
            shown.keyOffset = shown.text.size();
            shown.keyLength = length;
        }
        shown.text.append(caption.substr(i, length));
        i += length - 1;
    }
    return shown;
}

int32_t Surface::DrawCaption(int32_t x, int32_t y, std::string_view caption, COLORREF c,
                             std::optional<RECT> clip, bool bold) {
    const ShownCaption shown = ShowCaption(caption);
    const int32_t width = DrawText(x, y, shown.text, c, clip, bold);
    if (shown.keyLength) {
        const int32_t from = x + TextWidth(std::string_view(shown.text).substr(0, shown.keyOffset));
        const int32_t line = y + kCellHeight - 1;
        RECT underline{from, line, from + TextWidth(shown.Key()), line + 1};
        if (clip) {
            underline.left = std::max(underline.left, clip->left);
            underline.right = std::min(underline.right, clip->right);
            if (line < clip->top || line >= clip->bottom) underline.right = underline.left;
        }
        FillRect(underline, c);
    }
    return width;
}

int32_t Surface::TextWidth(std::string_view utf8) {
    if (IsAscii(utf8)) return static_cast<int32_t>(utf8.size()) * kCellWidth;
    int32_t cells = 0;
    for (const char32_t cp : vb::utf8::Decode(utf8)) cells += CellsOf(cp);
    return cells * kCellWidth;
}

void Surface::WritePng(const std::filesystem::path& file) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb;
    rgb.reserve(Pixels().size() * 3);
    for (COLORREF c : Pixels()) rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
    if (Empty() || !png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr)) {
        const std::string why = Empty() ? "empty image" : image.message;
        png_image_free(&image);
        vb::Raise(vb::ErrNum::PathFileAccess, "Surface", "Cannot write " + file.string() + ": " + why);
    }
}

Surface Surface::ReadPng(const std::filesystem::path& file, COLORREF background) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) vb::Raise(vb::ErrNum::FileNotFound, "Surface");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The simplified API owns its decoder state; png_image_free releases it on every way out.
    struct Release {
        png_image* p;
        ~Release() { png_image_free(p); }
    } release{&image};
    if (!png_image_begin_read_from_file(&image, file.c_str())) BadPicture(file, image.message);
    // Far beyond any screen; a file claiming more is refused before anything is allocated for it.
    constexpr uint64_t kMaxPixels = uint64_t{1} << 26;
    if (uint64_t{image.width} * image.height > kMaxPixels) BadPicture(file, "too large");
    image.format = PNG_FORMAT_RGB;
    // Translucent pixels are composed onto what the buffer holds: the background colour.
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        rgb[i] = GetRValue(background);
        rgb[i + 1] = GetGValue(background);
        rgb[i + 2] = GetBValue(background);
    }
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) BadPicture(file, image.message);

    Surface out(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
    out.Own();
    for (size_t i = 0; i < out.pixels_.size(); ++i)
        out.pixels_[i] = RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return out;
}

}  // namespace win32
