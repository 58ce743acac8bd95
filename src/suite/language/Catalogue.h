// A translation catalogue: the texts of one resource base name in one language, read from a UTF-8 file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/Error.h"

namespace suite::language {

// The error for a catalogue file that cannot be read as one; its description names the file and the line.
inline constexpr int32_t kBadCatalogue = vb::ErrNum::ObjectError + 1;

// <folder>/<base name>.<language code>.txt, e.g. resources/lang/M7Base.en.txt.
//
// The file: UTF-8 (a byte-order mark is allowed), one entry a line -- the Simplified-Chinese text, a tab, the
// translation. "\t", "\n" and "\\" stand for a tab, a line break and a backslash. Empty lines and lines that
// begin with "#" are notes. A line without exactly one tab, an empty text or translation, a text given twice,
// an unknown "\" escape or bytes that are no UTF-8 make the whole file unreadable: a catalogue is all right
// or it is not used.
class Catalogue {
public:
    static std::filesystem::path FileFor(const std::filesystem::path& folder, std::string_view baseName,
                                         std::string_view languageCode);

    // Error 53 when the file does not exist, kBadCatalogue when it is not a catalogue.
    static Catalogue Read(const std::filesystem::path& file);

    // The translation, or null when the catalogue lacks the text (compared exactly).
    const std::string* Find(std::string_view text) const;
    size_t Size() const noexcept { return texts_.size(); }

private:
    std::unordered_map<std::string, std::string> texts_;
};

}  // namespace suite::language
