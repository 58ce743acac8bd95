// Every text the console's sources hand to LoadText or FormatText has a line in the English catalogue, so
// that a text added to the code cannot be forgotten there (the Traditional catalogue follows the English
// one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/Strings.h"
#include "suite/language/Catalogue.h"

namespace suite::language {
namespace {

// The project root, given as the compile definition QAV_PROJECT_DIR; the sources are read under
// src and the catalogue under resources/lang.
const std::filesystem::path kProject = QAV_PROJECT_DIR;

// A text passed as the first argument of a translating call, where it is written.
struct SourceText {
    std::string text;
    // The file, relative to the project, and the line of the call's name, as file:line.
    std::string where;
};

// ASCII only, so the bytes of UTF-8 text outside a literal become Other tokens rather than parts
// of a word.
bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The value of an ordinary string literal whose opening quote is at i; i ends after the closing quote.
std::string ReadLiteral(const std::string& s, size_t& i) {
    std::string value;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
        // A plain character, or a backslash that is the last character of the source, is taken as
        // it stands.
        if (s[i] != '\\' || i + 1 == s.size()) {
            value += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'n') {
            value += '\n';
        } else if (c == 't') {
            value += '\t';
        } else if (c == 'r') {
            value += '\r';
        } else if (c == 'x' || (c >= '0' && c <= '7')) {
            // Octal takes at most three digits starting with the one already at i; hex skips the x
            // and takes at most two, e.g. \12 gives the byte 10.
            size_t digits = 0;
            const int base = c == 'x' ? 16 : 8;
            if (c == 'x') ++i;
            size_t end = i;
            while (end < s.size() && digits < (base == 8 ? 3u : 2u) &&
                   std::isxdigit(static_cast<unsigned char>(s[end])) && (base == 16 || s[end] <= '7'))
                ++end, ++digits;
            value += static_cast<char>(std::stoi(s.substr(i, end - i), nullptr, base));
            // Leaves i on the last digit so the loop's ++i moves past it.
            i = end - 1;
        } else {
            value += c;  // \" \\ \' \?
        }
    }
    // Steps past the closing quote, or past the end when the literal is never closed.
    ++i;
    return value;
}

// The value of a raw string literal R"delim(...)delim" whose opening quote is at i.
std::string ReadRawLiteral(const std::string& s, size_t& i) {
    size_t open = s.find('(', i);
    // The delimiter is what lies between the quote and the parenthesis: for R"x(原样\n)x" it is x,
    // the literal closes at )x" and the backslash stays as written.
    std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
    size_t end = s.find(close, open);
    if (end == std::string::npos) end = s.size();
    std::string value = s.substr(open + 1, end - open - 1);
    i = std::min(s.size(), end + close.size());
    return value;
}

// The texts of LoadText("...") and FormatText("...", ...) in one C++ source, read past comments, character
// literals and numbers; adjacent literals are joined as the compiler joins them.
std::vector<SourceText> TranslatedTexts(const std::string& s, const std::string& file) {
    struct Token {
        enum Kind { Identifier, Literal, Other } kind;
        std::string text;
        size_t line;
    };
    // First the source is cut into tokens, each with the line it starts on, then the tokens are
    // searched for the call pattern.
    std::vector<Token> tokens;
    size_t line = 1;
    // Counts the newlines that a token or a skipped stretch consumed; it runs after every step, so
    // a token's line is the line where it begins.
    auto lineAt = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < s.size(); ++k) line += s[k] == '\n';
    };
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        const char c = s[i];
        // Comments are skipped whole, so a call written inside one is not found.
        if (s.compare(i, 2, "//") == 0) {
            i = std::min(s.find('\n', i), s.size());
        } else if (s.compare(i, 2, "/*") == 0) {
            size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? s.size() : end + 2;
        } else if (c == '"') {
            tokens.push_back({Token::Literal, ReadLiteral(s, i), line});
        } else if (c == '\'') {
            // A character literal is skipped, so '"' does not open a string; a backslash skips the
            // character after it.
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\') ++i;
            ++i;
        } else if (c >= '0' && c <= '9') {
            while (i < s.size() && (IsIdentifierChar(s[i]) || s[i] == '.' || s[i] == '\'')) ++i;
        } else if (IsIdentifierChar(c)) {
            while (i < s.size() && IsIdentifierChar(s[i])) ++i;
            std::string word = s.substr(start, i - start);
            // An encoding prefix directly before a quote makes the word part of the literal, which
            // is then read like an ordinary one.
            if (i < s.size() && s[i] == '"' && (word == "u8" || word == "u" || word == "U" || word == "L")) {
                tokens.push_back({Token::Literal, ReadLiteral(s, i), line});
            } else if (i < s.size() && s[i] == '"' && !word.empty() && word.back() == 'R' &&
                       word.size() <= 3) {
                // A word of up to three characters ending in R before a quote, such as R, LR or
                // u8R, starts a raw literal.
                tokens.push_back({Token::Literal, ReadRawLiteral(s, i), line});
            } else {
                tokens.push_back({Token::Identifier, word, line});
            }
        } else {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') tokens.push_back({Token::Other, {c}, line});
            ++i;
        }
        lineAt(start, i);
    }

    std::vector<SourceText> texts;
    for (size_t t = 0; t + 2 < tokens.size(); ++t) {
        // The name must be followed by ( and a literal; a call on a variable or a declaration such
        // as LoadText(std::string_view text) has no literal there and is passed over.
        if (tokens[t].kind != Token::Identifier ||
            (tokens[t].text != "LoadText" && tokens[t].text != "FormatText") || tokens[t + 1].text != "(" ||
            tokens[t + 1].kind != Token::Other || tokens[t + 2].kind != Token::Literal)
            continue;
        std::string text;
        // Literals next to each other are joined, so "%1年" "第%2期" gives %1年第%2期.
        for (size_t k = t + 2; k < tokens.size() && tokens[k].kind == Token::Literal; ++k)
            text += tokens[k].text;
        // The line is that of the name, not of the literal: a call split across lines reports the
        // line of LoadText or FormatText.
        texts.push_back({text, file + ":" + std::to_string(tokens[t].line)});
    }
    return texts;
}

std::vector<SourceText> TranslatedTextsOfTheSources() {
    std::vector<SourceText> texts;
    // Every .cpp and .h below src is read in binary so that the literal bytes are kept as they
    // are.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kProject / "src")) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        for (SourceText& text :
             TranslatedTexts(content.str(), std::filesystem::relative(entry.path(), kProject).string()))
            texts.push_back(std::move(text));
    }
    return texts;
}

// The look-up key: translation takes the blanks off both ends of a text and puts them back afterwards.
std::string Key(const std::string& text) {
    // Only spaces are taken off, e.g. "  就绪 " gives 就绪; a text of spaces alone gives the empty
    // key, which the check skips.
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::multiset<std::string> Placeholders(const std::string& s) {
    std::multiset<std::string> found;
    // A % counts only when a digit 1 to 9 or s follows it; a % followed by anything else, or at
    // the very end, adds nothing.
    for (size_t at = s.find('%'); at != std::string::npos && at + 1 < s.size(); at = s.find('%', at + 1))
        if ((s[at + 1] >= '1' && s[at + 1] <= '9') || s[at + 1] == 's') found.insert(s.substr(at, 2));
    return found;
}

TEST(SourceTexts, TheScannerReadsTheTextsAsTheCompilerDoes) {
    const std::string code =
        "// LoadText(\"注释\")\n"
        "auto a = mdlLanguage::LoadText(\"就绪\");  /* FormatText(\"x\") */\n"
        "char q = '\"'; int n = 1'000;\n"
        "s = modHVLogMsg::FormatText(\n    \"%1年\" \"第%2期\", y, p);\n"
        "t = LoadText(u8\"a\\\"b\\\\c\\n\"); u = LoadText(R\"x(原样\\n)x\"); v = LoadText(name);\n"
        "std::string LoadText(std::string_view text);\n";
    std::vector<SourceText> texts = TranslatedTexts(code, "f.cpp");
    // Four: the two texts in comments, the call on a variable and the declaration are left out.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "就绪");
    EXPECT_EQ(texts[0].where, "f.cpp:2");
    EXPECT_EQ(texts[1].text, "%1年第%2期");
    EXPECT_EQ(texts[1].where, "f.cpp:4");
    EXPECT_EQ(texts[2].text, "a\"b\\c\n");
    // The raw literal keeps its backslash and n as two characters, while the u8 literal above has
    // its escapes decoded.
    EXPECT_EQ(texts[3].text, "原样\\n");
    EXPECT_EQ(texts[3].where, "f.cpp:6");
}

TEST(SourceTexts, EveryTextTheSourcesTranslateHasAnEnglishLineOfTheSameShape) {
    const Catalogue english =
        Catalogue::Read(Catalogue::FileFor(kProject / "resources" / "lang", "M7Base", "en"));
    auto parts = [](const std::string& s) { return vb::Split(s, ";").items.size(); };
    std::set<std::string> keys;
    for (const SourceText& source : TranslatedTextsOfTheSources()) {
        const std::string key = Key(source.text);
        if (key.empty()) continue;
        keys.insert(key);
        const std::string* translation = english.Find(key);
        // A missing line is reported with its place and the scan goes on, so one run lists every
        // missing text.
        if (!translation) {
            ADD_FAILURE() << source.where << ": \"" << key
                          << "\" has no line in resources/lang/M7Base.en.txt (add it, then run "
                             "scripts/make-cht-catalogue)";
            continue;
        }
        EXPECT_EQ(Placeholders(*translation), Placeholders(key)) << source.where << ": " << *translation;
        EXPECT_EQ(parts(*translation), parts(key)) << source.where << ": " << *translation;
    }
    // The scan has found the texts it must find: a scanner that reads nothing would let everything pass.
    EXPECT_TRUE(keys.contains("就绪"));
    EXPECT_TRUE(keys.contains("出纳管理：%1年第%2期"));
    EXPECT_TRUE(keys.contains("正在装载"));
}

}  // namespace
}  // namespace suite::language
