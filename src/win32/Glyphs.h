// Where painted text finds the shapes of characters beyond the built-in ASCII glyphs: the console's Chinese
// face read from a bitmap font file, or a source a test puts in its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace win32 {

// A character's ink within its text cell: for every set pixel (x, y) of the bitmap, the pixel
// (left + x, top + y) counted from the cell's top-left corner.
struct Glyph {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> ink;  // width x height, row by row; non-zero is ink
    int32_t advance = 0;  // how far the face moves on after it, in pixels; 0 when the source does not say

    bool Ink(int32_t x, int32_t y) const { return ink[static_cast<size_t>(y) * width + x] != 0; }

    // The ink as one mask a row, bit x for column x, made at the first call: text is drawn by visiting only
    // the inked pixels. Null for a glyph wider than 64 pixels or with ink of the wrong size.
    const uint64_t* RowMasks() const;
    // RowMasks' store (left out of a glyph's initialiser: Glyph{left, top, width, height, ink, advance}).
    mutable std::vector<uint64_t> rowMasks_{};
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The character's glyph, or null when the source has none (text shows a box in its place). The glyph
    // stays valid as long as the source.
    virtual const Glyph* Find(char32_t c) = 0;
};

// The console's one face is 宋体 9 pt, 12 pixels at 96 dpi: wide characters 12 pixels across, half-width
// ones 6. A bitmap font with a 12-pixel strike (WenQuanYi Bitmap Song's 9 pt file) has exactly those
// metrics, so text laid out by the model's metrics fits, and its pixels are the same on every machine. A
// scalable font file is rendered at 12 pixels, without smoothing. The file is opened at the first glyph
// asked for; glyphs are kept once rendered. A file that cannot be read leaves every glyph missing, with
// one warning on standard error.
class FontFileGlyphs final : public GlyphSource {
public:
    explicit FontFileGlyphs(std::filesystem::path file);
    ~FontFileGlyphs() override;
    FontFileGlyphs(const FontFileGlyphs&) = delete;
    FontFileGlyphs& operator=(const FontFileGlyphs&) = delete;

    const Glyph* Find(char32_t c) override;
    const std::filesystem::path& File() const { return file_; }

    // Height of the text cell and the baseline's distance from its top, in pixels.
    static constexpr int32_t kPixelSize = 12;
    static constexpr int32_t kBaseline = 10;

private:
    struct Face;
    bool Open();

    std::filesystem::path file_;
    std::unique_ptr<Face> face_;
    bool tried_ = false;
    std::unordered_map<char32_t, std::unique_ptr<Glyph>> cache_;  // null: the font has no such glyph
};

// Where the Chinese face is read from: the environment variable QAV_CJK_FONT when set, otherwise the 9 pt
// strike of the Debian package xfonts-wqy.
std::filesystem::path CjkFontFile();

// The process's glyph source, a FontFileGlyphs of CjkFontFile() unless something else was put in place.
GlyphSource& Glyphs();
// Puts source in place of the process's glyph source (a test's fake); null goes back to the font file.
void SetGlyphSource(std::unique_ptr<GlyphSource> source);
// The process's glyph source becomes a fresh one reading file (a test points it at a missing file); an
// empty path goes back to CjkFontFile().
void SetCjkFontFile(const std::filesystem::path& file);
// Goes up whenever another glyph source is put in place, so that a kept picture of text knows it is stale.
uint64_t GlyphSourceGeneration();

}  // namespace win32
