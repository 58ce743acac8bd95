// An RGB raster in pixels: what every window paints on and what a screenshot is made of.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/Types.h"

namespace win32 {

// GetPixel's answer for a point outside the surface.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// A caption as labels, buttons and menus show it: "&" marks the next character as the access key and is
// not shown, "&&" shows one "&". The first mark counts; a "&" at the very end is dropped.
struct ShownCaption {
    std::string text;
    // Bytes of the access key's character in text; keyLength 0 when there is none.
    size_t keyOffset = 0;
    size_t keyLength = 0;
    std::string_view Key() const { return std::string_view(text).substr(keyOffset, keyLength); }
};
ShownCaption ShowCaption(std::string_view caption);

class Surface {
public:
    // Text cell of the built-in font: ASCII takes one cell, East Asian wide characters two, and so does any
    // other character the Chinese face draws wider than one cell.
    static constexpr int32_t kCellWidth = 6;
    static constexpr int32_t kCellHeight = 12;

    Surface() = default;
    // A negative size counts as 0.
    Surface(int32_t width, int32_t height, COLORREF fill = RGB(255, 255, 255));

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // CLR_INVALID outside the surface.
    COLORREF GetPixel(int32_t x, int32_t y) const;
    // False (and nothing drawn) outside the surface.
    bool SetPixel(int32_t x, int32_t y, COLORREF c) {
        if (!Contains(x, y)) return false;
        At(x, y) = c;
        return true;
    }

    void Fill(COLORREF c);
    // Every drawing call clips to the surface; right and bottom are exclusive.
    void FillRect(const RECT& r, COLORREF c);
    // A one-pixel outline just inside the rectangle.
    void FrameRect(const RECT& r, COLORREF c);
    // A one-pixel 3-D edge just inside the rectangle: topLeft along the top and left, bottomRight along the
    // bottom and right (shadow then light looks sunken, light then shadow raised).
    void Bevel(const RECT& r, COLORREF topLeft, COLORREF bottomRight);

    // A line from `from` up to, but not including, `to` (the window system's rule, so that joined lines do
    // not draw their common point twice). A dotted line draws every other pixel, starting with the first.
    void Line(POINT from, POINT to, COLORREF c, bool dotted = false);

    // A new size; with keepContent the top-left part stays and new pixels get the fill, otherwise all is
    // fill.
    void Resize(int32_t width, int32_t height, bool keepContent = true, COLORREF fill = RGB(255, 255, 255));

    // Copies src (or the part src of it) with its top-left at (x, y), clipped on both sides. Pixels of the
    // transparent colour are skipped, which is how masked bitmaps are laid over a background.
    void Blit(const Surface& src, int32_t x, int32_t y, std::optional<COLORREF> transparent = std::nullopt);
    void Blit(const Surface& src, const RECT& part, int32_t x, int32_t y,
              std::optional<COLORREF> transparent = std::nullopt);
    // A copy scaled to width x height (nearest pixel), for pictures stretched to their control.
    Surface Scaled(int32_t width, int32_t height) const;

    // Draws UTF-8 text with its cell's top-left at (x, y), glyph pixels only (the background shows through):
    // ASCII in the built-in glyphs, every other character from the process's glyph source (win32::Glyphs()).
    // Characters without a glyph show as a box so the text's extent stays visible. Bold text is drawn as
    // bitmap fonts were made bold, every glyph twice, the second time one pixel to the right; its advance
    // stays the same. Nothing is drawn outside clip (a label's own rectangle, say). Returns the width of the
    // text in pixels.
    int32_t DrawText(int32_t x, int32_t y, std::string_view utf8, COLORREF c,
                     std::optional<RECT> clip = std::nullopt, bool bold = false);
    // Draws a caption's shown text (ShowCaption) as DrawText does, its access key's character underlined on
    // the cell's bottom row. Returns the width of the shown text.
    int32_t DrawCaption(int32_t x, int32_t y, std::string_view caption, COLORREF c,
                        std::optional<RECT> clip = std::nullopt, bool bold = false);
    // Width in pixels DrawText would take (one line; line breaks are not interpreted).
    static int32_t TextWidth(std::string_view utf8);

    const std::vector<COLORREF>& Pixels() const {
        Own();
        return pixels_;
    }
    bool operator==(const Surface& other) const;

    // A mark of the present pixels: Stamp() gives it back until the surface is drawn on, filled, resized or
    // assigned to, and is 0 from then on (and on a surface never sealed). Marks are never reused, in any
    // surface, so a drawing that finds its own mark knows the pixels are still the ones it left.
    uint64_t Seal();
    uint64_t Stamp() const { return stamp_.value; }

    // PNG (8-bit RGB). Failures raise the runtime's errors: 75 when the file cannot be written, 53 when there
    // is no such file, 481 (invalid picture) when it is not a readable PNG or too large to hold.
    void WritePng(const std::filesystem::path& file) const;
    // Transparent and translucent pixels are laid over the background colour.
    static Surface ReadPng(const std::filesystem::path& file, COLORREF background = RGB(255, 255, 255));

private:
    // Windows are made and resized many times while a form is laid out, most before anything is drawn on
    // them: a surface of one colour holds its pixels only from the first call that reads or draws one.
    void Own() const {
        if (uniform_) MakeOwn();
    }
    void MakeOwn() const;
    COLORREF* Row(int32_t y) {
        Own();
        stamp_.value = 0;
        return pixels_.data() + static_cast<size_t>(y) * width_;
    }
    // Glyph ink given as one mask a row (bit col for column col, at most 64 columns) at (x, y), clipped to
    // k; bold draws it again one pixel to the right.
    void PlotMasks(int32_t x, int32_t y, const uint64_t* rows, int32_t width, int32_t height, COLORREF c,
                   const RECT& k, int32_t strikes);
    COLORREF& At(int32_t x, int32_t y) {
        Own();
        stamp_.value = 0;
        return pixels_[static_cast<size_t>(y) * width_ + x];
    }
    const COLORREF& At(int32_t x, int32_t y) const {
        Own();
        return pixels_[static_cast<size_t>(y) * width_ + x];
    }
    RECT Clip(const RECT& r) const;

    int32_t width_ = 0;
    int32_t height_ = 0;
    // While uniform_, every pixel is fill_ and pixels_ is not made yet.
    mutable std::vector<COLORREF> pixels_;
    mutable bool uniform_ = false;
    COLORREF fill_ = 0;
    // A copy's pixels are no longer the sealed ones' place: copies and assignments start unsealed.
    struct StampValue {
        uint64_t value = 0;
        StampValue() = default;
        StampValue(const StampValue&) {}
        StampValue& operator=(const StampValue&) {
            value = 0;
            return *this;
        }
    };
    StampValue stamp_;
};

}  // namespace win32
