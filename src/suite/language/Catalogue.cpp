// Reading translation catalogues.
#include "suite/language/Catalogue.h"

#include <fstream>

#include "runtime/Utf8.h"

namespace suite::language {
namespace {

// The error source named in every error Read raises.
constexpr const char* kSource = "M7ResLoader.Loader";

bool IsUtf8(std::string_view s) {
    for (char32_t c : vb::utf8::Decode(s))
        if (c >= 0xD800 && c <= 0xDFFF)
            return false;  // where Decode keeps a byte that belongs to no character
    return true;
}

// The field with its escapes read; false on an unknown escape.
bool Unescape(std::string_view field, std::string& out) {
    // Read reuses the same output strings for every line, so they are cleared first.
    out.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        // A backslash at the very end of the field has nothing to escape and fails the line.
        if (++i == field.size()) return false;
        switch (field[i]) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case '\\':
                out += '\\';
                break;
            // Pairs are consumed left to right: a field of backslash and t gives a, tab, b from
            // "a\tb", while two backslashes then t give a backslash followed by a plain t.
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

std::filesystem::path Catalogue::FileFor(const std::filesystem::path& folder, std::string_view baseName,
                                         std::string_view languageCode) {
    return folder / (std::string(baseName) + "." + std::string(languageCode) + ".txt");
}

Catalogue Catalogue::Read(const std::filesystem::path& file) {
    // Binary mode keeps the carriage return of CRLF lines, which is removed explicitly below on
    // every platform alike.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw vb::Error(vb::ErrNum::FileNotFound, kSource,
                        "The resource catalogue " + file.string() + " does not exist or cannot be read");
    // Builds the error rather than throwing it, so each check can write throw bad(...) and get the
    // "file:line: why" description.
    auto bad = [&](size_t line, std::string_view why) {
        return vb::Error(kBadCatalogue, kSource,
                         file.string() + ":" + std::to_string(line) + ": " + std::string(why));
    };

    Catalogue catalogue;
    std::string line, text, translation;
    for (size_t number = 1; std::getline(in, line); ++number) {
        // The byte-order mark is stripped only from the first line; one found later stays part of
        // the text and fails nothing by itself.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank and comment lines are skipped before any check, but still count toward the line
        // numbers in errors; a line holding only a carriage return is empty by now and skipped
        // too.
        if (line.empty() || line.front() == '#') continue;
        if (!IsUtf8(line)) throw bad(number, "not UTF-8 text");
        size_t tab = line.find('\t');
        // No tab or a second tab is an error, so a tab inside a text must be written as the
        // escape.
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos)
            throw bad(number, "expected a text, one tab and its translation");
        std::string_view view(line);
        // Escapes are read only after the split, so an escaped tab never counts as the separator.
        if (!Unescape(view.substr(0, tab), text) || !Unescape(view.substr(tab + 1), translation))
            throw bad(number, "unknown escape after \"\\\"");
        if (text.empty() || translation.empty()) throw bad(number, "empty text or translation");
        // emplace leaves an existing entry untouched and reports false, which turns a repeated
        // text into an error instead of a silent overwrite.
        if (!catalogue.texts_.emplace(text, translation).second) throw bad(number, "the text is given twice");
    }
    return catalogue;
}

// The map is keyed by std::string, so the view is copied into one for the lookup.
const std::string* Catalogue::Find(std::string_view text) const {
    auto it = texts_.find(std::string(text));
    return it == texts_.end() ? nullptr : &it->second;
}

}  // namespace suite::language
