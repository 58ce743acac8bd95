// INI reader: decoding the file, splitting it into sections and keys, and the profile reader's value rules.
#include "win32/Ini.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "com/Dispatch.h"
#include "runtime/Utf8.h"
#include "win32/CodePage.h"

namespace win32 {
namespace {

bool IsUtf8(std::string_view bytes) {
    // The decoder keeps each byte outside a valid sequence as a lone character in U+DC80..U+DCFF.
    std::u32string chars = vb::utf8::Decode(bytes);
    return std::none_of(chars.begin(), chars.end(), [](char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; });
}

std::string DecodeFile(std::string bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return bytes.substr(3);
    if (IsUtf8(bytes)) return bytes;
    return FromAnsi(bytes);  // the suite wrote its files in the ANSI code page
}

// The file's bytes; a folder or a file that cannot be read reads as empty, as the profile reader treats it.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    try {
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string CutToBuffer(std::string_view text, size_t size) {
    size_t chars = size > 0 ? size - 1 : 0;
    return std::string(text.substr(0, vb::utf8::ByteOffset(text, chars)));
}

}  // namespace

IniFile::IniFile(const std::filesystem::path& file) {
    std::string text = DecodeFile(ReadBytes(file));
    // Keys above the first section belong to a section without a name.
    sections_.push_back({});
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            size_t close = line.rfind(']');
            if (close == std::string_view::npos) continue;  // no closing bracket: not a section line
            sections_.push_back({com::FoldName(Trim(line.substr(1, close - 1))), {}});
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;  // a key without a value reads as missing
        sections_.back().entries.emplace_back(com::FoldName(Trim(line.substr(0, eq))),
                                              std::string(Unquote(Trim(line.substr(eq + 1)))));
    }
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    std::string sectionName = com::FoldName(Trim(section));
    std::string keyName = com::FoldName(Trim(key));
    auto s = std::find_if(sections_.begin(), sections_.end(),
                          [&](const Section& x) { return x.name == sectionName; });
    if (s == sections_.end()) return std::nullopt;
    auto e =
        std::find_if(s->entries.begin(), s->entries.end(), [&](const auto& x) { return x.first == keyName; });
    if (e == s->entries.end()) return std::nullopt;
    return e->second;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                               size_t size) const {
    if (auto value = Find(section, key)) return CutToBuffer(*value, size);
    while (!defaultValue.empty() && IsBlank(defaultValue.back())) defaultValue.remove_suffix(1);
    return CutToBuffer(defaultValue, size);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const std::filesystem::path& file,
                                    size_t size) {
    return IniFile(file).GetString(section, key, defaultValue, size);
}

}  // namespace win32
