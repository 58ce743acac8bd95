// Pictures: bitmaps, icons and cursors loaded from files or from the program's own resources.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "win32/Surface.h"
#include "win32/Types.h"

namespace forms {

// LoadResPicture's resource kinds.
inline constexpr int vbResBitmap = 0;
inline constexpr int vbResIcon = 1;
inline constexpr int vbResCursor = 2;

// A picture value; copies share the image. The empty picture is the original's Nothing.
class Picture {
public:
    enum class Kind { None, Bitmap, Icon, Cursor };

    Picture() = default;
    Picture(win32::Surface image, Kind kind, std::string source, win32::POINT hotSpot = {});

    explicit operator bool() const noexcept { return static_cast<bool>(data_); }
    Kind Type() const noexcept { return data_ ? data_->kind : Kind::None; }
    // The pixels; an empty surface for Nothing.
    const win32::Surface& Image() const;
    int32_t PixelWidth() const { return Image().Width(); }
    int32_t PixelHeight() const { return Image().Height(); }
    // Where it came from: the resource name, or the file's path. Tests and the view read which picture shows.
    std::string Source() const { return data_ ? data_->source : std::string(); }
    // A cursor's hot spot in pixels.
    win32::POINT HotSpot() const { return data_ ? data_->hotSpot : win32::POINT{}; }

    // The same picture object (as the original compared object references).
    bool operator==(const Picture& o) const noexcept { return data_ == o.data_; }

private:
    struct Data {
        win32::Surface image;
        Kind kind = Kind::None;
        std::string source;
        win32::POINT hotSpot;
    };
    std::shared_ptr<const Data> data_;
};

// A picture file (PNG or Windows bitmap). An empty path gives Nothing; a missing file is error 53, a file
// that is no picture error 481.
Picture LoadPicture(const std::filesystem::path& file);

// A resource of the program by name, without regard to case: bitmaps are resources/bitmaps/<NAME>.png,
// cursors resources/cursors/<NAME>.png with their hot spots in resources/cursors/hotspots.txt. A name the
// program lacks is error 326. The same name gives the same picture object.
Picture LoadResPicture(std::string_view name, int type);

// The folder of the program's resources: $QAV_RESOURCES when set, else "resources" in the program folder.
// Tests may point it elsewhere.
std::filesystem::path ResourceDir();
void SetResourceDir(std::filesystem::path dir);

}  // namespace forms
