// Temporary tables kept across a drop and a create of the same definition.
#include "ado/KeptTables.h"

#include <algorithm>
#include <cstring>

namespace ado::detail {
namespace {

// Names compare as the engines compare them; folding ASCII letters keeps every character where it was, so a
// place found in the folded text is the same place in the text.
std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char FoldedChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Skips blanks, then takes `word` (lower case) if the text has it there in any case.
bool Take(std::string_view text, size_t& at, std::string_view word) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (FoldedChar(text[at + i]) != word[i]) return false;
    at += word.size();
    return true;
}

bool IsLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// Where the text holds `word` (folded) in any case from `from` on, without a folded copy of the text: the
// place in the text is the place in its folded copy. Statements run to kilobytes and are searched on every
// run: the text is scanned with the library's fast search for the word's rarest character in statements
// (in both cases), and the word is compared only where that character stands.
size_t FindFolded(std::string_view text, std::string_view word, size_t from = 0) {
    if (word.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (text.size() < word.size() || from > text.size() - word.size()) return std::string_view::npos;
    // Rarer first; a character not listed counts as common.
    static constexpr std::string_view kRarer = "#~_\"qjzxkvwygbpfhmlcudsnriaoet";
    size_t anchor = 0, rank = kRarer.size();
    for (size_t i = 0; i < word.size(); ++i)
        if (const size_t r = std::min(kRarer.find(word[i]), kRarer.size()); r < rank) rank = r, anchor = i;
    const char lower = word[anchor];
    const char upper = IsLowerLetter(lower) ? static_cast<char>(lower - 'a' + 'A') : lower;
    const char* base = text.data();
    // The anchor of a whole word stands before this.
    const char* limit = base + text.size() - (word.size() - 1 - anchor);
    auto next = [limit](const char* at, char c) {
        return at < limit ? static_cast<const char*>(std::memchr(at, c, static_cast<size_t>(limit - at)))
                          : nullptr;
    };
    const char* first = base + from + anchor;
    const char* lo = next(first, lower);
    const char* up = upper == lower ? nullptr : next(first, upper);
    while (lo || up) {
        const bool low = !up || (lo && lo < up);
        const char* at = low ? lo : up;
        const size_t start = static_cast<size_t>(at - base) - anchor;
        size_t i = 0;
        while (i < word.size() &&
               static_cast<char>(text[start + i] | (IsLowerLetter(word[i]) ? 0x20 : 0)) == word[i])
            ++i;
        if (i == word.size()) return start;
        if (low)
            lo = next(lo + 1, lower);
        else
            up = next(up + 1, upper);
    }
    return std::string_view::npos;
}

// Whether the text holds `word` (lower case) in any case.
bool HoldsFolded(std::string_view text, std::string_view word) {
    return FindFolded(text, word) != std::string_view::npos;
}

}  // namespace

KeptTables::Parsed KeptTables::Parse(const std::string& sql) const {
    // Most statements are neither: they are not folded (a report's text runs to many kilobytes).
    const size_t first = sql.find_first_not_of(" \t\r\n");
    const char c = first == std::string::npos ? '\0' : static_cast<char>(sql[first] | 0x20);
    if (c != 'c' && c != 'd') return {};
    return ParseText(sql);
}

KeptTables::Parsed KeptTables::ParseText(std::string_view text) const {
    Parsed out;
    size_t at = 0;
    bool create = false;
    if (Take(text, at, "create"))
        create = true;
    else if (!Take(text, at, "drop"))
        return out;
    if (!Take(text, at, "table")) return out;
    if (size_t probe = at; !create && Take(text, probe, "if")) {
        if (!Take(text, probe, "exists")) return out;
        at = probe;
    }
    if (!Take(text, at, Folded(engine_.schema) + "\"")) return out;
    const size_t close = text.find('"', at);
    if (close == std::string::npos || close == at || text[at] != '#') return out;
    // A quote doubled inside the name: not worth reading.
    if (close + 1 < text.size() && text[close + 1] == '"') return out;
    std::string name = Folded(text.substr(at, close - at));
    at = close + 1;
    if (create) {
        if (!Take(text, at, "(")) return out;
    } else {
        while (at < text.size() && (IsBlank(text[at]) || text[at] == ';')) ++at;
        if (at != text.size()) return out;
    }
    out.kind = create ? Parsed::Kind::Create : Parsed::Kind::Drop;
    out.name = std::move(name);
    return out;
}

std::string KeptTables::Quoted(const std::string& name, int variant) const {
    return engine_.schema + "\"" + (variant == 0 ? name : name + "~" + std::to_string(variant)) + "\"";
}

std::string KeptTables::Naming(const std::string& sql, const std::string& name, int variant) const {
    const std::string from = Folded(Quoted(name, 0)), to = Quoted(name, variant);
    std::string out;
    size_t last = 0;
    for (size_t at = FindFolded(sql, from); at != std::string::npos; at = FindFolded(sql, from, last)) {
        out.append(sql, last, at - last).append(to);
        last = at + from.size();
    }
    return out.append(sql, last, std::string::npos);
}

void KeptTables::Drop(const std::string& name) {
    auto it = kept_.find(name);
    if (it == kept_.end()) return;
    const size_t variants = it->second.creates.size();
    kept_.erase(it);
    for (size_t k = 0; k < variants; ++k)
        engine_.exec("DROP TABLE IF EXISTS " + Quoted(name, static_cast<int>(k)));
}

void KeptTables::Forget(const std::string& name) noexcept {
    try {
        Drop(Folded(name));
    } catch (...) {  // the caller raises the engine's own message
    }
}

void KeptTables::Settle() {
    while (!kept_.empty()) {
        const std::string name = kept_.begin()->first;
        const Table table = std::move(kept_.begin()->second);
        kept_.erase(kept_.begin());
        for (size_t k = 0; k < table.creates.size(); ++k)
            if (static_cast<int>(k) != table.current)
                engine_.exec("DROP TABLE IF EXISTS " + Quoted(name, static_cast<int>(k)));
        if (table.current > 0)
            engine_.exec("ALTER TABLE " + Quoted(name, table.current) + " RENAME TO \"" + name + "\"");
    }
}

bool KeptTables::MayConcern(const std::string& sql) const {
    const size_t first = sql.find_first_not_of(" \t\r\n");
    const char c = first == std::string::npos ? '\0' : static_cast<char>(sql[first] | 0x20);
    if (c == 'c' || c == 'd') return true;
    const bool namesTemporary = sql.find('#') != std::string::npos;
    // A table that stands under another name, or one dropped here, matters to any statement naming one.
    if (namesTemporary &&
        std::any_of(kept_.begin(), kept_.end(), [](const auto& entry) { return entry.second.current != 0; }))
        return true;
    return (namesTemporary || HoldsFolded(sql, "temp")) &&
           std::any_of(engine_.schemaLooks.begin(), engine_.schemaLooks.end(),
                       [&](const std::string& word) { return HoldsFolded(sql, word); });
}

KeptTables::Kept KeptTables::Statement(const std::string& sql, std::string& rewritten) {
    if (kept_.empty()) return Kept::Run;
    // Most statements of a report neither make nor drop a table, nor name one that stands under another
    // name: they are not folded (a report's text runs to kilobytes).
    if (!MayConcern(sql)) return Kept::Run;
    const Parsed t = ParseText(sql);
    if (auto it = t.kind == Parsed::Kind::Other ? kept_.end() : kept_.find(t.name); it != kept_.end()) {
        Table& table = it->second;
        if (t.kind == Parsed::Kind::Drop && table.current >= 0) {
            engine_.empty(Quoted(t.name, table.current), table.emptied[static_cast<size_t>(table.current)]);
            table.current = -1;
            return Kept::Done;
        }
        if (t.kind == Parsed::Kind::Create && table.current < 0) {
            const auto same = std::find(table.creates.begin(), table.creates.end(), sql);
            if (same != table.creates.end()) {
                table.current = static_cast<int>(same - table.creates.begin());
                return Kept::Done;
            }
            if (table.creates.size() < kVariants) {
                const int variant = static_cast<int>(table.creates.size());
                engine_.exec(Naming(sql, t.name, variant));
                table.creates.push_back(sql);
                table.emptied.push_back(0);
                table.current = variant;
                return Kept::Done;
            }
        }
        // Dropped and made once more than the variants kept, or made while it stands: the engine answers.
        if (table.current < 0) Drop(t.name);
        return Kept::Run;
    }
    // A look at the schema that may see temporary tables (one that names one, or the temporary ones).
    if (std::any_of(engine_.schemaLooks.begin(), engine_.schemaLooks.end(),
                    [&](const std::string& word) { return HoldsFolded(sql, word); }) &&
        (sql.find('#') != std::string::npos || HoldsFolded(sql, "temp"))) {
        Settle();
        return Kept::Run;
    }
    bool renamed = false;
    for (auto entry = kept_.begin(); entry != kept_.end();) {
        const std::string name = entry->first;
        const int current = entry->second.current;
        ++entry;
        if (current == 0 || !HoldsFolded(sql, Folded(Quoted(name, 0)))) continue;
        if (current < 0) {
            Drop(name);
            continue;
        }
        rewritten = Naming(renamed ? rewritten : sql, name, current);
        renamed = true;
    }
    return renamed ? Kept::Rewritten : Kept::Run;
}

void KeptTables::Ran(const std::string& sql) {
    Parsed t = Parse(sql);
    if (t.kind == Parsed::Kind::Create) kept_[std::move(t.name)] = Table{{sql}, 0, {0}};
}

}  // namespace ado::detail
