// Recordset navigation, filters and sorting over rows held in memory.
#include "ado/Recordset.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "ado/AdoError.h"
#include "ado/Connection.h"

namespace ado {
namespace {

// The value buffers of rowsets gone, emptied, for the next rowsets read on the thread. A few, and none so
// large that keeping it would hold memory that is hardly ever needed.
constexpr size_t kSpareBuffers = 4;
// GiveBack tests the buffer's capacity against this bound, not its size. A vector that once grew
// past 65536 values is therefore freed with its owner, even after it has been cleared.
constexpr size_t kLargestSpare = size_t{1} << 16;  // values (2.5 MiB)

// Set once the thread's spare buffers are gone: rowsets that outlive them (held by a static object) free
// their buffers as usual.
thread_local bool tSpareGone = false;

// Owns the thread's pool. Reserving all kSpareBuffers slots up front means the push_back in
// GiveBack never has to allocate inside a noexcept function, because it runs only while fewer than
// that many are kept. The destructor runs when the thread's storage is torn down, and the flag it
// sets stops GiveBack and TakeSpare from reaching the destroyed pool.
struct Spare {
    std::vector<std::vector<vb::Variant>> buffers;
    Spare() { buffers.reserve(kSpareBuffers); }
    Spare(const Spare&) = delete;
    Spare& operator=(const Spare&) = delete;
    ~Spare() { tSpareGone = true; }
};

// Made on the first call on each thread, so every thread has its own pool and no locking is
// needed.
std::vector<std::vector<vb::Variant>>& SpareBuffers() {
    thread_local Spare spare;
    return spare.buffers;
}

// Keeps an emptied buffer for reuse: the variants are destroyed at once but the capacity stays. A
// buffer is not kept when it has no capacity, when it is larger than kLargestSpare or when the
// pool is gone; it then stays with the caller and is freed with it. With spares of capacity 100,
// 200, 300 and 400, a buffer of 250 replaces the 100 one, which is freed. A buffer of 50 is not
// kept.
void GiveBack(std::vector<vb::Variant>& values) noexcept {
    values.clear();
    const size_t capacity = values.capacity();
    if (capacity == 0 || capacity > kLargestSpare || tSpareGone) return;
    auto& spare = SpareBuffers();
    if (spare.size() < kSpareBuffers) {
        spare.push_back(std::move(values));
        return;
    }
    // Full: the smallest spare one makes way for a larger one.
    auto smallest = std::min_element(spare.begin(), spare.end(), [](const auto& a, const auto& b) {
        return a.capacity() < b.capacity();
    });
    if (smallest->capacity() < capacity) *smallest = std::move(values);
}

// Hands out the largest spare buffer and removes it from the pool. It returns an empty vector when
// none is kept or the pool is gone. The result holds no values, only capacity, so callers append
// to it.
std::vector<vb::Variant> TakeSpare() {
    if (tSpareGone) return {};
    auto& spare = SpareBuffers();
    if (spare.empty()) return {};
    auto largest = std::max_element(spare.begin(), spare.end(), [](const auto& a, const auto& b) {
        return a.capacity() < b.capacity();
    });
    std::vector<vb::Variant> values = std::move(*largest);
    spare.erase(largest);
    return values;
}

}  // namespace

// Starts with zero rows and no values. The caller appends row-major values and sets rows, as
// FromRows does, and Load then checks that they fit the columns.
Cells Cells::Reusing(std::vector<Column> columns) {
    return Cells{std::move(columns), TakeSpare(), 0};
}

namespace detail {

// One rowset is shared through shared_ptr by its Recordset, the Fields collection and every Field,
// so each of them sees the current rows, filter and position. A Field kept by a caller keeps the
// rowset alive after the Recordset is gone. When the rowset is destroyed, its buffer goes to the
// spare pool of the thread that destroys it.
struct RowSet {
    RowSet() = default;
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;
    ~RowSet() { GiveBack(values); }

    // False before Load and after Close. OpenRows raises while it is false, and Current then
    // yields no row.
    bool open = false;
    std::vector<Column> columns;
    std::vector<vb::Variant> values;  // row-major, columns.size() values a row
    size_t count = 0;                 // rows held
    std::vector<size_t> view;  // the visible rows, in sort order
    ptrdiff_t pos = 0;         // index into view; -1 is BOF, view.size() is EOF
    std::string filter, sort, source;
    // The view no longer follows filter, sort or rows: it is made again before its next use.
    bool stale = false;
    // Rows that come before `rows` (after them with `after`), each with the value `value` in column
    // `column`, not read yet.
    struct Deferred {
        // The column every deferred row shares a value in; the probe in Refresh tests only filter
        // criteria on this column.
        size_t column;
        vb::Variant value;
        // Called once, by Refresh, which clears the deferral first; the recordset it returns is
        // emptied with Release.
        std::function<std::shared_ptr<Recordset>()> read;
        // True appends the read rows after the held ones; false puts them first.
        bool after = false;
    };
    std::optional<Deferred> deferred;

    // Row r starts r * width values in: with three columns, row 2 starts at values[6]. There is no
    // bounds check, so row must be below count.
    const vb::Variant* RowAt(size_t row) const { return values.data() + row * columns.size(); }
    // Null when closed, before the first row, after the last, or when the view is empty (pos 0,
    // view size 0). It does not remake a stale view, so callers go through ViewRows first.
    const vb::Variant* Current() const {
        if (!open || pos < 0 || pos >= static_cast<ptrdiff_t>(view.size())) return nullptr;
        return RowAt(view[static_cast<size_t>(pos)]);
    }
    // Index of a column by name without regard to (ASCII) case, as com::FoldName folds names; npos when
    // absent. Compared in place: a report reads its fields by name on every row.
    size_t Find(std::string_view name) const {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        for (size_t i = 0; i < columns.size(); ++i) {
            const std::string& have = columns[i].name;
            // Lengths are compared first, so names of a different length are never folded.
            if (have.size() == name.size() &&
                std::equal(have.begin(), have.end(), name.begin(),
                           [&](char x, char y) { return fold(x) == fold(y); }))
                return i;
        }
        return std::string::npos;
    }
};

}  // namespace detail

namespace {

using detail::RowSet;

// The numeric value of a variant for comparisons. True is -1 and false 0, and a date is its serial
// number. Any other kind, text included, yields nullopt, so it never compares as a number.
std::optional<double> NumberOf(const vb::Variant& v) {
    switch (v.kind()) {
        case vb::Variant::Kind::Boolean:
            return v.asBool() ? -1.0 : 0.0;
        case vb::Variant::Kind::Integer:
            return v.asInteger();
        case vb::Variant::Kind::Long:
            return v.asLong();
        case vb::Variant::Kind::Double:
            return v.asDouble();
        case vb::Variant::Kind::Date:
            return v.asDate().serial;
        default:
            return std::nullopt;
    }
}

// Reads a whole text as a number. Spaces around it are trimmed, then strtod must consume every
// remaining character and give a finite value. " 12.5 " gives 12.5. "12abc", "1e999" (infinite)
// and an empty or all-space text give nullopt.
std::optional<double> ParseNumber(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return std::nullopt;
    // strtod needs a NUL-terminated string, which a string_view does not promise.
    std::string text(s);
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Turns a difference of two numbers into the three-way result that the compare functions return.
int Sign(double d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// Texts compare without regard to (ASCII) case, like the server's default collation.
int CompareText(std::string_view a, std::string_view b) {
    // Bytes are compared as unsigned, so bytes of 0x80 and above sort after all ASCII. When one
    // text is a prefix of the other, the shorter comes first: "abc" equals "ABC" and sorts before
    // "ABCD".
    auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
    };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A field value against a filter value; nullopt when the two cannot be compared (Null, text vs number).
std::optional<int> CompareForFilter(const vb::Variant& field, const vb::Variant& value) {
    // Null on either side gives nullopt. After that the cases are tried in order. A date field
    // against a text value is read with ParseSqlDate, and a text that does not parse gives
    // nullopt, never a text comparison. Two numeric kinds compare as numbers. A numeric side
    // against text reads the text with ParseNumber. Two texts compare as text. So Long 10 against
    // "10.0" is equal, text "9" against text "10" is greater, and "abc" against 5 gives nullopt.
    if (vb::IsNull(field) || vb::IsNull(value)) return std::nullopt;
    if (field.is(vb::Variant::Kind::Date) && value.is(vb::Variant::Kind::String)) {
        if (auto d = ParseSqlDate(value.asString())) return Sign(field.asDate().serial - d->serial);
        return std::nullopt;
    }
    auto fn = NumberOf(field);
    auto vn = NumberOf(value);
    if (fn && vn) return Sign(*fn - *vn);
    // Only the text side is parsed, and only when the other side is numeric.
    if (fn && value.is(vb::Variant::Kind::String)) vn = ParseNumber(value.asString());
    if (vn && field.is(vb::Variant::Kind::String)) fn = ParseNumber(field.asString());
    if (fn && vn) return Sign(*fn - *vn);
    if (field.is(vb::Variant::Kind::String) && value.is(vb::Variant::Kind::String))
        return CompareText(field.asString(), value.asString());
    return std::nullopt;
}

// Ordering for Sort: Null first, then numbers and dates, then texts.
int CompareForSort(const vb::Variant& a, const vb::Variant& b) {
    // Null and Empty rank first, then every kind NumberOf accepts (Boolean and dates included),
    // then the rest. Numbers and dates compare by value with each other. In the last rank only two
    // texts are ordered; any other pair counts as equal, so stable_sort keeps such rows in stored
    // order.
    auto rank = [](const vb::Variant& v) {
        return vb::IsNull(v) || vb::IsEmpty(v) ? 0 : NumberOf(v) ? 1 : 2;
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 1) return Sign(*NumberOf(a) - *NumberOf(b));
    if (ra == 2 && a.is(vb::Variant::Kind::String) && b.is(vb::Variant::Kind::String))
        return CompareText(a.asString(), b.asString());
    return 0;
}

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// One name-operator-value test of a filter; column is the index FilterParser resolved.
struct Criterion {
    size_t column;
    Op op;
    vb::Variant value;

    bool Matches(const vb::Variant* row) const {
        const vb::Variant& field = row[column];
        // A Null criterion matches only by presence: "= null" keeps Null fields, "<> null" keeps
        // the others, and every other operator keeps nothing.
        if (vb::IsNull(value)) {
            const bool isNull = vb::IsNull(field);
            return op == Op::Eq ? isNull : op == Op::Ne ? !isNull : false;
        }
        // A nullopt here makes every operator except <> fail, so a text field tested against 5 is
        // kept only by "<> 5".
        const std::optional<int> c = CompareForFilter(field, value);
        switch (op) {
            case Op::Eq:
                return c && *c == 0;
            case Op::Ne:  // a value that cannot equal the criterion differs from it
                return !c || *c != 0;
            case Op::Lt:
                return c && *c < 0;
            case Op::Gt:
                return c && *c > 0;
            case Op::Le:
                return c && *c <= 0;
            case Op::Ge:
                return c && *c >= 0;
        }
        return false;
    }
};

struct SortKey {
    size_t column;
    bool descending;
};

// Declared noreturn, so callers such as FilterParser::Operator need no return after it. The text
// that failed goes into the description in parentheses.
[[noreturn]] void BadArguments(const std::string& what) {
    RaiseAdo(AdoErr::ArgumentsWrong, kRecordsetSource,
             AdoDescription(AdoErr::ArgumentsWrong) + " (" + what + ")");
}

// Raises ItemNotFound with the missing name or index in the description.
[[noreturn]] void NoItem(std::string_view name) {
    RaiseAdo(AdoErr::ItemNotFound, kRecordsetSource,
             AdoDescription(AdoErr::ItemNotFound) + " (" + std::string(name) + ")");
}

// Reads the criteria of a filter text.
class FilterParser {
public:
    // Keeps a view of the text and a reference to the rowset, so both must outlive the parser. It
    // is made, used for one Parse and dropped.
    FilterParser(std::string_view text, const RowSet& rows) : s_(text), rows_(rows) {}

    // Reads criteria joined only by AND. "Name = 'x' AND [Unit Price] >= 5" gives two criteria,
    // while OR or parentheses fail. A name is resolved as soon as it is read, so an unknown column
    // raises ItemNotFound before its operator is looked at. An empty text fails at Name, so
    // callers skip blank texts.
    std::vector<Criterion> Parse() {
        std::vector<Criterion> out;
        while (true) {
            Blanks();
            const std::string name = Name();
            const size_t column = rows_.Find(name);
            if (column == std::string::npos) NoItem(name);
            Blanks();
            const Op op = Operator();
            Blanks();
            out.push_back({column, op, Value()});
            Blanks();
            if (pos_ == s_.size()) return out;
            if (!Keyword("and")) Fail();
        }
    }

private:
    // The whole filter text goes into the message, not only the part that failed.
    [[noreturn]] void Fail() { BadArguments("Filter: " + std::string(s_)); }
    void Blanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    // Bytes of 0x80 and above count as name characters, so a name in UTF-8 is not cut at a
    // non-ASCII letter.
    static bool IsNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    }
    // A bracketed name runs to the first ']' and may hold blanks. There is no escape for ']'
    // inside it, and "[]" gives an empty name. An unbracketed name is a run of name characters and
    // must not be empty.
    std::string Name() {
        if (pos_ < s_.size() && s_[pos_] == '[') {
            const size_t close = s_.find(']', pos_);
            if (close == std::string_view::npos) Fail();
            std::string n(s_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
            return n;
        }
        const size_t start = pos_;
        while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
        if (pos_ == start) Fail();
        return std::string(s_.substr(start, pos_ - start));
    }
    // Matches the word only as a whole. The text is folded with com::FoldName and compared with
    // the word given, which callers pass in lowercase. A following name character rejects the
    // match, so "andy" is not "and" and "nullable" is not "null". The position moves only on a
    // match.
    bool Keyword(std::string_view word) {
        if (s_.size() - pos_ < word.size() || com::FoldName(s_.substr(pos_, word.size())) != word)
            return false;
        const size_t after = pos_ + word.size();
        if (after < s_.size() && IsNameChar(s_[after])) return false;
        pos_ = after;
        return true;
    }
    // Two-character operators are tried before the one-character operators they start with.
    // Otherwise "<=" would be read as "<" followed by a value starting with "=", and "<>" as "<".
    Op Operator() {
        auto take = [&](std::string_view op) {
            if (s_.substr(pos_, op.size()) != op) return false;
            pos_ += op.size();
            return true;
        };
        if (take("<>") || take("!=")) return Op::Ne;
        if (take("<=")) return Op::Le;
        if (take(">=")) return Op::Ge;
        if (take("=")) return Op::Eq;
        if (take("<")) return Op::Lt;
        if (take(">")) return Op::Gt;
        Fail();
    }
    // Takes four forms. Quoted text, where a doubled quote stands for one: 'O''Brien' gives
    // O'Brien. A date between # signs, read with ParseSqlDate; it has no escape, so the first #
    // ends it. The keyword null. Otherwise the characters up to the next blank, which must make a
    // whole number for ParseNumber. An unclosed quote or # fails.
    vb::Variant Value() {
        if (pos_ >= s_.size()) Fail();
        const char c = s_[pos_];
        if (c == '\'' || c == '#') {
            std::string text;
            ++pos_;
            while (true) {
                if (pos_ >= s_.size()) Fail();
                if (s_[pos_] == c) {
                    if (c == '\'' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                        text += '\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += s_[pos_++];
            }
            if (c == '#') {
                auto d = ParseSqlDate(text);
                if (!d) Fail();
                return *d;
            }
            return text;
        }
        if (Keyword("null")) return vb::Null;
        const size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t') ++pos_;
        auto n = ParseNumber(s_.substr(start, pos_ - start));
        if (!n) Fail();
        return *n;
    }

    std::string_view s_;
    const RowSet& rows_;
    size_t pos_ = 0;
};

// Reads comma-separated keys, each a column name (bracketed if it holds blanks) with an optional
// ASC or DESC in any case. "[Unit Price] DESC, Name" gives a descending key, then an ascending
// one. Brackets are dropped wherever they stand; they only control whether blanks split words.
std::vector<SortKey> ParseSort(std::string_view text, const RowSet& rows) {
    std::vector<SortKey> keys;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        std::string item(text.substr(pos, comma - pos));
        pos = comma + 1;
        // Words of the item: a name (possibly bracketed) and an optional direction.
        std::vector<std::string> words;
        std::string word;
        bool bracket = false;
        for (char c : item) {
            if (c == '[')
                bracket = true;
            else if (c == ']')
                bracket = false;
            else if ((c == ' ' || c == '\t') && !bracket) {
                if (!word.empty()) words.push_back(std::move(word));
                word.clear();
            } else
                word += c;
        }
        if (!word.empty()) words.push_back(std::move(word));
        // Only an all-blank text yields no keys. An empty item anywhere else, as in "a,,b" or "a,
        // ", is an error.
        if (words.empty()) {
            if (comma == text.size() && keys.empty()) break;
            BadArguments("Sort: " + std::string(text));
        }
        bool descending = false;
        if (words.size() == 2) {
            const std::string dir = com::FoldName(words[1]);
            if (dir == "desc")
                descending = true;
            else if (dir != "asc")
                BadArguments("Sort: " + std::string(text));
        } else if (words.size() > 2) {
            BadArguments("Sort: " + std::string(text));
        }
        // A name that is not a column raises ItemNotFound rather than ArgumentsWrong.
        const size_t column = rows.Find(words[0]);
        if (column == std::string::npos) NoItem(words[0]);
        keys.push_back({column, descending});
        if (comma == text.size()) break;
    }
    return keys;
}

// Empty or only spaces and tabs; such a filter or sort text means none.
bool IsBlankText(std::string_view s) {
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

// Recomputes the visible rows from the filter and sort texts and moves to the first of them. Deferred rows
// are read only when the filter may let one of them through.
void Refresh(RowSet& rs) {
    std::vector<Criterion> criteria;
    if (!IsBlankText(rs.filter)) criteria = FilterParser(rs.filter, rs).Parse();
    std::vector<SortKey> keys;
    if (!IsBlankText(rs.sort)) keys = ParseSort(rs.sort, rs);
    // The probe is a row of Nulls with only the deferred value filled in, so it is tested only
    // against criteria on that column; criteria on other columns cannot rule the deferred rows
    // out. With a deferred value of 2020 in Year, the filter "Year = 2021" leaves them unread,
    // while "Name = 'x'" reads them.
    if (rs.deferred) {
        Row probe(rs.columns.size(), vb::Null);
        probe[rs.deferred->column] = rs.deferred->value;
        const bool excluded = std::any_of(criteria.begin(), criteria.end(), [&](const Criterion& c) {
            return c.column == rs.deferred->column && !c.Matches(probe.data());
        });
        if (!excluded) {
            const bool after = rs.deferred->after;
            // Read once: the deferral is taken out of the rowset before read runs, and Release
            // empties and closes the recordset it returns.
            Cells read = std::exchange(rs.deferred, std::nullopt)->read()->Release();
            // Read rows are made as wide as the held ones. With width 4 and given 3, each row gets
            // its 3 values and one Null; extra columns are dropped.
            const size_t width = rs.columns.size(), given = read.columns.size();
            // Columns that only had Null so far take the type the deferred rows give them.
            for (size_t i = 0; i < width && i < given; ++i)
                if (rs.columns[i].type == adEmpty) rs.columns[i].type = read.columns[i].type;
            const auto appendRead = [&](std::vector<vb::Variant>& values) {
                for (size_t r = 0; r < read.rows; ++r) {
                    auto row = read.values.begin() + static_cast<ptrdiff_t>(r * given);
                    values.insert(
                        values.end(), std::make_move_iterator(row),
                        std::make_move_iterator(row + static_cast<ptrdiff_t>(std::min(given, width))));
                    values.resize(values.size() + (width - std::min(given, width)), vb::Null);
                }
            };
            // Appended rows leave the held rows' indexes unchanged. Rows that come first go into a
            // spare buffer ahead of the held values, and the old buffer returns to the pool. The
            // view is rebuilt below in either case.
            if (after) {
                rs.values.reserve((read.rows + rs.count) * width);
                appendRead(rs.values);
            } else {
                std::vector<vb::Variant> values = TakeSpare();
                values.reserve((read.rows + rs.count) * width);
                appendRead(values);
                values.insert(values.end(), std::make_move_iterator(rs.values.begin()),
                              std::make_move_iterator(rs.values.end()));
                GiveBack(rs.values);
                rs.values = std::move(values);
            }
            // The read buffer, now holding only moved-from variants, goes back to the pool.
            GiveBack(read.values);
            rs.count += read.rows;
        }
    }
    std::vector<size_t> view;
    view.reserve(rs.count);
    // Collects the indexes of rows that pass every criterion, in stored order; with no criteria
    // every row is visible.
    for (size_t i = 0; i < rs.count; ++i)
        if (std::all_of(criteria.begin(), criteria.end(),
                        [&](const Criterion& c) { return c.Matches(rs.RowAt(i)); }))
            view.push_back(i);
    if (!keys.empty()) {
        // stable_sort keeps rows that are equal on every key in stored order; DESC reverses only
        // its own key.
        std::stable_sort(view.begin(), view.end(), [&](size_t a, size_t b) {
            for (const SortKey& k : keys) {
                const int c = CompareForSort(rs.RowAt(a)[k.column], rs.RowAt(b)[k.column]);
                if (c != 0) return k.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    rs.view = std::move(view);
    // Every rebuild puts the position on the first visible row, or on EOF when none is visible.
    rs.pos = 0;
    rs.stale = false;
}

// Checks the filter and sort texts now (so a bad one fails where it is set) and leaves the view to be made
// when it is next used.
void Invalidate(RowSet& rs) {
    // Parsed only to raise on a bad text; the criteria are dropped here and parsed again by
    // Refresh.
    if (!IsBlankText(rs.filter)) FilterParser(rs.filter, rs).Parse();
    if (!IsBlankText(rs.sort)) ParseSort(rs.sort, rs);
    rs.stale = true;
    // Setting a filter or sort, or loading rows, moves to the first record of the coming view.
    rs.pos = 0;
}

// Raises ObjectClosed on a closed rowset; it does not make the view.
const RowSet& OpenRows(const std::shared_ptr<RowSet>& rows) {
    if (!rows->open) RaiseAdo(AdoErr::ObjectClosed, kRecordsetSource);
    return *rows;
}

// The open rows with their view made: what reading records and moving between them need.
RowSet& ViewRows(const std::shared_ptr<RowSet>& rows) {
    OpenRows(rows);
    // The view is remade only when stale, so repeated reads cost nothing more. This is also where
    // deferred rows get read, so EOF or RecordCount can be what pulls them in.
    if (rows->stale) Refresh(*rows);
    return *rows;
}

}  // namespace

// --- Field ---

// Late-bound calls reach the members once they are declared.
#define QAV_ADO_LATE_BOUND(Class, declare)                                                  \
    vb::Variant Class::Get(std::string_view name, com::Args& args) {                        \
        declare();                                                                          \
        return Dispatch::Get(name, args);                                                   \
    }                                                                                       \
    void Class::Put(std::string_view name, com::Args& args, const vb::Variant& value) {     \
        declare();                                                                          \
        Dispatch::Put(name, args, value);                                                   \
    }                                                                                       \
    void Class::PutRef(std::string_view name, com::Args& args, const vb::Variant& value) {  \
        declare();                                                                          \
        Dispatch::PutRef(name, args, value);                                                \
    }                                                                                       \
    vb::Variant Class::CallById(int dispId, com::Args& args) {                              \
        declare();                                                                          \
        return Dispatch::CallById(dispId, args);                                            \
    }

// The Field reads column index_ of whatever the shared rowset holds, so after a Load with other
// columns it follows the new ones. Name and Type use at(), which throws std::out_of_range for an
// index past them.
Field::Field(std::shared_ptr<detail::RowSet> rows, size_t index) : rows_(std::move(rows)), index_(index) {}

// Members are declared once, on the first late-bound call; std::exchange sets the flag and returns
// its old value. Value is the default member, so a field used without a member name yields its
// value.
void Field::Declare() {
    if (std::exchange(declared_, true)) return;
    Property("Name", [this](com::Args&) { return vb::Variant(Name()); });
    Property("Type", [this](com::Args&) { return vb::Variant(static_cast<int32_t>(Type())); });
    Property("Value", [this](com::Args&) { return Value(); });
    DefaultMember("Value");
}

QAV_ADO_LATE_BOUND(Field, Declare)

const std::string& Field::Name() const {
    return rows_->columns.at(index_).name;
}

DataTypeEnum Field::Type() const {
    return rows_->columns.at(index_).type;
}

// The view is made first, so the value follows the current filter and sort. A closed rowset raises
// ObjectClosed before the BOF/EOF check can raise NoCurrentRecord. A copy of the value is
// returned.
vb::Variant Field::Value() const {
    const vb::Variant* row = ViewRows(rows_).Current();
    if (!row) RaiseAdo(AdoErr::NoCurrentRecord, kRecordsetSource);
    return row[index_];
}

// --- Fields ---

Fields::Fields(std::shared_ptr<detail::RowSet> rows) : rows_(std::move(rows)) {}

void Fields::Declare() {
    if (std::exchange(declared_, true)) return;
    Property("Count", [this](com::Args&) { return vb::Variant(Count()); });
    // Item passes the variant on as given; ItemPtr decides between name and index.
    Property("Item", [this](com::Args& a) { return vb::Variant(ItemPtr(a[0])); });
    DefaultMember("Item");
}

QAV_ADO_LATE_BOUND(Fields, Declare)

void Fields::Rebuild() {
    // Makes one empty slot per column, with Field objects made on demand by At. This must run
    // whenever the columns change, as Load does, since Count and the index checks use the slot
    // count.
    items_.assign(rows_->columns.size(), nullptr);
}

// A Field is made on first request and kept, so the same object answers for an index until the
// next Rebuild. The caller must check the index.
const std::shared_ptr<Field>& Fields::At(size_t index) const {
    std::shared_ptr<Field>& item = items_[index];
    if (!item) item = std::make_shared<Field>(rows_, index);
    return item;
}

int32_t Fields::Count() const {
    return static_cast<int32_t>(items_.size());
}

Field& Fields::Item(size_t index) const {
    if (index >= items_.size()) NoItem(std::to_string(index));
    return *At(index);
}

// Find's npos is larger than any slot count, so one test covers an absent name.
Field& Fields::Item(std::string_view name) const {
    const size_t i = rows_->Find(name);
    if (i >= items_.size()) NoItem(name);
    return *At(i);
}

// Text is a name. Any kind NumberOf accepts is an index truncated toward zero, so 1.7 is column 1.
// True counts as -1 and is refused like any index below 0 or past the last. Null and other kinds
// are refused with "?" as the item.
std::shared_ptr<Field> Fields::ItemPtr(const vb::Variant& index) const {
    if (index.is(vb::Variant::Kind::String)) {
        const size_t i = rows_->Find(index.asString());
        if (i >= items_.size()) NoItem(index.asString());
        return At(i);
    }
    const auto n = NumberOf(index);
    if (!n || *n < 0 || *n >= static_cast<double>(items_.size())) NoItem(n ? std::to_string(*n) : "?");
    return At(static_cast<size_t>(*n));
}

// --- Recordset ---

Recordset::Recordset()
    : rows_(std::make_shared<detail::RowSet>()), fields_(std::make_shared<ado::Fields>(rows_)) {}

Recordset::~Recordset() = default;

QAV_ADO_LATE_BOUND(Recordset, DeclareMembers)

#undef QAV_ADO_LATE_BOUND

void Recordset::DeclareMembers() {
    // Declared once. none turns an action into a handler that returns Empty, for the methods that
    // return nothing.
    if (std::exchange(declared_, true)) return;
    auto none = [](auto&& f) {
        return [f](com::Args&) {
            f();
            return vb::Variant();
        };
    };
    // With an argument the field itself is returned, so rs.Fields("Name") skips the collection.
    // Because Fields is the default member, rs("Name") gives the same Field, whose own default
    // member is Value.
    Property("Fields", [this](com::Args& a) {
        if (a.given(0)) return vb::Variant(fields_->ItemPtr(a[0]));
        return vb::Variant(std::static_pointer_cast<com::Dispatch>(fields_));
    });
    DefaultMember("Fields");
    Property("EOF", [this](com::Args&) { return vb::Variant(Eof()); });
    Property("BOF", [this](com::Args&) { return vb::Variant(Bof()); });
    Property("RecordCount", [this](com::Args&) { return vb::Variant(RecordCount()); });
    Property("AbsolutePosition", [this](com::Args&) { return vb::Variant(AbsolutePosition()); });
    Property("State", [this](com::Args&) { return vb::Variant(static_cast<int32_t>(State())); });
    Method("MoveFirst", none([this] { MoveFirst(); }));
    Method("MoveNext", none([this] { MoveNext(); }));
    Method("MoveLast", none([this] { MoveLast(); }));
    Method("MovePrevious", none([this] { MovePrevious(); }));
    Method("Close", none([this] { Close(); }));
    Property(
        "Filter", [this](com::Args&) { return vb::Variant(Filter()); },
        [this](com::Args&, const vb::Variant& v) {
            // The library's adFilterNone (0) removes the filter like an empty text.
            if (v.is(vb::Variant::Kind::String))
                Filter(v.asString());
            else if (NumberOf(v) == 0.0 || vb::IsEmpty(v))
                Filter("");
            else
                BadArguments("Filter");
        });
    Property(
        "Sort", [this](com::Args&) { return vb::Variant(Sort()); },
        [this](com::Args&, const vb::Variant& v) { Sort(v.asString()); });
    Property(
        "Source", [this](com::Args&) { return vb::Variant(Source()); },
        [this](com::Args&, const vb::Variant& v) { Source(v.asString()); });
    // The first argument is the source text; the second must be a Connection object, or
    // ConnectionUnusable is raised.
    Method("Open", [this](com::Args& a) {
        auto* cn = vb::IsObject(a[1]) ? dynamic_cast<Connection*>(a[1].asObject().get()) : nullptr;
        if (!cn) RaiseAdo(AdoErr::ConnectionUnusable, kRecordsetSource);
        Open(a[0].asString(), *cn);
        return vb::Variant();
    });
}

// A row shorter than the columns gets Nulls, and a longer one is cut. With 3 columns, a row of 2
// gets one Null and a row of 5 loses its last two. The rows are moved from.
RecordsetPtr Recordset::FromRows(std::vector<Column> columns, std::vector<Row> rows, std::string source) {
    // Each row as wide as the columns: cut short or filled up with Null.
    Cells cells = Cells::Reusing(std::move(columns));
    cells.rows = rows.size();
    const size_t width = cells.columns.size();
    cells.values.reserve(rows.size() * width);
    for (Row& r : rows) {
        r.resize(width, vb::Null);
        cells.values.insert(cells.values.end(), std::make_move_iterator(r.begin()),
                            std::make_move_iterator(r.end()));
    }
    return FromCells(std::move(cells), std::move(source));
}

RecordsetPtr Recordset::FromCells(Cells cells, std::string source) {
    auto rs = std::make_shared<Recordset>();
    rs->Load(std::move(cells), std::move(source));
    return rs;
}

// The width check comes before any change, so bad cells leave the recordset as it was; 2 rows of 3
// columns need exactly 6 values. Everything else is then replaced: the old buffer goes to the
// spare pool, and filter, sort and any deferral are dropped. The view is made on first use at the
// first row, and the Field slots are rebuilt.
void Recordset::Load(Cells cells, std::string source) {
    if (cells.values.size() != cells.rows * cells.columns.size())
        RaiseAdo(AdoErr::ProviderFailure, kRecordsetSource, "The rows are not as wide as the columns");
    RowSet& rs = *rows_;
    rs.columns = std::move(cells.columns);
    GiveBack(rs.values);
    rs.values = std::move(cells.values);
    rs.count = cells.rows;
    rs.filter.clear();
    rs.sort.clear();
    rs.source = std::move(source);
    rs.open = true;
    rs.deferred.reset();
    Invalidate(rs);
    fields_->Rebuild();
}

// Pending deferred rows are read first. With the filter cleared nothing can exclude them, so the
// cells hold every row, in stored order. Columns are copied and values moved out before Close, so
// Close keeps the column list and does not get the moved buffer for the pool.
Cells Recordset::Release() {
    RequireOpen();
    RowSet& rs = *rows_;
    if (rs.deferred) {
        rs.filter.clear();
        Refresh(rs);
    }
    Cells out{rs.columns, std::move(rs.values), rs.count};
    Close();
    return out;
}

// Replaces any earlier deferral. The column must exist, or ItemNotFound is raised. Whether the
// rows are read is decided when the view is next made.
void Recordset::DeferRows(std::string_view column, vb::Variant value, std::function<RecordsetPtr()> read,
                          bool after) {
    RequireOpen();
    RowSet& rs = *rows_;
    const size_t index = rs.Find(column);
    if (index == std::string::npos) NoItem(column);
    rs.deferred = detail::RowSet::Deferred{index, std::move(value), std::move(read), after};
    Invalidate(rs);
}

// An open recordset raises ObjectOpen. The result's columns and values are moved over. Its
// deferral is taken before Load, which drops any deferral, and put back after it.
void Recordset::Open(std::string_view source, Connection& connection) {
    if (rows_->open) RaiseAdo(AdoErr::ObjectOpen, kRecordsetSource);
    RecordsetPtr result = connection.Execute(source);
    if (!result->rows_->open) {  // a statement without rows leaves the recordset closed
        rows_->source = std::string(source);
        return;
    }
    RowSet& from = *result->rows_;
    auto deferred = std::move(from.deferred);
    Load(Cells{std::move(from.columns), std::move(from.values), from.count}, std::string(source));
    if (deferred) {
        rows_->deferred = std::move(deferred);
        Invalidate(*rows_);
    }
}

// Raises ObjectClosed when already closed. Columns and source are kept, so Field names and types
// still answer, and the values go to the spare pool.
void Recordset::Close() {
    RequireOpen();
    RowSet& rs = *rows_;
    rs.open = false;
    GiveBack(rs.values);
    rs.count = 0;
    rs.deferred.reset();
    rs.stale = false;
    rs.view.clear();
    rs.filter.clear();
    rs.sort.clear();
    rs.pos = 0;
}

ObjectStateEnum Recordset::State() const {
    return rows_->open ? adStateOpen : adStateClosed;
}

ado::Fields& Recordset::Fields() const {
    return *fields_;
}

void Recordset::RequireOpen() const {
    OpenRows(rows_);
}

// An empty view has pos 0, which already counts as EOF.
bool Recordset::Eof() const {
    const RowSet& rs = ViewRows(rows_);
    return rs.pos >= static_cast<ptrdiff_t>(rs.view.size());
}

// Also true for an empty view, so an empty recordset is at BOF and EOF at once.
bool Recordset::Bof() const {
    const RowSet& rs = ViewRows(rows_);
    return rs.pos < 0 || rs.view.empty();
}

// Goes to position 0 even when nothing is visible; EOF and BOF then both stay true.
void Recordset::MoveFirst() {
    ViewRows(rows_).pos = 0;
}

// Eof makes the view first. Moving past the last row reaches EOF, and moving again raises
// NoCurrentRecord.
void Recordset::MoveNext() {
    if (Eof()) RaiseAdo(AdoErr::NoCurrentRecord, kRecordsetSource);
    ++rows_->pos;
}

// With nothing visible the position stays 0 rather than -1.
void Recordset::MoveLast() {
    ViewRows(rows_);
    rows_->pos = rows_->view.empty() ? 0 : static_cast<ptrdiff_t>(rows_->view.size()) - 1;
}

// From the first row the position becomes -1 (BOF), and moving again raises.
void Recordset::MovePrevious() {
    if (Bof()) RaiseAdo(AdoErr::NoCurrentRecord, kRecordsetSource);
    --rows_->pos;
}

// Counts the visible rows after the filter, with deferred rows read in whenever the filter lets
// them through.
int32_t Recordset::RecordCount() const {
    return static_cast<int32_t>(ViewRows(rows_).view.size());
}

// -2 and -3 are the library's adPosBOF and adPosEOF. Otherwise the position counts from 1, so the
// first visible row is 1.
int32_t Recordset::AbsolutePosition() const {
    if (Bof()) return -2;
    if (Eof()) return -3;
    return static_cast<int32_t>(rows_->pos) + 1;
}

const std::string& Recordset::Filter() const {
    return rows_->filter;
}

// Raises on a closed recordset. Even an accepted filter moves to the first record. For a rejected
// one, the earlier text is put back and invalidated again before the error goes on.
void Recordset::Filter(std::string_view criteria) {
    RequireOpen();
    RowSet& rs = *rows_;
    std::string previous = std::exchange(rs.filter, std::string(criteria));
    try {
        Invalidate(rs);
    } catch (...) {
        rs.filter = std::move(previous);  // a rejected filter leaves the recordset as it was
        Invalidate(rs);
        throw;
    }
}

const std::string& Recordset::Sort() const {
    return rows_->sort;
}

// Works like Filter: a rejected sort text restores the earlier one, and the error is raised again.
void Recordset::Sort(std::string_view keys) {
    RequireOpen();
    RowSet& rs = *rows_;
    std::string previous = std::exchange(rs.sort, std::string(keys));
    try {
        Invalidate(rs);
    } catch (...) {
        rs.sort = std::move(previous);
        Invalidate(rs);
        throw;
    }
}

const std::string& Recordset::Source() const {
    return rows_->source;
}

// Works on a closed recordset too, as Open sets it when a statement returns no rows.
void Recordset::Source(std::string text) {
    rows_->source = std::move(text);
}

// Returns nullptr for a variant that is not an object, or that holds an object of another class.
RecordsetPtr AsRecordset(const vb::Variant& v) {
    if (!vb::IsObject(v)) return nullptr;
    return std::dynamic_pointer_cast<Recordset>(v.asObject());
}

}  // namespace ado
