// Reading INI files with the rules of the profile reader the suite's files were written for.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win32 {

// The profile reader's usual buffer: values come back cut to 255 characters.
inline constexpr size_t kProfileBufferSize = 256;

// An INI file as the profile reader sees it, read once when constructed. Sections and keys compare without
// regard to case; the first section of a name and the first key of a name in it count. A value is the text
// after the first "=" with blanks around it trimmed and one pair of matching quotes ('...' or "...") taken
// off. Lines beginning with ";" are comments. The file is UTF-8 (with or without a byte-order mark) or else
// text in the process's ANSI code page (936, in which the suite wrote its files). A missing or unreadable
// file reads as empty, as the profile reader treats it.
class IniFile {
public:
    explicit IniFile(const std::filesystem::path& file);

    // The value, or nothing when the section or the key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The value, or else the default with its trailing blanks removed, cut to size - 1 characters as the
    // profile reader cuts it to its buffer.
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          size_t size = kProfileBufferSize) const;

private:
    struct Section {
        std::string name;                                          // folded
        std::vector<std::pair<std::string, std::string>> entries;  // folded key, value
    };
    std::vector<Section> sections_;
};

// One value of an INI file, read afresh each time: IniFile(path).GetString(section, key, default, size).
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::filesystem::path& file,
                                    size_t size = kProfileBufferSize);

}  // namespace win32
