// The glyph source of painted text: the Chinese face read with FreeType, and the process's current source.
#include "win32/Glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <iostream>

namespace win32 {

// Owns FreeType's library and the face opened in it. The face is freed first because it belongs to
// the library.
struct FontFileGlyphs::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Bit x of row y is set for ink at (x, y). For example, a 3-wide row with ink 1, 0, 1 gives mask
// 5. The masks are rebuilt only when their count differs from height.
const uint64_t* Glyph::RowMasks() const {
    if (width <= 0 || width > 64 || height <= 0 || ink.size() != static_cast<size_t>(width) * height)
        return nullptr;
    if (rowMasks_.size() != static_cast<size_t>(height)) {
        rowMasks_.assign(static_cast<size_t>(height), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (Ink(x, y)) rowMasks_[static_cast<size_t>(y)] |= uint64_t{1} << x;
    }
    return rowMasks_.data();
}

FontFileGlyphs::FontFileGlyphs(std::filesystem::path file) : file_(std::move(file)) {}

FontFileGlyphs::~FontFileGlyphs() = default;

// tried_ makes the first call the only attempt, so a bad file warns once. Later calls just report
// whether a face was kept.
bool FontFileGlyphs::Open() {
    if (tried_) return face_ != nullptr;
    tried_ = true;
    auto face = std::make_unique<Face>();
    const char* why = nullptr;
    if (FT_Init_FreeType(&face->library)) {
        why = "FreeType cannot start";
    } else if (std::error_code ec; !std::filesystem::is_regular_file(file_, ec)) {
        why = "is missing";
    } else if (FT_New_Face(face->library, file_.c_str(), 0, &face->face)) {
        why = "cannot be read as a font";
    } else {
        // A bitmap font has strikes of fixed sizes: take the one of the console's pixel size.
        FT_Face f = face->face;
        bool sized = false;
        // y_ppem is in 26.6 fixed point, and adding 32 before dividing by 64 rounds to the nearest
        // pixel: 768 gives 12. Fixed strikes are tried before scaling a scalable font.
        for (FT_Int i = 0; i < f->num_fixed_sizes && !sized; ++i)
            if ((f->available_sizes[i].y_ppem + 32) / 64 == kPixelSize) sized = FT_Select_Size(f, i) == 0;
        if (!sized && FT_IS_SCALABLE(f)) sized = FT_Set_Pixel_Sizes(f, 0, kPixelSize) == 0;
        if (!sized) why = "has no 12-pixel size";
    }
    if (why) {
        std::cerr << "qav: the Chinese font " << file_.string() << ' ' << why
                  << "; text beyond ASCII is drawn as boxes (install xfonts-wqy or set QAV_CJK_FONT)\n";
        return false;
    }
    face_ = std::move(face);
    return true;
}

// Misses are cached as null too, so a character the font lacks is looked up once.
const Glyph* FontFileGlyphs::Find(char32_t c) {
    if (auto it = cache_.find(c); it != cache_.end()) return it->second.get();
    std::unique_ptr<Glyph> glyph;
    if (Open()) {
        FT_Face f = face_->face;
        const FT_UInt index = FT_Get_Char_Index(f, c);
        if (index != 0 && FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
            const FT_Bitmap& b = f->glyph->bitmap;
            glyph = std::make_unique<Glyph>();
            glyph->left = f->glyph->bitmap_left;
            // bitmap_top is the rows from the baseline up to the bitmap's top row. For example, 9
            // places the bitmap at row 10 − 9 = 1 of the cell.
            glyph->top = kBaseline - f->glyph->bitmap_top;
            glyph->width = static_cast<int32_t>(b.width);
            glyph->height = static_cast<int32_t>(b.rows);
            // Advances are in 1/64 pixel, so 768 becomes 12.
            glyph->advance = static_cast<int32_t>(f->glyph->advance.x / 64);
            glyph->ink.resize(static_cast<size_t>(b.width) * b.rows);
            for (unsigned y = 0; y < b.rows; ++y) {
                // The row start uses the signed pitch, which also covers bitmaps stored bottom row
                // first.
                const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
                for (unsigned x = 0; x < b.width; ++x) {
                    // Monochrome rows hold 8 pixels a byte, leftmost in the high bit: x = 9 is
                    // byte 1, bit 6. Grey bitmaps count 128 and above as ink.
                    const bool on =
                        b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x] >= 128;
                    glyph->ink[static_cast<size_t>(y) * b.width + x] = on;
                }
            }
        }
    }
    return cache_.emplace(c, std::move(glyph)).first->second.get();
}

std::filesystem::path CjkFontFile() {
    // An empty QAV_CJK_FONT counts as unset.
    if (const char* file = std::getenv("QAV_CJK_FONT"); file && *file) return file;
    return "/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf";
}

namespace {

// Null until Glyphs() or a setter fills it.
std::unique_ptr<GlyphSource>& Current() {
    static std::unique_ptr<GlyphSource> source;
    return source;
}

uint64_t generation = 0;

}  // namespace

// Made on demand, so after SetGlyphSource(nullptr) the next call reads CjkFontFile() again.
GlyphSource& Glyphs() {
    auto& source = Current();
    if (!source) source = std::make_unique<FontFileGlyphs>(CjkFontFile());
    return *source;
}

// The replaced source is destroyed here, and its glyphs with it.
void SetGlyphSource(std::unique_ptr<GlyphSource> source) {
    Current() = std::move(source);
    ++generation;
}

void SetCjkFontFile(const std::filesystem::path& file) {
    Current() = std::make_unique<FontFileGlyphs>(file.empty() ? CjkFontFile() : file);
    ++generation;
}

uint64_t GlyphSourceGeneration() {
    return generation;
}

}  // namespace win32
