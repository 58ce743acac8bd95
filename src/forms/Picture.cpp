// Loading pictures from files (PNG, Windows bitmaps) and from the program's resources.
#include "forms/Picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "forms/App.h"
#include "forms/Runtime.h"
#include "runtime/Error.h"
#include "runtime/Strings.h"

namespace forms {
namespace {

constexpr int32_t kResourceNotFound = 326;

[[noreturn]] void BadPicture(const std::filesystem::path& file, const std::string& why) {
    vb::Raise(FormErr::InvalidPicture, "LoadPicture", "Invalid picture: " + file.string() + " (" + why + ")");
}

// Both helpers read little-endian, and the caller must ensure the bytes exist. U32 widens the top
// byte before shifting it by 24, so a byte above 127 does not shift into a signed int's sign bit.
uint32_t U16(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// An uncompressed Windows bitmap of 1, 4, 8, 24 or 32 bits per pixel, bottom-up or top-down. Every offset
// and size comes from the file, so each is checked in 64-bit arithmetic against the bytes really there
// before anything is read: a bitmap that claims more than it holds is refused, never read past its end.
win32::Surface ReadBmp(const std::filesystem::path& file, const std::vector<unsigned char>& b) {
    // 54 bytes are the 14-byte file header plus the 40-byte info header. They cover every fixed
    // read below, the last being the colour count at offset 46 to 49.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') BadPicture(file, "not a bitmap");
    const uint64_t size = b.size();
    const uint64_t dataAt = U32(b, 10), headerSize = U32(b, 14);
    auto width = static_cast<int32_t>(U32(b, 18));
    auto rawHeight = static_cast<int32_t>(U32(b, 22));
    uint32_t bits = U16(b, 28), compression = U32(b, 30);
    // INT32_MIN is refused because negating it for a top-down height would overflow.
    if (headerSize < 40 || 14 + headerSize > size || width <= 0 || rawHeight == 0 ||
        rawHeight == INT32_MIN || width > 16384 || std::abs(rawHeight) > 16384)
        BadPicture(file, "unsupported header");
    // Only uncompressed pixels are accepted, or 32-bit pixels with compression 3.
    if (compression != 0 && !(compression == 3 && bits == 32)) BadPicture(file, "compressed bitmap");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        BadPicture(file, "unsupported depth");
    bool topDown = rawHeight < 0;
    int32_t height = topDown ? -rawHeight : rawHeight;
    std::vector<win32::COLORREF> palette;
    // A colour count of 0 means the full 2^bits, and larger counts are capped there. An 8-bit file
    // with count 0 needs 256 entries, which is 1024 bytes after the header.
    if (bits <= 8) {
        uint64_t colours = U32(b, 46);
        if (colours == 0) colours = uint64_t{1} << bits;
        // Entries past what the depth can index are never used.
        colours = std::min(colours, uint64_t{1} << bits);
        uint64_t at = 14 + headerSize;
        if (at + colours * 4 > size) BadPicture(file, "palette cut short");
        for (uint64_t i = 0; i < colours; ++i, at += 4)
            palette.push_back(win32::RGB(b[at + 2], b[at + 1], b[at]));
    }
    // Each row is padded to a multiple of 4 bytes. Width 3 at 24 bits is 72 bits, so (72 + 31) /
    // 32 = 3 words, which is 12 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    // dataAt is compared first so that size - dataAt cannot wrap below zero.
    if (dataAt > size || stride * static_cast<uint64_t>(height) > size - dataAt)
        BadPicture(file, "pixels cut short");
    win32::Surface s(width, height);
    for (int32_t row = 0; row < height; ++row) {
        // In a bottom-up file the first stored row is the image's last row.
        size_t line = dataAt + stride * static_cast<size_t>(topDown ? row : height - 1 - row);
        for (int32_t x = 0; x < width; ++x) {
            win32::COLORREF c = 0;
            if (bits >= 24) {
                size_t p = line + static_cast<size_t>(x) * (bits / 8);
                c = win32::RGB(b[p + 2], b[p + 1], b[p]);
            } else {
                size_t bit = static_cast<size_t>(x) * bits;
                // Pixels under 8 bits are packed from the high bits down. At 4 bits and x = 1, bit
                // is 4, so the byte is line + 0, the shift is 8 - 4 - 4 = 0 and the mask is 15. An
                // index past the palette gives 0.
                unsigned v = (b[line + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                c = v < palette.size() ? palette[v] : 0;
            }
            s.SetPixel(x, row, c);
        }
    }
    return s;
}

std::string Upper(std::string_view name) {
    return vb::UCase(name);
}

}  // namespace

// The data is shared and const, so copies of a Picture share one image.
Picture::Picture(win32::Surface image, Kind kind, std::string source, win32::POINT hotSpot)
    : data_(std::make_shared<const Data>(Data{std::move(image), kind, std::move(source), hotSpot})) {}

// A default Picture has no data and gets a shared empty surface.
const win32::Surface& Picture::Image() const {
    static const win32::Surface empty;
    return data_ ? data_->image : empty;
}

// An empty path gives an empty picture without error. A PNG signature selects ReadPng; any other
// file goes to ReadBmp, which refuses non-bitmaps.
Picture LoadPicture(const std::filesystem::path& file) {
    if (file.empty()) return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        vb::Raise(vb::ErrNum::FileNotFound, "LoadPicture", "File not found: " + file.string());
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> head(8);
    in.read(reinterpret_cast<char*>(head.data()), 8);
    if (in.gcount() >= 8 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G')
        return Picture(win32::Surface::ReadPng(file), Picture::Kind::Bitmap, file.string());
    // A file under 8 bytes leaves the stream failed, so clear it before seeking back.
    in.clear();
    in.seekg(0);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Picture(ReadBmp(file, bytes), Picture::Kind::Bitmap, file.string());
}

// Precedence is: the runtime's setting, then a non-empty environment variable, then "resources"
// under the application path.
std::filesystem::path ResourceDir() {
    if (auto& dir = TheRuntime().resourceDir) return *dir;
    if (const char* env = std::getenv("QAV_RESOURCES"); env && *env) return env;
    return App().Path() / "resources";
}

void SetResourceDir(std::filesystem::path dir) {
    TheRuntime().resourceDir = std::move(dir);
}

// Names are upper-cased and the cache key includes the type, so "arrow" and "ARROW" share an
// entry, while the same name as a bitmap and as a cursor are cached apart.
Picture LoadResPicture(std::string_view name, int type) {
    if (type != vbResBitmap && type != vbResIcon && type != vbResCursor)
        vb::Raise(vb::ErrNum::InvalidProcedureCall);
    std::string key = Upper(name);
    std::string cacheKey = std::to_string(type) + ":" + key;
    auto& cache = TheRuntime().resourceCache;
    if (auto it = cache.find(cacheKey); it != cache.end()) return it->second;

    // Icons and bitmaps both come from "bitmaps".
    std::filesystem::path folder = ResourceDir() / (type == vbResCursor ? "cursors" : "bitmaps");
    std::filesystem::path file = folder / (key + ".png");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        vb::Raise(kResourceNotFound, "LoadResPicture",
                  "Resource with identifier '" + std::string(name) + "' not found");
    win32::POINT hot{};
    if (type == vbResCursor) {
        // Hot spots: one line per cursor, "NAME x y".
        std::ifstream spots(folder / "hotspots.txt");
        std::string line;
        // Lines that fail to parse are skipped, and the last matching line wins. A missing
        // hotspots file leaves the hot spot at 0,0.
        while (std::getline(spots, line)) {
            std::istringstream fields(line);
            std::string n;
            win32::POINT p;
            if (fields >> n >> p.x >> p.y && Upper(n) == key) hot = p;
        }
    }
    Picture::Kind kind = type == vbResCursor ? Picture::Kind::Cursor
                         : type == vbResIcon ? Picture::Kind::Icon
                                             : Picture::Kind::Bitmap;
    // The picture's source is the upper-cased name, not the file path.
    Picture pic(win32::Surface::ReadPng(file), kind, key, hot);
    cache.emplace(cacheKey, pic);
    return pic;
}

}  // namespace forms
