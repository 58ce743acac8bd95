// Translation of T-SQL batches into SQLite or PostgreSQL statements: a tokenizer, statement splitting and
// rewrites on tokens.
#include "ado/TSql.h"

#include <algorithm>
#include <optional>

#include "com/Dispatch.h"

namespace ado {
namespace {

// --- Tokens ---

enum class Tok {
    Blank,    // spaces and line ends
    Comment,  // -- to the line end, /* ... */
    Word,     // names and keywords
    Quoted,   // [name], "name", `name`: text holds the name itself
    String,   // '...' as written
    NString,  // N'...': text holds the literal without the N
    Temp,     // #name, ##name
    Number,
    Punct,  // operators and brackets
    Semicolon,
    Raw,  // text made by a rewrite, rendered as it stands
};

struct Token {
    Tok kind;
    std::string text;
    char quote = 0;  // the opening character of a Quoted name
};

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '@' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    auto until = [&](size_t from, char close, bool doubled) {
        // Index after the closing character; a doubled closing character stands for itself.
        size_t j = from;
        while (j < s.size()) {
            if (s[j] == close) {
                if (doubled && j + 1 < s.size() && s[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return s.size();
    };
    auto unquote = [](std::string_view body, char close) {
        std::string name;
        for (size_t k = 0; k < body.size(); ++k) {
            name += body[k];
            if (body[k] == close && k + 1 < body.size() && body[k + 1] == close) ++k;
        }
        return name;
    };
    while (i < s.size()) {
        const char c = s[i];
        const size_t start = i;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' ||
                                    s[i] == '\f' || s[i] == '\v'))
                ++i;
            out.push_back({Tok::Blank, std::string(s.substr(start, i - start))});
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            i = s.find('\n', i);
            if (i == std::string_view::npos) i = s.size();
            out.push_back({Tok::Comment, std::string(s.substr(start, i - start))});
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i = s.find("*/", i + 2);
            i = i == std::string_view::npos ? s.size() : i + 2;
            out.push_back({Tok::Comment, std::string(s.substr(start, i - start))});
        } else if (c == '\'') {
            i = until(i + 1, '\'', true);
            out.push_back({Tok::String, std::string(s.substr(start, i - start))});
        } else if ((c == 'N' || c == 'n') && i + 1 < s.size() && s[i + 1] == '\'' &&
                   (out.empty() || out.back().kind != Tok::Word)) {
            i = until(i + 2, '\'', true);
            out.push_back({Tok::NString, std::string(s.substr(start + 1, i - start - 1))});
        } else if (c == '[' || c == '"' || c == '`') {
            const char close = c == '[' ? ']' : c;
            i = until(i + 1, close, true);
            const size_t bodyEnd = i > start + 1 && s[i - 1] == close ? i - 1 : i;
            out.push_back({Tok::Quoted, unquote(s.substr(start + 1, bodyEnd - start - 1), close), c});
        } else if (c == '#' && i + 1 < s.size() && (IsNameChar(s[i + 1]) || IsDigit(s[i + 1]))) {
            ++i;
            while (i < s.size() && (IsNameChar(s[i]) || IsDigit(s[i]))) ++i;
            out.push_back({Tok::Temp, std::string(s.substr(start, i - start))});
        } else if (IsNameStart(c)) {
            while (i < s.size() && IsNameChar(s[i])) ++i;
            out.push_back({Tok::Word, std::string(s.substr(start, i - start))});
        } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
            while (i < s.size() && (IsDigit(s[i]) || s[i] == '.' || IsNameChar(s[i]) ||
                                    ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
                ++i;
            out.push_back({Tok::Number, std::string(s.substr(start, i - start))});
        } else if (c == ';') {
            ++i;
            out.push_back({Tok::Semicolon, ";"});
        } else {
            static constexpr std::string_view kTwo[] = {"<>", "!=", "<=", ">=", "||", "==", "<<", ">>"};
            size_t len = 1;
            for (std::string_view op : kTwo)
                if (s.substr(i, 2) == op) len = 2;
            i += len;
            out.push_back({Tok::Punct, std::string(s.substr(start, len))});
        }
    }
    return out;
}

bool Significant(const Token& t) {
    return t.kind != Tok::Blank && t.kind != Tok::Comment;
}
bool IsWord(const Token& t, std::string_view upper) {
    return t.kind == Tok::Word && Upper(t.text) == upper;
}
bool IsPunct(const Token& t, std::string_view p) {
    return t.kind == Tok::Punct && t.text == p;
}
bool IsName(const Token& t) {
    return t.kind == Tok::Word || t.kind == Tok::Quoted || t.kind == Tok::Temp;
}

using Tokens = std::vector<Token>;

// The token at i when it lies before `end` (and inside t); past that a blank that matches nothing, so a
// statement cut short never makes a rewrite read beyond its tokens.
const Token& At(const Tokens& t, size_t i, size_t end = std::string::npos) {
    static const Token kNone{Tok::Blank, {}};
    return i < t.size() && i < end ? t[i] : kNone;
}

size_t NextSig(const Tokens& t, size_t i) {
    while (i < t.size() && !Significant(t[i])) ++i;
    return i;
}

// Index of the ")" that closes the "(" at i (t.size() when it is missing).
size_t MatchParen(const Tokens& t, size_t i) {
    int depth = 0;
    for (size_t k = i; k < t.size(); ++k) {
        if (IsPunct(t[k], "(")) ++depth;
        if (IsPunct(t[k], ")") && --depth == 0) return k;
    }
    return t.size();
}

// Name text used to compare names (an alias, a table): quotes removed, case folded.
std::string Key(const Token& t) {
    return com::FoldName(t.text);
}

// PostgreSQL folds unquoted names to lower case and keeps quoted ones as written: quoted names are folded
// too, so that one column is one column however a text spells it.
std::string FoldedName(std::string_view name) {
    std::string out;
    for (char c : name) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

std::string QuotedName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

std::string Render(const Token& t, Dialect dialect = Dialect::SQLite) {
    switch (t.kind) {
        case Tok::Quoted:
            if (dialect == Dialect::PostgreSQL) return QuotedName(FoldedName(t.text));
            if (t.quote == '[' && t.text.find(']') == std::string::npos) return '[' + t.text + ']';
            return QuotedName(t.text);
        case Tok::Temp:
            return TemporaryTableName(t.text, dialect);
        case Tok::Comment:  // a comment says nothing to the engine, and cannot swallow text a rewrite adds
            return " ";
        default:
            return t.text;
    }
}

std::string Render(const Tokens& t, size_t from = 0, size_t to = std::string::npos,
                   Dialect dialect = Dialect::SQLite) {
    std::string out;
    for (size_t i = from; i < std::min(to, t.size()); ++i) out += Render(t[i], dialect);
    return out;
}

Token Raw(std::string text) {
    return {Tok::Raw, std::move(text)};
}

std::string Trim(std::string s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// --- Statements ---

bool StartsStatement(const std::string& u) {
    static constexpr std::string_view kStarts[] = {"SELECT", "INSERT",  "UPDATE",   "DELETE", "CREATE",
                                                   "DROP",   "ALTER",   "SET",      "IF",     "DECLARE",
                                                   "EXEC",   "EXECUTE", "TRUNCATE", "PRINT",  "REPLACE"};
    return std::find(std::begin(kStarts), std::end(kStarts), u) != std::end(kStarts);
}

bool AloneOnLine(const Tokens& t, size_t i) {
    auto breaks = [&](size_t k) {
        return t[k].kind == Tok::Blank && t[k].text.find('\n') != std::string::npos;
    };
    const bool before = i == 0 || breaks(i - 1);
    const bool after = i + 1 >= t.size() || breaks(i + 1);
    return before && after;
}

// Splits a batch into statements: at ";" and, as the server does, where a new statement begins without one.
std::vector<Tokens> Split(const Tokens& all) {
    std::vector<Tokens> out;
    Tokens cur;
    int depth = 0;
    std::string kind;      // the statement's leading keyword (the body's, once an IF has one)
    std::string previous;  // upper-case text of the previous significant token
    bool sawSelect = false, sawSet = false;
    bool trigger = false, triggerBody = false;
    int block = 0, cases = 0;  // BEGIN ... END of an IF body; CASE ... END inside bodies
    auto flush = [&] {
        if (std::any_of(cur.begin(), cur.end(), Significant)) out.push_back(std::move(cur));
        cur.clear();
        kind.clear();
        previous.clear();
        sawSelect = sawSet = trigger = triggerBody = false;
        block = cases = 0;
    };
    for (size_t i = 0; i < all.size(); ++i) {
        const Token& tok = all[i];
        if (IsPunct(tok, "(")) ++depth;
        if (IsPunct(tok, ")")) depth = std::max(0, depth - 1);
        const bool inBody = triggerBody || block > 0;
        if (tok.kind == Tok::Semicolon && depth == 0 && !inBody) {
            flush();
            continue;
        }
        if (tok.kind == Tok::Word && depth == 0) {
            const std::string u = Upper(tok.text);
            if (u == "GO" && AloneOnLine(all, i) && !inBody) {
                flush();
                continue;
            }
            if (kind.empty()) {
                kind = u;
            } else if (inBody) {
                if (u == "CASE") ++cases;
                if (u == "BEGIN" && block > 0) ++block;
                if (u == "END") {
                    if (cases > 0)
                        --cases;
                    else if (block > 0)
                        --block;
                    else
                        triggerBody = false;
                }
            } else if (trigger) {
                if (u == "BEGIN") triggerBody = true;
            } else if (kind == "IF" && (StartsStatement(u) || u == "BEGIN")) {
                kind = u;  // the body of the IF
                if (u == "BEGIN") block = 1;
            } else if (StartsStatement(u)) {
                // Keywords that continue the statement before them: "ON DELETE" of a foreign key, "DO UPDATE"
                // of an upsert, "AS SELECT", "UNION SELECT", "INSERT ... SELECT", "UPDATE ... SET".
                bool continues = false;
                if (previous == "ON" && (kind == "CREATE" || kind == "ALTER")) {
                    continues = u == "DELETE" || u == "UPDATE";
                } else if (previous == "DO" && u == "UPDATE") {
                    continues = true;
                    kind = u;
                    sawSet = false;
                } else if (u == "SELECT" && (previous == "AS" || previous == "UNION" || previous == "ALL" ||
                                             previous == "EXCEPT" || previous == "INTERSECT")) {
                    continues = true;
                } else if (u == "SELECT" && (kind == "INSERT" || kind == "REPLACE") && !sawSelect) {
                    continues = sawSelect = true;
                } else if (u == "SET" && kind == "UPDATE" && !sawSet) {
                    continues = sawSet = true;
                } else if (u == "IF" && (kind == "CREATE" || kind == "DROP")) {
                    continues = true;
                } else if (u == "DROP" && kind == "ALTER") {
                    continues = true;
                } else if (kind == "WITH" || kind == "EXPLAIN") {
                    kind = u;
                    continues = true;
                }
                if (!continues) {
                    flush();
                    kind = u;
                }
            }
            if (u == "TRIGGER" && kind == "CREATE") trigger = true;
            // "INSERT ... VALUES (...)" has its rows: a SELECT after them is a statement of its own.
            if (u == "VALUES" && (kind == "INSERT" || kind == "REPLACE")) sawSelect = true;
        }
        cur.push_back(tok);
        if (Significant(tok)) previous = tok.kind == Tok::Word ? Upper(tok.text) : tok.text;
    }
    flush();
    return out;
}

// --- Rewrites on tokens ---

// Significant tokens of a range, as indices.
std::vector<size_t> SigIndices(const Tokens& t, size_t from = 0, size_t to = std::string::npos) {
    std::vector<size_t> out;
    for (size_t i = from; i < std::min(to, t.size()); ++i)
        if (Significant(t[i])) out.push_back(i);
    return out;
}

// The arguments of a call whose "(" is at open: ranges [begin, end) split at commas of depth 1.
std::vector<std::pair<size_t, size_t>> Arguments(const Tokens& t, size_t open, size_t close) {
    std::vector<std::pair<size_t, size_t>> args;
    int depth = 0;
    size_t begin = open + 1;
    for (size_t k = open + 1; k < close; ++k) {
        if (IsPunct(t[k], "(")) ++depth;
        if (IsPunct(t[k], ")")) --depth;
        if (depth == 0 && IsPunct(t[k], ",")) {
            args.emplace_back(begin, k);
            begin = k + 1;
        }
    }
    args.emplace_back(begin, close);
    return args;
}

enum class TypeClass { Date, DateOnly, Whole, Decimal, Text, Other };

// The class of a T-SQL type named in a range ("datetime", "varchar(10)", "[decimal] (28, 10)") and its
// length.
TypeClass ClassOfType(const Tokens& t, size_t from, size_t to, std::optional<std::string>* length = nullptr) {
    const auto sig = SigIndices(t, from, to);
    if (sig.empty() || !IsName(t[sig[0]])) return TypeClass::Other;
    const std::string name = Key(t[sig[0]]);
    if (length && sig.size() >= 3 && IsPunct(t[sig[1]], "(") && t[sig[2]].kind == Tok::Number)
        *length = t[sig[2]].text;
    if (name == "date") return TypeClass::DateOnly;
    if (name == "datetime" || name == "smalldatetime" || name == "datetime2") return TypeClass::Date;
    if (name == "int" || name == "smallint" || name == "tinyint" || name == "bigint" || name == "bit")
        return TypeClass::Whole;
    if (name == "decimal" || name == "numeric" || name == "money" || name == "smallmoney" ||
        name == "float" || name == "real")
        return TypeClass::Decimal;
    if (name == "char" || name == "varchar" || name == "nchar" || name == "nvarchar" || name == "text" ||
        name == "ntext")
        return TypeClass::Text;
    return TypeClass::Other;
}

size_t OperandEnd(const Tokens& t, size_t i);

// The PostgreSQL type for a T-SQL type name (folded) with the "(...)" written after it (or empty); nullopt
// for a name that is no T-SQL type. Money keeps four decimals as on the server; bit stays a number, as the
// texts compare it with 0 and 1.
std::optional<std::string> PostgresType(const std::string& name, const std::string& length) {
    if (name == "int" || name == "integer") return "integer";
    if (name == "smallint" || name == "tinyint" || name == "bit") return "smallint";
    if (name == "bigint") return "bigint";
    if (name == "decimal" || name == "numeric") return name + length;
    if (name == "money") return "numeric(19,4)";
    if (name == "smallmoney") return "numeric(10,4)";
    if (name == "float") return "double precision";
    if (name == "real") return "real";
    if (name == "datetime") return "timestamp(3)";
    if (name == "smalldatetime") return "timestamp(0)";
    if (name == "datetime2") return "timestamp";
    if (name == "date") return "date";
    if (name == "char" || name == "nchar") return "char" + length;
    if (name == "varchar" || name == "nvarchar" || name == "sysname") {
        if (name == "sysname") return "varchar(128)";
        std::string folded;
        for (char c : length) folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (folded.find("max") != std::string::npos) return "text";
        return "varchar" + length;
    }
    if (name == "text" || name == "ntext") return "text";
    if (name == "image" || name == "binary" || name == "varbinary") return "bytea";
    if (name == "uniqueidentifier") return "uuid";
    return std::nullopt;
}

class Rewriter {
public:
    // `kind`: the statement's leading keyword; `tableScript`: the statement creates a table.
    Rewriter(std::string kind, bool tableScript, Dialect dialect)
        : kind_(std::move(kind)), tableScript_(tableScript), pg_(dialect == Dialect::PostgreSQL) {}

    // Rewrites the range [from, to) of t, function calls with their arguments.
    Tokens Rewrite(const Tokens& t, size_t from, size_t to) {
        Tokens out;
        for (size_t i = from; i < to; ++i) {
            const Token& tok = t[i];
            const size_t next = NextSig(t, i + 1);
            const bool call = next < to && IsPunct(t[next], "(");
            // The owner "dbo." of a name: SQLite has one schema per file.
            if (IsName(tok) && tok.kind != Tok::Temp && Key(tok) == "dbo" && next < to &&
                IsPunct(t[next], ".")) {
                i = next;
                continue;
            }
            if (tok.kind == Tok::NString) {
                out.push_back({Tok::String, tok.text});
                continue;
            }
            if (pg_ && IsPunct(tok, ",")) typeAt_ = std::string::npos;  // the next column begins
            if (pg_ && (kind_ == "CREATE" || kind_ == "ALTER") && IsName(tok) && tok.kind != Tok::Temp &&
                StartsColumnType(out)) {
                // A column's type, with its "(length)" taken along.
                std::string length;
                size_t last = i;
                if (next < to && IsPunct(t[next], "(")) {
                    last = MatchParen(t, next);
                    if (last >= to) last = i;
                    if (last > i) length = Render(t, next, last + 1);
                }
                if (auto type = PostgresType(Key(tok), length)) {
                    typeAt_ = out.size();
                    out.push_back(Raw(*type));
                    i = last;
                    continue;
                }
            }
            if (IsPunct(tok, "/") && pg_) {
                // As on the file: real division, and no value (rather than a failed batch) for a zero
                // divisor.
                const size_t divisor = NextSig(t, i + 1);
                const size_t end = OperandEnd(t, divisor);
                if (end != std::string::npos && end <= to) {
                    out.push_back(Raw(" * 1.0 / NULLIF("));
                    const Tokens operand = Rewrite(t, divisor, end);
                    out.insert(out.end(), operand.begin(), operand.end());
                    out.push_back(Raw(", 0)"));
                    i = end - 1;
                    continue;
                }
            }
            if (IsPunct(tok, "/")) {
                // Quantities are stored as whole numbers when they have no fraction; dividing them must not
                // cut the result to a whole number as integer division would. So "/" always divides as real
                // numbers, on purpose: this departs from the server only where both operands are whole-number
                // columns or literals (7 / 2 is 3.5 here, 3 there).
                out.push_back(Raw(" * 1.0 /"));
                continue;
            }
            if (tok.kind == Tok::Word) {
                const std::string u = Upper(tok.text);
                if (u == "ISNULL" && call) {
                    out.push_back({Tok::Word, pg_ ? "COALESCE" : "IFNULL"});
                    continue;
                }
                if (u == "ISDATE" && call && pg_) {
                    out.push_back(Raw("pg_temp.tsql_isdate"));
                    continue;
                }
                if (call && (u == "CONVERT" || u == "CAST" || u == "DATEADD" || u == "DATEDIFF")) {
                    const size_t close = MatchParen(t, next);
                    if (close < to) {
                        if (auto rewritten = Call(u, t, next, close)) {
                            out.insert(out.end(), rewritten->begin(), rewritten->end());
                            i = close;
                            continue;
                        }
                    }
                }
                if (u == "COLLATE" && next < to && IsName(t[next]) && pg_) {
                    // A case-blind column is citext; elsewhere case counts, as with the "C" collation.
                    const std::string name = Upper(t[next].text);
                    const bool blind = name.find("_CI") != std::string::npos || name == "NOCASE";
                    if (blind && typeAt_ < out.size()) out[typeAt_] = Raw("citext");
                    if (!blind) out.push_back(Raw("COLLATE \"C\""));
                    i = next;
                    continue;
                }
                if (u == "COLLATE" && next < to && IsName(t[next])) {
                    // The server's collations say by "_CI" / "_CS" whether case counts.
                    const std::string name = Upper(t[next].text);
                    if (name.find("_CI") != std::string::npos || name.find("_CS") != std::string::npos) {
                        out.push_back(
                            Raw(name.find("_CI") != std::string::npos ? "COLLATE NOCASE" : "COLLATE BINARY"));
                        i = next;
                        continue;
                    }
                }
                if (kind_ == "CREATE" || kind_ == "ALTER") {
                    if (u == "CLUSTERED" || u == "NONCLUSTERED") continue;
                    // File groups: "ON [PRIMARY]", "TEXTIMAGE_ON [PRIMARY]".
                    if ((u == "TEXTIMAGE_ON" || (u == "ON" && IsFileGroup(t, next, to))) && next < to) {
                        i = next;
                        continue;
                    }
                }
                if (u == "WITH" && call && IsTableHint(t, next, to)) {
                    i = MatchParen(t, next);
                    continue;
                }
            }
            out.push_back(tok);
        }
        return out;
    }

private:
    // Whether a name at the end of `out` would be a column's type: it follows the column's name at the start
    // of a column definition ("(" or "," before the name, or ADD / COLUMN of an ALTER).
    static bool StartsColumnType(const Tokens& out) {
        size_t k = out.size();
        auto previous = [&]() -> const Token* {
            while (k > 0)
                if (Significant(out[--k])) return &out[k];
            return nullptr;
        };
        const Token* column = previous();
        if (!column || !IsName(*column) || column->kind == Tok::Temp) return false;
        const Token* before = previous();
        return before && (IsPunct(*before, "(") || IsPunct(*before, ",") || IsWord(*before, "ADD") ||
                          IsWord(*before, "COLUMN"));
    }

    bool IsFileGroup(const Tokens& t, size_t next, size_t to) const {
        if (next >= to || !IsName(t[next])) return false;
        const std::string name = Upper(t[next].text);
        if (name == "PRIMARY") return true;
        return tableScript_ && name != "DELETE" && name != "UPDATE" && name != "CONFLICT";
    }

    static bool IsTableHint(const Tokens& t, size_t open, size_t to) {
        const size_t first = NextSig(t, open + 1);
        if (first >= to || t[first].kind != Tok::Word) return false;
        static constexpr std::string_view kHints[] = {"NOLOCK",   "READUNCOMMITTED", "ROWLOCK",  "UPDLOCK",
                                                      "HOLDLOCK", "TABLOCK",         "TABLOCKX", "READPAST",
                                                      "XLOCK",    "PAGLOCK"};
        const std::string u = Upper(t[first].text);
        return std::find(std::begin(kHints), std::end(kHints), u) != std::end(kHints);
    }

    // CONVERT, CAST, DATEADD and DATEDIFF, with their arguments rewritten first.
    std::optional<Tokens> Call(const std::string& name, const Tokens& t, size_t open, size_t close) {
        const auto args = Arguments(t, open, close);
        auto arg = [&](size_t n) { return Rewrite(t, args[n].first, args[n].second); };
        Tokens out;
        auto append = [&](Tokens part) { out.insert(out.end(), part.begin(), part.end()); };
        if (name == "DATEADD" || name == "DATEDIFF") {
            if (args.size() != 3) return std::nullopt;
            const auto unit = SigIndices(t, args[0].first, args[0].second);
            if (unit.size() != 1 || t[unit[0]].kind != Tok::Word) return std::nullopt;
            out.push_back(Raw(std::string(pg_ ? "pg_temp." : "") +
                              (name == "DATEADD" ? "tsql_dateadd('" : "tsql_datediff('") +
                              com::FoldName(t[unit[0]].text) + "',"));
            append(arg(1));
            out.push_back(Raw(","));
            append(arg(2));
            out.push_back(Raw(")"));
            return out;
        }
        if (name == "CAST") {
            if (args.size() != 1) return std::nullopt;
            // CAST(expr AS type): the last AS of depth 0 starts the type.
            size_t as = std::string::npos;
            int depth = 0;
            for (size_t k = open + 1; k < close; ++k) {
                if (IsPunct(t[k], "(")) ++depth;
                if (IsPunct(t[k], ")")) --depth;
                if (depth == 0 && IsWord(t[k], "AS")) as = k;
            }
            if (as == std::string::npos) return std::nullopt;
            std::optional<std::string> length;
            const TypeClass type = ClassOfType(t, as + 1, close, &length);
            if (pg_ && type != TypeClass::Other) return Converted(type, Rewrite(t, open + 1, as), length, {});
            if (type != TypeClass::Date && type != TypeClass::DateOnly && type != TypeClass::Decimal)
                return std::nullopt;
            return Converted(type, Rewrite(t, open + 1, as), std::nullopt, {});
        }
        // CONVERT(type, expr [, style])
        if (args.size() < 2 || args.size() > 3) return std::nullopt;
        std::optional<std::string> length;
        const TypeClass type = ClassOfType(t, args[0].first, args[0].second, &length);
        if (type == TypeClass::Other) return std::nullopt;
        std::string style;
        if (args.size() == 3) style = Trim(Render(t, args[2].first, args[2].second));
        return Converted(type, arg(1), length, style);
    }

    Tokens Converted(TypeClass type, Tokens expr, const std::optional<std::string>& length,
                     const std::string& style) const {
        Tokens out;
        auto wrap = [&](std::string before, std::string after) {
            out.push_back(Raw(std::move(before)));
            out.insert(out.end(), expr.begin(), expr.end());
            out.push_back(Raw(std::move(after)));
        };
        // The same functions on both engines, made in the session's temporary schema on PostgreSQL.
        const std::string fn = pg_ ? "pg_temp." : "";
        switch (type) {
            case TypeClass::Date:
                wrap(fn + "tsql_datetime(", ")");
                break;
            case TypeClass::DateOnly:
                wrap(fn + "tsql_date(", ")");
                break;
            case TypeClass::Whole:  // the server cuts the fraction off, as trunc does
                if (pg_)
                    wrap("CAST(trunc(CAST((", ") AS numeric)) AS integer)");
                else
                    wrap("CAST((", ") AS INTEGER)");
                break;
            case TypeClass::Decimal:
                wrap("CAST((", pg_ ? ") AS double precision)" : ") AS REAL)");
                break;
            case TypeClass::Text: {
                const std::string text = style.empty() ? "CAST((" : fn + "tsql_datetext((";
                const std::string tail =
                    style.empty() ? (pg_ ? ") AS text)" : ") AS TEXT)") : ")," + style + ")";
                if (length)
                    wrap("substr(" + text, tail + ",1," + *length + ")");
                else
                    wrap(text, tail);
                break;
            }
            case TypeClass::Other:
                break;
        }
        return out;
    }

    std::string kind_;
    bool tableScript_;
    bool pg_;
    size_t typeAt_ = std::string::npos;  // where in the output the last column type was written
};

// Words of the language, which are never an operand themselves; an operand after one of the first kind
// (SELECT, WHERE, THEN, ...) starts an expression.
bool IsKeyword(const Token& t) {
    static constexpr std::string_view kWords[] = {
        "SELECT",  "WHERE",  "AND",    "OR",       "NOT",    "THEN", "ELSE",  "WHEN",  "ON",
        "HAVING",  "BY",     "RETURN", "SET",      "CASE",   "LIKE", "IS",    "IN",    "PRINT",
        "BETWEEN", "ESCAPE", "END",    "FROM",     "AS",     "JOIN", "GROUP", "ORDER", "UNION",
        "VALUES",  "INTO",   "TOP",    "EXISTS",   "ALL",    "ANY",  "SOME",  "ASC",   "DESC",
        "UPDATE",  "INSERT", "DELETE", "DISTINCT", "COLLATE"};
    const std::string u = Upper(t.text);
    return t.kind == Tok::Word && std::find(std::begin(kWords), std::end(kWords), u) != std::end(kWords);
}

// Index past the operand that starts at i -- a literal, a name (schema.table.column), a call or a
// parenthesised expression -- or npos when none starts there.
size_t OperandEnd(const Tokens& t, size_t i) {
    const Token& tok = At(t, i);
    if (tok.kind == Tok::String || tok.kind == Tok::NString || tok.kind == Tok::Number ||
        tok.kind == Tok::Temp)
        return i + 1;
    auto closed = [&](size_t open) {
        const size_t close = MatchParen(t, open);
        return close < t.size() ? close + 1 : std::string::npos;
    };
    if (IsPunct(tok, "(")) return closed(i);
    if (tok.kind != Tok::Quoted && (tok.kind != Tok::Word || IsKeyword(tok))) return std::string::npos;
    size_t last = i;
    for (size_t dot = NextSig(t, last + 1); IsPunct(At(t, dot), ".");) {
        const size_t part = NextSig(t, dot + 1);
        if (!IsName(At(t, part))) return std::string::npos;
        last = part;
        dot = NextSig(t, last + 1);
    }
    const size_t open = NextSig(t, last + 1);
    if (tok.kind == Tok::Word && last == i && IsPunct(At(t, open), "(")) return closed(open);
    return last + 1;
}

// "+" with a text on either side joins texts, as the server's "+" does for two texts: each "a + b" chain of
// plain operands holding a text literal becomes tsql_add(tsql_add(a, b), ...), which joins two texts and adds
// anything else as numbers. Operands bound tighter by their neighbours ("a + b * c", "x - a + b") are left
// as they are.
Tokens JoinTexts(const Tokens& t, Dialect dialect) {
    auto tighter = [](const Token& next) {
        return IsPunct(next, "*") || IsPunct(next, "/") || IsPunct(next, "%") || IsPunct(next, ".") ||
               IsWord(next, "COLLATE");
    };
    auto startsExpression = [](const Token* before) {
        if (!before) return true;
        if (before->kind == Tok::Word) return IsKeyword(*before);
        if (before->kind != Tok::Punct) return false;
        static constexpr std::string_view kNot[] = {"+", "-", "*", "/", "%", ".", "~", "&", "|", "^", ")"};
        return std::find(std::begin(kNot), std::end(kNot), before->text) == std::end(kNot);
    };
    Tokens out;
    const Token* before = nullptr;  // the last significant token passed
    for (size_t i = 0; i < t.size();) {
        if (!Significant(t[i])) {
            out.push_back(t[i++]);
            continue;
        }
        std::vector<std::pair<size_t, size_t>> operands;
        if (startsExpression(before)) {
            for (size_t at = i;;) {
                const size_t end = OperandEnd(t, at);
                if (end == std::string::npos || tighter(At(t, NextSig(t, end)))) break;
                operands.emplace_back(at, end);
                const size_t plus = NextSig(t, end);
                if (!IsPunct(At(t, plus), "+")) break;
                at = NextSig(t, plus + 1);
            }
        }
        const bool text = std::any_of(operands.begin(), operands.end(), [&](const auto& o) {
            return o.second == o.first + 1 &&
                   (t[o.first].kind == Tok::String || t[o.first].kind == Tok::NString);
        });
        if (operands.size() < 2 || !text) {
            out.push_back(t[i]);
            before = &t[i++];
            continue;
        }
        for (size_t k = 1; k < operands.size(); ++k)
            out.push_back(Raw(dialect == Dialect::PostgreSQL ? "pg_temp.tsql_add(" : "tsql_add("));
        for (size_t k = 0; k < operands.size(); ++k) {
            if (k > 0) out.push_back(Raw(","));
            out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(operands[k].first),
                       t.begin() + static_cast<ptrdiff_t>(operands[k].second));
            if (k > 0) out.push_back(Raw(")"));
        }
        i = operands.back().second;
        before = &t[i - 1];
    }
    return out;
}

// "SET NOCOUNT ON" and the other session options mean nothing to SQLite.
bool IsSessionOption(const Tokens& t) {
    const auto sig = SigIndices(t);
    return sig.size() >= 3 && sig.size() <= 4 && IsWord(t[sig[0]], "SET") && t[sig[1]].kind == Tok::Word &&
           (IsWord(t[sig.back()], "ON") || IsWord(t[sig.back()], "OFF"));
}

// The table named in an OBJECT_ID('...') test: '[dbo].[t_X]', 'tempdb..#DATA', 't_X'.
std::optional<Token> ObjectIdName(const Tokens& t, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
        if (!IsWord(t[k], "OBJECT_ID")) continue;
        const size_t open = NextSig(t, k + 1);
        const size_t lit = NextSig(t, open + 1);
        if (lit >= to || (t[lit].kind != Tok::String && t[lit].kind != Tok::NString)) continue;
        std::string text = t[lit].text.substr(1, t[lit].text.size() - 2);
        const size_t dot = text.find_last_of('.');
        std::string last = dot == std::string::npos ? text : text.substr(dot + 1);
        if (last.size() >= 2 && last.front() == '[' && last.back() == ']')
            last = last.substr(1, last.size() - 2);
        if (last.empty()) continue;
        if (last.front() == '#') return Token{Tok::Temp, last};
        return Token{Tok::Quoted, last, '['};
    }
    return std::nullopt;
}

// "IF [NOT] EXISTS (... object_id(N'x') ...) CREATE TABLE / DROP TABLE x" and
// "IF OBJECT_ID('x') IS [NOT] NULL ..." become CREATE TABLE IF NOT EXISTS / DROP TABLE IF EXISTS.
std::optional<Tokens> ExistenceTest(const Tokens& t) {
    const auto sig = SigIndices(t);
    if (sig.size() < 4 || !IsWord(t[sig[0]], "IF")) return std::nullopt;
    // Find the body: the first CREATE/DROP/BEGIN of depth 0 after IF.
    size_t body = t.size();
    int depth = 0;
    for (size_t k = sig[0] + 1; k < t.size(); ++k) {
        if (IsPunct(t[k], "(")) ++depth;
        if (IsPunct(t[k], ")")) --depth;
        if (depth == 0 && (IsWord(t[k], "CREATE") || IsWord(t[k], "DROP") || IsWord(t[k], "BEGIN"))) {
            body = k;
            break;
        }
    }
    if (body == t.size() || !ObjectIdName(t, sig[0], body)) return std::nullopt;
    const std::string condition = Upper(Render(t, sig[0] + 1, body));
    bool wantsMissing;  // true: the body runs when the table does not exist
    if (condition.find("NOT EXISTS") != std::string::npos)
        wantsMissing = true;
    else if (condition.find("EXISTS") != std::string::npos)
        wantsMissing = false;
    else if (condition.find("IS NOT NULL") != std::string::npos)
        wantsMissing = false;
    else if (condition.find("IS NULL") != std::string::npos)
        wantsMissing = true;
    else
        return std::nullopt;
    size_t end = t.size();
    if (IsWord(t[body], "BEGIN")) {
        // BEGIN <one statement> END
        const auto bodySig = SigIndices(t, body + 1);
        if (bodySig.empty() || !IsWord(t[bodySig.back()], "END")) return std::nullopt;
        end = bodySig.back();
        body = bodySig.front();
    }
    const auto bodySig = SigIndices(t, body, end);
    if (bodySig.size() < 3 || !IsWord(t[bodySig[1]], "TABLE")) return std::nullopt;
    const bool create = IsWord(t[bodySig[0]], "CREATE");
    if (create != wantsMissing) return std::nullopt;
    Tokens out(t.begin() + static_cast<ptrdiff_t>(body), t.begin() + static_cast<ptrdiff_t>(bodySig[1]) + 1);
    out.push_back(Raw(create ? " IF NOT EXISTS" : " IF EXISTS"));
    out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(bodySig[1]) + 1,
               t.begin() + static_cast<ptrdiff_t>(end));
    return out;
}

// "SELECT ... INTO #x FROM ..." makes the table from the query.
Tokens SelectInto(const Tokens& t) {
    int depth = 0;
    for (size_t k = 0; k < t.size(); ++k) {
        if (IsPunct(t[k], "(")) ++depth;
        if (IsPunct(t[k], ")")) --depth;
        if (depth != 0 || !IsWord(t[k], "INTO")) continue;
        const size_t name = NextSig(t, k + 1);
        if (name >= t.size() || !IsName(t[name])) return t;
        Tokens out{Raw("CREATE TABLE "), t[name], Raw(" AS ")};
        out.insert(out.end(), t.begin(), t.begin() + static_cast<ptrdiff_t>(k));
        out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(name) + 1, t.end());
        return out;
    }
    return t;
}

// Words that end a table reference and are never its alias.
bool IsClauseWord(const Token& t) {
    static constexpr std::string_view kWords[] = {
        "JOIN",  "INNER", "LEFT",    "RIGHT", "FULL", "OUTER", "CROSS", "ON",     "WHERE", "GROUP",
        "ORDER", "UNION", "NATURAL", "USING", "WITH", "SET",   "FROM",  "HAVING", "LIMIT"};
    const std::string u = Upper(t.text);
    return t.kind == Tok::Word && std::find(std::begin(kWords), std::end(kWords), u) != std::end(kWords);
}

// "UPDATE t1 SET t1.col = ... FROM T1 t1, T2 t2 WHERE ..." (the target named by its alias in FROM) becomes
// "UPDATE T1 AS t1 SET col = ... FROM T2 t2 WHERE ...". When the target takes part in a join, the FROM keeps
// a copy of it tied to the updated row by its row id (rowid, PostgreSQL's ctid), so joins of every kind keep
// their meaning.
Tokens UpdateFrom(const Tokens& t, Dialect dialect) {
    const std::string rowid = dialect == Dialect::PostgreSQL ? "ctid" : "rowid";
    const auto sig = SigIndices(t);
    if (sig.empty() || !IsWord(t[sig[0]], "UPDATE")) return t;
    size_t set = t.size(), from = t.size(), where = t.size();
    int depth = 0;
    for (size_t k = sig[0]; k < t.size(); ++k) {
        if (IsPunct(t[k], "(")) ++depth;
        if (IsPunct(t[k], ")")) --depth;
        if (depth != 0) continue;
        if (set == t.size() && IsWord(t[k], "SET"))
            set = k;
        else if (set != t.size() && from == t.size() && IsWord(t[k], "FROM"))
            from = k;
        else if (from != t.size() && where == t.size() && IsWord(t[k], "WHERE"))
            where = k;
    }
    if (set == t.size()) return t;

    // Assignments: "alias.col =" loses its qualifier (SQLite names only the target's columns there).
    Tokens assignments;
    {
        const size_t end = std::min(from, t.size());
        bool atTarget = true;
        int d = 0;
        for (size_t k = set + 1; k < end; ++k) {
            if (IsPunct(t[k], "(")) ++d;
            if (IsPunct(t[k], ")")) --d;
            if (d == 0 && IsPunct(t[k], ",")) atTarget = true;
            if (d == 0 && IsPunct(t[k], "=")) atTarget = false;
            if (atTarget && IsName(t[k])) {
                const size_t dot = NextSig(t, k + 1);
                if (dot < end && IsPunct(t[dot], ".")) {
                    k = dot;
                    continue;
                }
            }
            assignments.push_back(t[k]);
        }
    }
    const auto targetSig = SigIndices(t, sig[0] + 1, set);
    Tokens out(t.begin(), t.begin() + static_cast<ptrdiff_t>(sig[0]) + 1);
    auto rest = [&](size_t from_) {
        out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(from_), t.end());
    };
    auto withAssignments = [&] {
        out.push_back(Raw(" SET"));
        out.insert(out.end(), assignments.begin(), assignments.end());
    };
    if (from == t.size() || targetSig.size() != 1) {
        out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(sig[0]) + 1,
                   t.begin() + static_cast<ptrdiff_t>(set));
        withAssignments();
        rest(std::min(from, t.size()));
        return out;
    }
    const std::string target = Key(t[targetSig[0]]);
    // Table references of the FROM: a name after FROM, "," or JOIN, with an optional alias.
    const size_t fromEnd = where;
    depth = 0;
    for (size_t k = from; k < fromEnd; ++k) {
        if (IsPunct(t[k], "(")) ++depth;
        if (IsPunct(t[k], ")")) --depth;
        if (depth != 0 || !(IsWord(t[k], "FROM") || IsPunct(t[k], ",") || IsWord(t[k], "JOIN"))) continue;
        size_t name = NextSig(t, k + 1);
        if (name >= fromEnd || !IsName(t[name])) continue;
        size_t last = name;  // schema.table; a dot with no name after it ends the reference
        for (size_t dot = NextSig(t, last + 1); IsPunct(At(t, dot, fromEnd), ".");) {
            const size_t part = NextSig(t, dot + 1);
            if (!IsName(At(t, part, fromEnd))) break;
            last = part;
            dot = NextSig(t, last + 1);
        }
        size_t a = NextSig(t, last + 1);
        if (IsWord(At(t, a, fromEnd), "AS")) a = NextSig(t, a + 1);
        const bool hasAlias = IsName(At(t, a, fromEnd)) && !IsClauseWord(t[a]);
        if ((hasAlias && Key(t[a]) == target) || (!hasAlias && Key(t[last]) == target)) {
            const Token& aliasToken = t[targetSig[0]];
            const size_t refEnd = hasAlias ? a : last;  // last token of the reference
            const size_t after = NextSig(t, refEnd + 1);
            const bool standalone =
                (IsWord(t[k], "FROM") || IsPunct(t[k], ",")) && (after >= fromEnd || IsPunct(t[after], ","));
            Tokens from2;
            std::string tie;
            if (standalone) {
                // A plain item of a comma list: the target itself stands for it.
                size_t cutFrom = name, cutTo = refEnd + 1;
                if (IsPunct(t[k], ","))
                    cutFrom = k;
                else if (after < fromEnd)
                    cutTo = after + 1;
                const bool empty = IsWord(t[k], "FROM") && after >= fromEnd;
                if (!empty) {
                    from2.assign(t.begin() + static_cast<ptrdiff_t>(from),
                                 t.begin() + static_cast<ptrdiff_t>(cutFrom));
                    from2.insert(from2.end(), t.begin() + static_cast<ptrdiff_t>(cutTo),
                                 t.begin() + static_cast<ptrdiff_t>(fromEnd));
                }
            } else {
                // Part of a join: the FROM keeps a copy of the target (SQLite reads FROM as a subquery, so
                // the copy carries the rowid that ties it to the updated row), and its ON conditions name the
                // copy.
                const std::string copy = "__upd_" + aliasToken.text;
                from2.assign(t.begin() + static_cast<ptrdiff_t>(from),
                             t.begin() + static_cast<ptrdiff_t>(name));
                from2.push_back(Raw("(SELECT " + rowid + " AS __upd_rowid, * FROM "));
                from2.insert(from2.end(), t.begin() + static_cast<ptrdiff_t>(name),
                             t.begin() + static_cast<ptrdiff_t>(last) + 1);
                from2.push_back(Raw(") AS " + copy));
                const size_t tailStart = from2.size();
                from2.insert(from2.end(), t.begin() + static_cast<ptrdiff_t>(refEnd) + 1,
                             t.begin() + static_cast<ptrdiff_t>(fromEnd));
                for (size_t q = tailStart; q < from2.size(); ++q) {
                    if (!IsName(from2[q]) || Key(from2[q]) != target) continue;
                    const size_t dot = NextSig(from2, q + 1);
                    if (dot < from2.size() && IsPunct(from2[dot], ".")) from2[q] = Raw(copy);
                }
                tie = copy + ".__upd_rowid = " + Render(aliasToken, dialect) + "." + rowid;
            }
            out.push_back(Raw(" "));
            out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(name),
                       t.begin() + static_cast<ptrdiff_t>(last) + 1);
            out.push_back(Raw(" AS "));
            out.push_back(aliasToken);
            withAssignments();
            out.insert(out.end(), from2.begin(), from2.end());
            if (where == t.size()) {
                if (!tie.empty()) out.push_back(Raw(" WHERE " + tie));
            } else if (tie.empty()) {
                rest(where);
            } else {
                out.push_back(Raw("WHERE ("));
                rest(where + 1);
                out.push_back(Raw(") AND " + tie));
            }
            return out;
        }
    }
    // The target is not in the FROM: SQLite's own UPDATE ... FROM form.
    out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(sig[0]) + 1,
               t.begin() + static_cast<ptrdiff_t>(set));
    withAssignments();
    rest(from);
    return out;
}

// The first word `upper` of depth 0 in [from, to) (parentheses counted from `from`), or `to`.
size_t WordAtDepth0(const Tokens& t, size_t from, size_t to, std::string_view upper) {
    int depth = 0;
    for (size_t k = from; k < to; ++k) {
        if (IsPunct(t[k], "(")) ++depth;
        if (IsPunct(t[k], ")")) --depth;
        if (depth == 0 && IsWord(t[k], upper)) return k;
    }
    return to;
}

// The name a select item gives its column: the alias after AS, or the column itself ("t.col", "col"); nullopt
// for an expression without an alias.
std::optional<std::string> ItemName(const Tokens& t, size_t from, size_t to) {
    const auto sig = SigIndices(t, from, to);
    if (sig.empty() || !IsName(t[sig.back()]) || t[sig.back()].kind == Tok::Temp) return std::nullopt;
    if (sig.size() >= 3 && IsWord(t[sig[sig.size() - 2]], "AS")) return Key(t[sig.back()]);
    for (size_t k = 0; k < sig.size(); ++k)
        if (k % 2 == 0 ? !IsName(t[sig[k]]) || IsKeyword(t[sig[k]]) : !IsPunct(t[sig[k]], "."))
            return std::nullopt;
    return Key(t[sig.back()]);
}

// A "LEFT [OUTER] JOIN table [[AS] alias] ..." at depth 0 of a FROM clause: its first and its one-past-last
// token, the table's name (its last part) and its alias (the table's name where it has none).
struct LeftJoin {
    size_t left, table, alias, end;
};

// The LEFT JOINs of the FROM clause that starts at `from` and ends at `where`.
std::vector<LeftJoin> LeftJoins(const Tokens& t, size_t from, size_t where) {
    auto joinStarts = [&](size_t k) {
        for (std::string_view w : {"LEFT", "RIGHT", "INNER", "FULL", "CROSS", "JOIN"})
            if (IsWord(t[k], w)) return true;
        return IsPunct(t[k], ",");
    };
    std::vector<LeftJoin> out;
    int depth = 0;
    for (size_t k = from; k < where; ++k) {
        if (IsPunct(t[k], "(")) ++depth;
        if (IsPunct(t[k], ")")) --depth;
        if (depth != 0 || !IsWord(t[k], "LEFT")) continue;
        size_t at = NextSig(t, k + 1);
        if (IsWord(At(t, at), "OUTER")) at = NextSig(t, at + 1);
        if (!IsWord(At(t, at), "JOIN")) continue;
        at = NextSig(t, at + 1);
        while (IsName(At(t, at)) && IsPunct(At(t, NextSig(t, at + 1)), "."))
            at = NextSig(t, NextSig(t, at + 1) + 1);
        if (!IsName(At(t, at))) continue;
        size_t alias = NextSig(t, at + 1);
        if (IsWord(At(t, alias), "AS")) alias = NextSig(t, alias + 1);
        if (!IsName(At(t, alias)) || IsClauseWord(t[alias])) alias = at;  // no alias: the table's own name
        size_t end = k + 1;
        for (int d = 0; end < where; ++end) {
            if (IsPunct(t[end], "(")) ++d;
            if (IsPunct(t[end], ")")) --d;
            if (d == 0 && end > alias && joinStarts(end)) break;
        }
        out.push_back({k, at, alias, end});
        k = end - 1;
    }
    return out;
}

// Whether a "LEFT [OUTER] JOIN table [AS] alias ON ..." of the FROM clause [from, to) has an alias that no
// "alias." of the select items `items` or of the rest of [from, to) reads.
bool HasUnreadLeftJoin(const Tokens& t, const std::vector<std::pair<size_t, size_t>>& items, size_t from,
                       size_t to) {
    const size_t where = WordAtDepth0(t, from, to, "WHERE");
    // A derived table of the FROM clause names its own tables, whatever aliases they share.
    auto reads = [&](const std::string& alias, size_t b, size_t e) {
        const Token* before = nullptr;
        for (size_t k = b; k < e; ++k) {
            if (IsPunct(t[k], "(") && before && (IsWord(*before, "FROM") || IsWord(*before, "JOIN"))) {
                k = std::min(MatchParen(t, k), e);
                continue;
            }
            if (IsName(t[k]) && Key(t[k]) == alias && IsPunct(At(t, NextSig(t, k + 1), e), ".")) return true;
            if (Significant(t[k])) before = &t[k];
        }
        return false;
    };
    for (const LeftJoin& join : LeftJoins(t, from, where)) {
        const std::string name = Key(t[join.alias]);
        const bool read =
            std::any_of(items.begin(), items.end(),
                        [&](const auto& item) { return reads(name, item.first, item.second); }) ||
            reads(name, from, join.left) || reads(name, join.end, to);
        if (!read) return true;
    }
    return false;
}

// "SELECT ... FROM (SELECT <items> FROM ...) alias [WHERE ...] GROUP BY ...": a query whose only source is
// a plain derived table (no DISTINCT, TOP, grouping or compound: its row count does not depend on its
// columns), and which groups its rows. An aggregate among the items is not looked for here.
struct GroupedDerivedTable {
    size_t open, close;   // the derived table's brackets
    size_t select, from;  // its SELECT and FROM
    size_t alias;         // the derived table's alias
};

std::optional<GroupedDerivedTable> GroupsADerivedTable(const Tokens& t) {
    const auto sig = SigIndices(t);
    if (sig.size() < 8 || !IsWord(t[sig[0]], "SELECT")) return std::nullopt;
    const size_t from = WordAtDepth0(t, sig[0], t.size(), "FROM");
    const size_t open = NextSig(t, from + 1);
    if (open >= t.size() || !IsPunct(t[open], "(")) return std::nullopt;
    const size_t select = NextSig(t, open + 1);
    const size_t close = MatchParen(t, open);
    if (close >= t.size() || !IsWord(At(t, select), "SELECT")) return std::nullopt;
    size_t alias = NextSig(t, close + 1);
    if (IsWord(At(t, alias), "AS")) alias = NextSig(t, alias + 1);
    if (!IsName(At(t, alias)) || IsClauseWord(t[alias])) return std::nullopt;
    const size_t after = NextSig(t, alias + 1);
    if (after < t.size() && !IsWord(t[after], "WHERE") && !IsWord(t[after], "GROUP")) return std::nullopt;
    if (WordAtDepth0(t, close + 1, t.size(), "GROUP") == t.size()) return std::nullopt;
    const size_t innerFrom = WordAtDepth0(t, select + 1, close, "FROM");
    const size_t first = NextSig(t, select + 1);
    if (innerFrom == close || IsWord(At(t, first), "DISTINCT") || IsWord(At(t, first), "TOP"))
        return std::nullopt;
    for (std::string_view word : {"UNION", "EXCEPT", "INTERSECT", "GROUP", "HAVING", "ORDER", "INTO"})
        if (WordAtDepth0(t, select + 1, close, word) != close) return std::nullopt;
    return GroupedDerivedTable{open, close, select, innerFrom, alias};
}

// A grouped derived table: the columns of the derived table that the outer query never names are left out
// of it, so that neither engine computes them. SQLite goes further only where the derived table stays a
// query of its own: there it skips a LEFT JOIN to a unique key whose table nothing reads, which it never
// does under a GROUP BY. So on the file, when a LEFT JOIN of the derived table is read by none of the
// columns left, it is kept apart from the outer query ("LIMIT -1", no limit, keeps SQLite from merging the
// two).
Tokens PruneDerivedTable(const Tokens& t, Dialect dialect) {
    const auto shape = GroupsADerivedTable(t);
    if (!shape) return t;
    const auto [open, close, innerSelect, innerFrom, alias] = *shape;
    // The names the outer query reads; "*" (but for "count(*)") reads them all.
    std::vector<std::string> read;
    for (size_t k = 0; k < t.size(); ++k) {
        if (k == open) k = close;
        if (IsPunct(t[k], "*") && !(k > 0 && IsPunct(t[k - 1], "("))) return t;
        if (t[k].kind == Tok::Word || t[k].kind == Tok::Quoted) read.push_back(Key(t[k]));
    }
    const auto items = Arguments(t, innerSelect, innerFrom);
    std::vector<std::pair<size_t, size_t>> kept;
    for (const auto& [b, e] : items) {
        for (size_t k = b; k < e; ++k)
            if (IsPunct(t[k], "*") && !IsPunct(At(t, NextSig(t, k + 1)), ")")) return t;
        const auto name = ItemName(t, b, e);
        const auto itemSig = SigIndices(t, b, e);
        if (itemSig.empty()) return t;
        if (!name || std::find(read.begin(), read.end(), *name) != read.end())
            kept.emplace_back(itemSig.front(), itemSig.back() + 1);
    }
    if (kept.empty() || kept.size() == items.size()) return t;

    Tokens out(t.begin(), t.begin() + static_cast<ptrdiff_t>(innerSelect) + 1);
    for (size_t k = 0; k < kept.size(); ++k) {
        out.push_back(k == 0 ? Token{Tok::Blank, " "} : Token{Tok::Punct, ","});
        out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(kept[k].first),
                   t.begin() + static_cast<ptrdiff_t>(kept[k].second));
    }
    out.push_back({Tok::Blank, " "});
    out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(innerFrom),
               t.begin() + static_cast<ptrdiff_t>(close));
    if (dialect == Dialect::SQLite && HasUnreadLeftJoin(t, kept, innerFrom, close))
        out.insert(out.end(), {{Tok::Blank, " "},
                               {Tok::Word, "LIMIT"},
                               {Tok::Blank, " "},
                               {Tok::Punct, "-"},
                               {Tok::Number, "1"}});
    out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(close), t.end());
    return out;
}

std::string LeadingKeyword(const Tokens& t) {
    const size_t i = NextSig(t, 0);
    return i < t.size() && t[i].kind == Tok::Word ? Upper(t[i].text) : std::string();
}

// The statement as SQLite runs it; nullopt when it has nothing to run.
std::optional<std::string> TranslateStatement(Tokens t, Translation& out, Dialect dialect) {
    if (IsSessionOption(t)) return std::nullopt;
    if (auto body = ExistenceTest(t)) t = std::move(*body);
    std::string kind = LeadingKeyword(t);
    if (kind == "SELECT") {
        t = SelectInto(t);
        kind = LeadingKeyword(t);
    }
    if (kind == "SELECT" && dialect == Dialect::SQLite) t = PruneDerivedTable(t, dialect);
    const auto sig = SigIndices(t);
    const bool createTable = kind == "CREATE" && sig.size() >= 3 && IsWord(t[sig[1]], "TABLE");
    if (createTable) {
        // CREATE TABLE [IF NOT EXISTS] name: note temporary tables the batch makes.
        size_t name = sig[2];
        if (IsWord(t[name], "IF") && sig.size() >= 6) name = sig[5];
        if (t[name].kind == Tok::Temp) out.temporaryTables.push_back(t[name].text);
    }
    t = JoinTexts(t, dialect);
    t = Rewriter(kind, createTable, dialect).Rewrite(t, 0, t.size());
    if (kind == "UPDATE") t = UpdateFrom(t, dialect);
    int parameters = 0;
    if (dialect == Dialect::PostgreSQL)
        for (Token& tok : t)
            if (IsPunct(tok, "?")) {
                std::string number = std::to_string(++parameters);
                tok = Raw(number.insert(0, 1, '$'));
            }
    std::string sql = Trim(Render(t, 0, std::string::npos, dialect));
    if (sql.empty()) return std::nullopt;
    if (dialect == Dialect::PostgreSQL) out.parameterCounts.push_back(parameters);
    return sql;
}

// --- Sums before joins ---

// A grouped derived table that reads one table first and joins others to it, where the outer query only sums
// some of that table's columns: "SELECT g, SUM(q) FROM (SELECT t2.FName AS g, u.FQty AS q FROM T u LEFT JOIN
// T2 t2 ON ... WHERE u.FQty <> 0 ...) a GROUP BY g". Summing those columns per value of the table's other
// columns that the query reads (its keys) before the joins gives every group the same sums: the joins and the
// conditions left see only the keys, so each key's rows would meet the same joined rows, and a sum of sums is
// the sum. The engines then join and group a few rows per key instead of every row of the table. Conditions
// on the table's own columns are applied to its rows before they are summed.
struct EarlySums {
    Tokens query;                   // the query without the conditions moved into `filter`
    Token alias;                    // the table's alias in the derived table
    std::vector<Token> keys;        // the table's columns read apart from the sums, as first written
    std::vector<Token> sums;        // the table's columns that are only summed
    Tokens filter;                  // the conditions on the table's own columns joined by AND, or none
    std::vector<std::string> read;  // the columns the summed rows read (by Key): keys, sums and the filter's
};

bool IsAggregateName(const Token& t) {
    static constexpr std::string_view kNames[] = {
        "SUM",    "COUNT", "COUNT_BIG", "AVG",      "MIN",          "MAX",          "TOTAL",     "STDEV",
        "STDEVP", "VAR",   "VARP",      "GROUPING", "CHECKSUM_AGG", "GROUP_CONCAT", "STRING_AGG"};
    const std::string u = Upper(t.text);
    return t.kind == Tok::Word && std::find(std::begin(kNames), std::end(kNames), u) != std::end(kNames);
}

size_t PrevSig(const Tokens& t, size_t i) {
    while (i > 0) {
        --i;
        if (Significant(t[i])) return i;
    }
    return t.size();
}

// Whether every column named in [from, to) is named with its table ("t.col"): any other name is a word of
// the language, a call, a table after FROM or JOIN, or an alias.
bool QualifiesEveryColumn(const Tokens& q, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) {
        if (!IsName(q[k])) continue;
        const Token& before = At(q, PrevSig(q, k));
        const Token& after = At(q, NextSig(q, k + 1));
        if ((q[k].kind == Tok::Word && (IsKeyword(q[k]) || IsClauseWord(q[k]) || IsWord(q[k], "NULL"))) ||
            IsPunct(before, ".") || IsPunct(after, ".") || IsWord(before, "AS") ||
            (q[k].kind == Tok::Word && IsPunct(after, "(")))
            continue;
        if (IsWord(before, "FROM") || IsWord(before, "JOIN")) {
            // The table, then its alias.
            const size_t alias = NextSig(q, k + 1);
            if (alias < to && IsName(q[alias]) && !IsKeyword(q[alias]) && !IsClauseWord(q[alias])) k = alias;
            continue;
        }
        return false;
    }
    return true;
}

// The index of the column in "alias.column" starting at k, or q.size() when no column of that alias starts
// there.
size_t ColumnOf(const Tokens& q, size_t k, const std::string& alias) {
    if (!IsName(q[k]) || Key(q[k]) != alias || IsPunct(At(q, PrevSig(q, k)), ".")) return q.size();
    const size_t dot = NextSig(q, k + 1);
    const size_t column = NextSig(q, dot + 1);
    return IsPunct(At(q, dot), ".") && IsName(At(q, column)) && q[column].kind != Tok::Temp ? column
                                                                                            : q.size();
}

// The first table of the FROM clause at `from` (a name, perhaps with its schema) and its alias: the table's
// first and last tokens and the alias's; nullopt without an alias.
struct FirstTable {
    size_t table, tableEnd, alias;
};

std::optional<FirstTable> FirstTableOf(const Tokens& t, size_t from) {
    const size_t table = NextSig(t, from + 1);
    if (!IsName(At(t, table))) return std::nullopt;
    size_t end = table;
    while (IsPunct(At(t, NextSig(t, end + 1)), ".") && IsName(At(t, NextSig(t, NextSig(t, end + 1) + 1))))
        end = NextSig(t, NextSig(t, end + 1) + 1);
    size_t alias = NextSig(t, end + 1);
    if (IsWord(At(t, alias), "AS")) alias = NextSig(t, alias + 1);
    if (!IsName(At(t, alias)) || IsClauseWord(t[alias]) || IsKeyword(t[alias]) || t[alias].kind == Tok::Temp)
        return std::nullopt;
    return FirstTable{table, end, alias};
}

// Whether the joins in [from, to) keep or drop each row of the first table by the joined rows it meets: no
// RIGHT, FULL or CROSS join, no other source before or beside it.
bool JoinsKeepTheFirstTable(const Tokens& q, size_t from, size_t to) {
    for (size_t k = from, depth = 0; k < to; ++k) {
        if (IsPunct(q[k], "(")) ++depth;
        if (IsPunct(q[k], ")")) --depth;
        if (depth != 0) continue;
        for (std::string_view word : {"RIGHT", "FULL", "CROSS", "NATURAL", "APPLY"})
            if (IsWord(q[k], word)) return false;
        if (IsPunct(q[k], ",")) return false;
    }
    return true;
}

// The conditions of a WHERE clause [from, to) joined by AND at depth 0 (an AND of BETWEEN aside); the whole
// clause as one when an OR joins them.
std::vector<std::pair<size_t, size_t>> Conjuncts(const Tokens& q, size_t from, size_t to) {
    std::vector<std::pair<size_t, size_t>> out;
    size_t begin = from;
    bool between = false, either = false;
    for (size_t k = from, depth = 0; k < to; ++k) {
        if (IsPunct(q[k], "(")) ++depth;
        if (IsPunct(q[k], ")")) --depth;
        if (depth != 0) continue;
        if (IsWord(q[k], "OR")) either = true;
        if (IsWord(q[k], "BETWEEN")) between = true;
        if (!IsWord(q[k], "AND")) continue;
        if (between) {
            between = false;
            continue;
        }
        out.emplace_back(begin, k);
        begin = k + 1;
    }
    out.emplace_back(begin, to);
    if (either) out = {{from, to}};
    return out;
}

// Whether [b, e) reads no column but those of `alias`, no parameter and no other query: every other name is a
// word of the language or a call (the caller has made sure that every column is named with its table).
bool ReadsOnly(const Tokens& q, size_t b, size_t e, const std::string& alias) {
    for (size_t k = b; k < e; ++k) {
        if (const size_t c = ColumnOf(q, k, alias); c < e) {
            k = c;
            continue;
        }
        if (q[k].kind == Tok::Word && (IsKeyword(q[k]) || IsWord(q[k], "NULL"))) {
            if (IsWord(q[k], "SELECT")) return false;
            continue;
        }
        if (IsName(q[k]) && !(q[k].kind == Tok::Word && IsPunct(At(q, NextSig(q, k + 1)), "("))) return false;
        if (IsPunct(q[k], "?")) return false;
    }
    return true;
}

// Whether a column of these facts holds numbers, where equal values are one value however they are compared:
// a unique one then meets at most one row of a join by "=".
bool NumberAffinity(char affinity) {
    return affinity == 'I' || affinity == 'N' || affinity == 'R';
}

bool HoldsNumbers(const ColumnFacts& column, Dialect dialect) {
    if (dialect == Dialect::SQLite) return NumberAffinity(column.affinity);
    for (std::string_view type : {"integer", "smallint", "bigint", "numeric", "real", "double precision"})
        if (column.type.compare(0, type.size(), type) == 0) return true;
    return false;
}

// The statement without the LEFT JOINs of its FROM clause [from, to) that change no row: "LEFT [OUTER] JOIN
// T a ON a.c = x.y" where nothing else in the statement reads `a` and `c` is unique in T and holds numbers,
// so that each row meets at most one of T's and is kept either way. Without `facts` nothing goes, and
// `schemaHelps` tells whether anything might.
Tokens WithoutIdleJoins(const Tokens& t, size_t from, size_t to, Dialect dialect, SchemaFacts* facts,
                        bool& schemaHelps) {
    std::vector<std::pair<size_t, size_t>> idle;
    for (const auto& [left, table, alias, end] : LeftJoins(t, from, WordAtDepth0(t, from, to, "WHERE"))) {
        const size_t on = NextSig(t, alias + 1);
        if (alias == table || t[table].kind == Tok::Temp || IsPunct(At(t, PrevSig(t, table)), ".") ||
            IsKeyword(t[alias]) || !IsWord(At(t, on), "ON"))
            continue;
        // "a.c = x.y" or "x.y = a.c", x another table.
        const std::string name = Key(t[alias]);
        const auto cond = SigIndices(t, on + 1, end);
        if (cond.size() != 7 || !IsPunct(t[cond[3]], "=")) continue;
        const size_t mine = ColumnOf(t, cond[0], name) == cond[2]   ? 0
                            : ColumnOf(t, cond[4], name) == cond[6] ? 4
                                                                    : 7;
        const size_t other = mine == 0 ? 4 : 0;
        if (mine == 7 || !IsName(t[cond[other]]) || Key(t[cond[other]]) == name ||
            !IsPunct(t[cond[other + 1]], ".") || !IsName(t[cond[other + 2]]))
            continue;
        bool read = false;
        for (size_t r = 0; r < t.size() && !read; ++r)
            read = (r < left || r >= end) && IsName(t[r]) && Key(t[r]) == name &&
                   IsPunct(At(t, NextSig(t, r + 1)), ".");
        if (read) continue;
        if (!facts) {
            schemaHelps = true;
            continue;
        }
        const auto known = facts->Column(t[table].text, t[cond[mine + 2]].text);
        if (known && known->unique && HoldsNumbers(*known, dialect)) idle.emplace_back(left, end);
    }
    Tokens out;
    size_t next = 0;
    for (const auto& [b, e] : idle) {
        out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(next),
                   t.begin() + static_cast<ptrdiff_t>(b));
        next = e;
    }
    out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(next), t.end());
    return out;
}

// `source`: the key of the table the derived table must read first (as Key gives it).
std::optional<EarlySums> SumsBeforeJoins(const Tokens& q, const std::string& source) {
    const auto shape = GroupsADerivedTable(q);
    if (!shape) return std::nullopt;
    const auto [open, close, select, from, outerAlias] = *shape;
    const auto first = FirstTableOf(q, from);
    if (!first || first->tableEnd != first->table || Key(q[first->table]) != source) return std::nullopt;
    const size_t aliasAt = first->alias;
    const std::string alias = Key(q[aliasAt]);
    // The body ends at the outer bracket or at a "LIMIT -1" that keeps the derived table apart.
    const size_t end = WordAtDepth0(q, select + 1, close, "LIMIT");
    if (!QualifiesEveryColumn(q, select + 1, end)) return std::nullopt;
    const size_t where = WordAtDepth0(q, select + 1, end, "WHERE");
    if (!JoinsKeepTheFirstTable(q, aliasAt + 1, where)) return std::nullopt;
    auto columnAt = [&](size_t k) { return ColumnOf(q, k, alias); };
    std::vector<Token> keys, sums;
    auto add = [](std::vector<Token>& to, const Token& column) {
        if (std::none_of(to.begin(), to.end(), [&](const Token& c) { return Key(c) == Key(column); }))
            to.push_back(column);
    };
    auto keysOf = [&](size_t b, size_t e) {
        for (size_t k = b; k < e; ++k)
            if (const size_t c = columnAt(k); c < e) add(keys, q[c]);
    };

    // Items that are one column of the table, which the outer query reads only as SUM(item).
    std::vector<std::string> summedItems;
    for (const auto& [b, e] : Arguments(q, select, from)) {
        const auto sig = SigIndices(q, b, e);
        const auto name = ItemName(q, b, e);
        // An aggregate makes the derived table one row, whatever its FROM holds.
        for (size_t k = b; k < e; ++k)
            if (IsAggregateName(q[k]) && IsPunct(At(q, NextSig(q, k + 1)), "(")) return std::nullopt;
        const bool plain =
            (sig.size() == 3 || (sig.size() == 5 && IsWord(q[sig[3]], "AS"))) && columnAt(sig[0]) == sig[2];
        if (!plain || !name) {
            keysOf(b, e);
            continue;
        }
        size_t reads = 0;
        bool summed = true;
        for (size_t k = 0; k < q.size() && summed; ++k) {
            if (k == open) k = close;
            if (!IsName(q[k]) || Key(q[k]) != *name || IsWord(At(q, PrevSig(q, k)), "AS")) continue;
            size_t before = PrevSig(q, k);
            if (IsPunct(At(q, before), ".")) {
                const size_t qualifier = PrevSig(q, before);
                if (qualifier >= q.size() || Key(q[qualifier]) != Key(q[outerAlias])) summed = false;
                before = PrevSig(q, qualifier);
            }
            ++reads;
            summed = summed && IsPunct(At(q, before), "(") && IsWord(At(q, PrevSig(q, before)), "SUM") &&
                     IsPunct(At(q, NextSig(q, k + 1)), ")");
        }
        if (summed && reads > 0) {
            add(sums, q[sig[2]]);
            summedItems.push_back(*name);
        } else {
            keysOf(b, e);
        }
    }
    if (sums.empty()) return std::nullopt;
    // The outer query aggregates nothing else: a count, an average or a minimum would see fewer rows.
    for (size_t k = 0; k < q.size(); ++k) {
        if (k == open) k = close;
        if (!IsAggregateName(q[k]) || !IsPunct(At(q, NextSig(q, k + 1)), "(")) continue;
        const size_t argOpen = NextSig(q, k + 1);
        const auto arg = SigIndices(q, argOpen + 1, MatchParen(q, argOpen));
        const size_t last = arg.empty() ? q.size() : arg.back();
        if (!IsWord(q[k], "SUM") || (arg.size() != 1 && arg.size() != 3) ||
            std::find(summedItems.begin(), summedItems.end(), Key(q[last])) == summedItems.end())
            return std::nullopt;
    }
    keysOf(aliasAt + 1, where);

    // The conditions: those on the table's own columns alone move before the sums, the others stay.
    const auto conditions =
        where < end ? Conjuncts(q, where + 1, end) : std::vector<std::pair<size_t, size_t>>{};
    Tokens filter, kept;
    std::vector<std::string> readColumns;
    auto append = [](Tokens& to, const Tokens& from, size_t b, size_t e) {
        const auto sig = SigIndices(from, b, e);
        if (!to.empty()) to.insert(to.end(), {{Tok::Blank, " "}, {Tok::Word, "AND"}, {Tok::Blank, " "}});
        to.insert(to.end(), from.begin() + static_cast<ptrdiff_t>(sig.front()),
                  from.begin() + static_cast<ptrdiff_t>(sig.back()) + 1);
    };
    for (const auto& [b, e] : conditions) {
        if (SigIndices(q, b, e).empty()) return std::nullopt;
        bool reads = false;
        for (size_t k = b; k < e && !reads; ++k) reads = columnAt(k) < e;
        if (reads && ReadsOnly(q, b, e, alias)) {
            for (size_t k = b; k < e; ++k)
                if (const size_t c = columnAt(k); c < e) readColumns.push_back(Key(q[c]));
            append(filter, q, b, e);
        } else {
            keysOf(b, e);
            append(kept, q, b, e);
        }
    }
    if (keys.empty()) return std::nullopt;
    for (const Token& sum : sums)
        if (std::any_of(keys.begin(), keys.end(), [&](const Token& c) { return Key(c) == Key(sum); }))
            return std::nullopt;

    for (const auto* columns : {&keys, &sums})
        for (const Token& c : *columns) readColumns.push_back(Key(c));
    EarlySums out{Tokens(q.begin(), q.begin() + static_cast<ptrdiff_t>(std::min(where, end))),
                  q[aliasAt],
                  std::move(keys),
                  std::move(sums),
                  std::move(filter),
                  std::move(readColumns)};
    if (!kept.empty()) {
        out.query.insert(out.query.end(), {{Tok::Word, "WHERE"}, {Tok::Blank, " "}});
        out.query.insert(out.query.end(), kept.begin(), kept.end());
    }
    if (where < end || end < close) out.query.push_back({Tok::Blank, " "});
    out.query.insert(out.query.end(), q.begin() + static_cast<ptrdiff_t>(end), q.end());
    return out;
}

// "SELECT alias.key AS key, ..., SUM(alias.sum) AS sum FROM (<rows>) alias [WHERE filter] GROUP BY alias.key,
// ...": the rows of the table summed per key, as SumsBeforeJoins reads them. On the file the rows stay a
// query of their own ("LIMIT -1"), where SQLite skips their LEFT JOINs that nothing reads.
Tokens SummedRows(const EarlySums& early, const Tokens& rows, Dialect dialect) {
    Tokens out{{Tok::Word, "SELECT"}, {Tok::Blank, " "}};
    auto column = [&](const Token& c) { out.insert(out.end(), {early.alias, {Tok::Punct, "."}, c}); };
    auto named = [&](const Token& c) {
        out.insert(out.end(), {{Tok::Blank, " "}, {Tok::Word, "AS"}, {Tok::Blank, " "}, c});
    };
    for (const Token& key : early.keys) {
        if (&key != &early.keys.front()) out.push_back({Tok::Punct, ","});
        column(key);
        named(key);
    }
    for (const Token& sum : early.sums) {
        out.insert(out.end(), {{Tok::Punct, ","}, {Tok::Word, "SUM"}, {Tok::Punct, "("}});
        column(sum);
        out.push_back({Tok::Punct, ")"});
        named(sum);
    }
    out.insert(out.end(), {{Tok::Blank, " "}, {Tok::Word, "FROM"}, {Tok::Blank, " "}, {Tok::Punct, "("}});
    out.insert(out.end(), rows.begin(), rows.end());
    if (dialect == Dialect::SQLite) out.push_back(Raw(" LIMIT -1"));
    out.insert(out.end(), {{Tok::Punct, ")"}, {Tok::Blank, " "}, early.alias});
    if (!early.filter.empty()) {
        out.insert(out.end(), {{Tok::Blank, " "}, {Tok::Word, "WHERE"}, {Tok::Blank, " "}});
        out.insert(out.end(), early.filter.begin(), early.filter.end());
    }
    out.insert(
        out.end(),
        {{Tok::Blank, " "}, {Tok::Word, "GROUP"}, {Tok::Blank, " "}, {Tok::Word, "BY"}, {Tok::Blank, " "}});
    for (const Token& key : early.keys) {
        if (&key != &early.keys.front()) out.push_back({Tok::Punct, ","});
        column(key);
    }
    return out;
}

// --- Temporary tables read once ---

// A column of a "CREATE TABLE #name (...)" as the read-once rewrite needs it.
struct TempColumn {
    Token name;
    std::string type;  // the PostgreSQL type
    char affinity;     // SQLite's for the type as written: 'I', 'T', 'B', 'R' or 'N'
    bool notNull = false;
    Tokens preset;  // the DEFAULT expression, or none
};

// The columns of "CREATE TABLE #name (<columns>)": plain columns with a type, NULL / NOT NULL and a DEFAULT;
// nullopt for anything else (constraints, keys, identities, collations, computed columns).
std::optional<std::vector<TempColumn>> TempColumns(const Tokens& t, size_t open, size_t close) {
    std::vector<TempColumn> out;
    for (const auto& [b, e] : Arguments(t, open, close)) {
        const auto sig = SigIndices(t, b, e);
        if (sig.size() < 2 || !IsName(t[sig[0]]) || t[sig[0]].kind == Tok::Temp || IsKeyword(t[sig[0]]) ||
            !IsName(t[sig[1]]))
            return std::nullopt;
        TempColumn column{t[sig[0]], {}, 'N', false, {}};
        size_t k = 2;
        std::string length;
        if (k < sig.size() && IsPunct(t[sig[k]], "(")) {
            const size_t closing = MatchParen(t, sig[k]);
            if (closing >= e) return std::nullopt;
            length = Render(t, sig[k], closing + 1);
            while (k < sig.size() && sig[k] <= closing) ++k;
        }
        const auto type = PostgresType(Key(t[sig[1]]), length);
        if (!type) return std::nullopt;
        column.type = *type;
        column.affinity = SqliteAffinity(t[sig[1]].text);
        while (k < sig.size()) {
            const Token& word = t[sig[k]];
            if (IsWord(word, "NOT") && k + 1 < sig.size() && IsWord(t[sig[k + 1]], "NULL")) {
                column.notNull = true;
                k += 2;
            } else if (IsWord(word, "NULL")) {
                ++k;
            } else if (IsWord(word, "DEFAULT") && column.preset.empty() && k + 1 < sig.size()) {
                // A literal, a signed number, a call or a parenthesised expression.
                size_t from = sig[k + 1], to = from + 1;
                if (IsPunct(t[from], "-") || IsPunct(t[from], "+")) to = NextSig(t, from + 1) + 1;
                const size_t call = NextSig(t, to);
                if (IsPunct(t[from], "("))
                    to = MatchParen(t, from) + 1;
                else if (t[from].kind == Tok::Word && IsPunct(At(t, call, e), "("))
                    to = MatchParen(t, call) + 1;
                if (to > e || IsWord(t[from], "NULL")) return std::nullopt;
                column.preset.assign(t.begin() + static_cast<ptrdiff_t>(from),
                                     t.begin() + static_cast<ptrdiff_t>(to));
                while (k < sig.size() && sig[k] < to) ++k;
            } else {
                return std::nullopt;
            }
        }
        out.push_back(std::move(column));
    }
    return out;
}

bool IsTemp(const Token& t, const std::string& key) {
    return t.kind == Tok::Temp && Key(t) == key;
}

// The rows of "INSERT [INTO] #name [(<columns>)] SELECT ..." as one branch of the read-once table: its
// select as a derived table, each column cast to the table's type (a default or NULL for the columns it does
// not fill) and a null in a NOT NULL column refused. nullopt for another statement. With `read`, only the
// columns named there (by Key) are given; every column is still refused a null.
// SQLite names no derived table's columns: there the filling is a common table expression, added to `with`.
// "INSERT [INTO] #name [(<columns>)] SELECT ..." taken apart: which column of the table each value of the
// select fills, and where the select lies.
struct Filling {
    std::string table;           // the table's name as the batch writes it
    std::vector<size_t> filled;  // for each value of the select, the index of the column it fills
    size_t select = 0;           // the SELECT
    size_t last = 0;             // the statement's last significant token
};

// nullopt for another statement, or for a filling that names an unknown column twice or none, reads the table
// itself or takes a parameter.
std::optional<Filling> ParseFilling(const Tokens& t, const std::string& key,
                                    const std::vector<TempColumn>& columns) {
    const auto sig = SigIndices(t);
    size_t at = 1;
    if (sig.size() < 3 || !IsWord(t[sig[0]], "INSERT")) return std::nullopt;
    if (IsWord(t[sig[at]], "INTO")) ++at;
    if (at >= sig.size() || !IsTemp(t[sig[at]], key)) return std::nullopt;
    Filling out{t[sig[at]].text, {}, 0, sig.back()};
    ++at;
    if (at < sig.size() && IsPunct(t[sig[at]], "(")) {
        const size_t closing = MatchParen(t, sig[at]);
        for (const auto& [b, e] : Arguments(t, sig[at], closing)) {
            const auto name = SigIndices(t, b, e);
            if (name.size() != 1 || !IsName(t[name[0]])) return std::nullopt;
            const auto column = std::find_if(columns.begin(), columns.end(), [&](const TempColumn& c) {
                return Key(c.name) == Key(t[name[0]]);
            });
            if (column == columns.end()) return std::nullopt;
            const size_t index = static_cast<size_t>(column - columns.begin());
            if (std::find(out.filled.begin(), out.filled.end(), index) != out.filled.end())
                return std::nullopt;
            out.filled.push_back(index);
        }
        while (at < sig.size() && sig[at] <= closing) ++at;
    } else {
        for (size_t k = 0; k < columns.size(); ++k) out.filled.push_back(k);
    }
    if (at >= sig.size() || !IsWord(t[sig[at]], "SELECT")) return std::nullopt;
    out.select = sig[at];
    for (size_t k = out.select; k < t.size(); ++k)
        if (IsTemp(t[k], key) || IsPunct(t[k], "?")) return std::nullopt;
    // A NOT NULL column without a default that the insert leaves out fails it: let it.
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].notNull && columns[c].preset.empty() &&
            std::find(out.filled.begin(), out.filled.end(), c) == out.filled.end())
            return std::nullopt;
    return out;
}

std::string SqlLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// "tsql_not_null('#name','column')": the failure of a null in that NOT NULL column of the read-once table.
std::string NotNullFailure(const Filling& f, const std::string& key, const TempColumn& column,
                           Dialect dialect) {
    const bool pg = dialect == Dialect::PostgreSQL;
    return std::string(pg ? "pg_temp." : "") + "tsql_not_null(" + SqlLiteral(pg ? FoldedName(key) : f.table) +
           "," + SqlLiteral(pg ? FoldedName(column.name.text) : column.name.text) + ")";
}

// `value` as the column holds it: cast to its type on the server, given its affinity on the file.
Tokens AsStored(Tokens value, const TempColumn& column, Dialect dialect) {
    if (dialect == Dialect::PostgreSQL) {
        value.insert(value.begin(), Raw("CAST("));
        value.push_back(Raw(" AS " + column.type + ")"));
    } else if (column.affinity != 'B') {
        value.insert(value.begin(), Raw("tsql_stored("));
        value.push_back(Raw(std::string(",'") + column.affinity + "')"));
    }
    return value;
}

std::optional<Tokens> FillingBranch(const Tokens& t, const std::string& key,
                                    const std::vector<TempColumn>& columns, size_t n, Dialect dialect,
                                    Tokens& with, const std::vector<std::string>* read = nullptr) {
    const auto parsed = ParseFilling(t, key, columns);
    if (!parsed) return std::nullopt;
    const Filling& f = *parsed;
    const bool pg = dialect == Dialect::PostgreSQL;
    const std::string value = "tsql_v" + std::to_string(n) + "_";
    Tokens out{Raw("SELECT ")};
    Tokens guard;
    for (size_t c = 0; c < columns.size(); ++c) {
        const auto it = std::find(f.filled.begin(), f.filled.end(), c);
        const std::string v =
            it != f.filled.end() ? value + std::to_string(it - f.filled.begin() + 1) : std::string();
        if (columns[c].notNull && it != f.filled.end())
            guard.push_back(
                Raw(" WHEN " + v + " IS NULL THEN " + NotNullFailure(f, key, columns[c], dialect)));
        if (read && std::find(read->begin(), read->end(), Key(columns[c].name)) == read->end()) continue;
        if (out.size() > 1) out.push_back(Raw(","));
        Tokens held = it != f.filled.end()         ? Tokens{Raw(v)}
                      : !columns[c].preset.empty() ? columns[c].preset
                                                   : Tokens{Raw("NULL")};
        for (Token& tok : AsStored(std::move(held), columns[c], dialect)) out.push_back(std::move(tok));
        out.push_back(Raw(" AS "));
        out.push_back(columns[c].name);
    }
    // Brackets as tokens, so that later rewrites see the derived tables' depth.
    const std::string fill = "tsql_fill" + std::to_string(n);
    std::string names = "(";
    for (size_t k = 0; k < f.filled.size(); ++k) names += (k > 0 ? "," : "") + value + std::to_string(k + 1);
    names += ")";
    Tokens& body = pg ? out : with;
    if (pg)
        body.push_back(Raw(" FROM "));
    else
        body.push_back(Raw((with.empty() ? "WITH " : ", ") + fill + names + " AS "));
    body.push_back({Tok::Punct, "("});
    body.insert(body.end(), t.begin() + static_cast<ptrdiff_t>(f.select),
                t.begin() + static_cast<ptrdiff_t>(f.last) + 1);
    body.push_back({Tok::Punct, ")"});
    out.push_back(Raw(pg ? " AS " + fill + names : " FROM " + fill));
    if (!guard.empty()) {
        out.push_back(Raw(" WHERE CASE"));
        out.insert(out.end(), guard.begin(), guard.end());
        out.push_back(Raw(pg ? " ELSE true END" : " ELSE 1 END"));
    }
    return out;
}

// Whether a server's name of a column's type ("numeric(28,10)", "character varying(10)") names the type a
// read-once table's column is given ("decimal(28, 10)", "varchar(10)"): spaces and case aside, with the
// server's own names for the T-SQL ones. Types it does not know are not the same.
bool SameServerType(std::string_view server, std::string_view given) {
    auto canonical = [](std::string_view type) {
        std::string out;
        for (char c : type)
            if (c != ' ') out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        for (const auto& [from, to] : {std::pair<std::string_view, std::string_view>{"decimal", "numeric"},
                                       {"charactervarying", "varchar"},
                                       {"character(", "char("}})
            if (out.compare(0, from.size(), from) == 0) out = std::string(to) + out.substr(from.size());
        return out;
    };
    const std::string type = canonical(server);
    return !type.empty() && type == canonical(given);
}

// Whether a value can never be null: a literal, or ISNULL / IFNULL / COALESCE ending in one.
bool NeverNull(const Tokens& t, size_t b, size_t e) {
    const auto sig = SigIndices(t, b, e);
    auto literal = [&](size_t k) {
        return t[k].kind == Tok::Number || t[k].kind == Tok::String || t[k].kind == Tok::NString;
    };
    if (sig.size() == 1) return literal(sig[0]);
    if (sig.size() < 4 || !IsPunct(t[sig.back()], ")") || !IsPunct(t[sig[1]], "(") ||
        MatchParen(t, sig[1]) != sig.back() ||
        !(IsWord(t[sig[0]], "ISNULL") || IsWord(t[sig[0]], "IFNULL") || IsWord(t[sig[0]], "COALESCE")))
        return false;
    const auto args = Arguments(t, sig[1], sig.back());
    const auto lastArg = SigIndices(t, args.back().first, args.back().second);
    return args.size() >= 2 && lastArg.size() == 1 && literal(lastArg[0]);
}

// The expression of a select item [b, e): without its alias ("AS name" or a bare name after it).
std::pair<size_t, size_t> ItemExpression(const Tokens& t, size_t b, size_t e) {
    const auto sig = SigIndices(t, b, e);
    if (sig.size() >= 3 && IsWord(t[sig[sig.size() - 2]], "AS"))
        return {sig.front(), sig[sig.size() - 3] + 1};
    if (sig.size() >= 2) {
        const Token& last = t[sig.back()];
        const Token& before = t[sig[sig.size() - 2]];
        const bool named = IsName(last) && !IsKeyword(last) && !IsWord(last, "NULL");
        const bool operand = (IsName(before) && !IsKeyword(before)) || before.kind == Tok::Number ||
                             before.kind == Tok::String || before.kind == Tok::NString ||
                             IsPunct(before, ")");
        if (named && operand) return {sig.front(), sig[sig.size() - 2] + 1};
    }
    return {sig.empty() ? b : sig.front(), sig.empty() ? b : sig.back() + 1};
}

// SumsBeforeJoins moves the sums before the query's joins; where a filling of the read-once table is itself
// "SELECT <values> FROM T t <joins> WHERE <conditions>" and every value the sums, the keys and the summed
// rows' conditions need comes from T alone, they move before the filling's joins too: T's rows are summed per
// value of T's columns that the keys, the joins and the conditions on other tables read, and only those sums
// are joined. The same argument holds one level down: the joins see only those columns, and a sum of sums is
// the sum. A null refused by a NOT NULL column is refused for T's rows that the filling's conditions on T
// keep, the summed rows' conditions aside, as the insert would. On the file a key must be one of T's columns
// kept as a number (equal numbers are one key before and after); the index on T's grouped columns then gives
// the sums in its order. Gives the branch's rows (the keys, then the sums, as SummedRows names them); nullopt
// where it does not hold.
std::optional<Tokens> SumsInsideFilling(const Tokens& statement, const std::string& key,
                                        const std::vector<TempColumn>& columns, const EarlySums& early,
                                        Dialect dialect, SchemaFacts* facts, bool& schemaHelps) {
    const Tokens t = WithoutIdleJoins(statement, 0, statement.size(), dialect, facts, schemaHelps);
    const auto parsed = ParseFilling(t, key, columns);
    if (!parsed) return std::nullopt;
    const Filling& f = *parsed;
    const size_t end = f.last + 1;
    const bool pg = dialect == Dialect::PostgreSQL;
    const size_t first = NextSig(t, f.select + 1);
    if (IsWord(At(t, first), "DISTINCT") || IsWord(At(t, first), "TOP") || IsWord(At(t, first), "ALL"))
        return std::nullopt;
    const size_t from = WordAtDepth0(t, f.select + 1, end, "FROM");
    if (from == end) return std::nullopt;
    for (std::string_view word : {"UNION", "EXCEPT", "INTERSECT", "GROUP", "HAVING", "ORDER", "INTO", "LIMIT",
                                  "OFFSET", "FOR", "OPTION", "WINDOW"})
        if (WordAtDepth0(t, from, end, word) != end) return std::nullopt;
    for (size_t k = f.select + 1; k < end; ++k)
        if (IsWord(t[k], "SELECT") || (IsAggregateName(t[k]) && IsPunct(At(t, NextSig(t, k + 1)), "(")))
            return std::nullopt;
    const auto read = FirstTableOf(t, from);
    if (!read || t[read->table].kind == Tok::Temp) return std::nullopt;
    const size_t tableAt = read->table, tableEnd = read->tableEnd, aliasAt = read->alias;
    const std::string alias = Key(t[aliasAt]);
    const size_t where = WordAtDepth0(t, aliasAt + 1, end, "WHERE");
    if (!JoinsKeepTheFirstTable(t, aliasAt + 1, where) || !QualifiesEveryColumn(t, f.select + 1, end))
        return std::nullopt;

    // Each column's value: the item that fills it, else its default, else nothing (NULL).
    const auto items = Arguments(t, f.select, from);
    if (items.size() != f.filled.size()) return std::nullopt;
    std::vector<std::optional<std::pair<size_t, size_t>>> valueOf(columns.size());
    for (size_t i = 0; i < items.size(); ++i)
        valueOf[f.filled[i]] = ItemExpression(t, items[i].first, items[i].second);
    auto indexOf = [&](const Token& name) -> size_t {
        for (size_t c = 0; c < columns.size(); ++c)
            if (Key(columns[c].name) == Key(name)) return c;
        return columns.size();
    };
    auto value = [&](size_t c) -> Tokens {
        if (valueOf[c])
            return Tokens(t.begin() + static_cast<ptrdiff_t>(valueOf[c]->first),
                          t.begin() + static_cast<ptrdiff_t>(valueOf[c]->second));
        return columns[c].preset.empty() ? Tokens{Raw("NULL")} : columns[c].preset;
    };
    // What the database tells of the column of T that is column c's value, where the value is one.
    auto factsOf = [&](size_t c) -> std::optional<ColumnFacts> {
        if (!valueOf[c] || tableAt != tableEnd) return std::nullopt;
        const auto sig = SigIndices(t, valueOf[c]->first, valueOf[c]->second);
        if (sig.size() != 3 || ColumnOf(t, sig[0], alias) != sig[2]) return std::nullopt;
        if (!facts) {
            schemaHelps = true;
            return std::nullopt;
        }
        return facts->Column(t[tableAt].text, t[sig[2]].text);
    };
    // The value as the column holds it. A column of T that holds its values as the column would (the same
    // affinity on the file, the same type on the server) is read as it stands.
    auto stored = [&](size_t c) {
        const auto known = factsOf(c);
        if (known &&
            (pg ? SameServerType(known->type, columns[c].type) : known->affinity == columns[c].affinity))
            return value(c);
        return AsStored(value(c), columns[c], dialect);
    };
    auto fromTableAlone = [&](size_t c) {
        return !valueOf[c] || ReadsOnly(t, valueOf[c]->first, valueOf[c]->second, alias);
    };
    // The values the branch needs all come from T.
    std::vector<size_t> sums;
    for (const Token& sum : early.sums) {
        const size_t c = indexOf(sum);
        if (c == columns.size() || !fromTableAlone(c)) return std::nullopt;
        sums.push_back(c);
    }
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].notNull && !fromTableAlone(c)) return std::nullopt;
    const std::string reader = Key(early.alias);
    Tokens filter;
    for (size_t k = 0; k < early.filter.size(); ++k) {
        if (const size_t at = ColumnOf(early.filter, k, reader); at < early.filter.size()) {
            const size_t c = indexOf(early.filter[at]);
            if (c == columns.size() || !fromTableAlone(c)) return std::nullopt;
            filter.push_back({Tok::Punct, "("});
            for (Token& tok : stored(c)) filter.push_back(std::move(tok));
            filter.push_back({Tok::Punct, ")"});
            k = at;
            continue;
        }
        filter.push_back(early.filter[k]);
    }
    // T's columns to group by: those of the keys (each one of T's columns), the joins and the conditions
    // on other tables.
    std::vector<Token> grouped;
    auto group = [&](size_t b, size_t e) {
        for (size_t k = b; k < e; ++k)
            if (const size_t c = ColumnOf(t, k, alias); c < e) {
                if (std::none_of(grouped.begin(), grouped.end(),
                                 [&](const Token& g) { return Key(g) == Key(t[c]); }))
                    grouped.push_back(t[c]);
                k = c;
            }
    };
    std::vector<std::pair<size_t, Token>> keys;  // the column and T's column that fills it
    for (const Token& k : early.keys) {
        const size_t c = indexOf(k);
        if (c == columns.size() || !valueOf[c]) return std::nullopt;
        const auto [b, e] = *valueOf[c];
        const auto sig = SigIndices(t, b, e);
        if (sig.size() != 3 || ColumnOf(t, sig[0], alias) != sig[2]) return std::nullopt;
        if (!pg && !NumberAffinity(columns[c].affinity)) return std::nullopt;
        keys.emplace_back(c, t[sig[2]]);
        group(b, e);
    }
    group(aliasAt + 1, where);
    Tokens own, others;
    auto append = [](Tokens& to, const Tokens& src, size_t b, size_t e) {
        const auto sig = SigIndices(src, b, e);
        if (!to.empty()) to.insert(to.end(), {{Tok::Blank, " "}, {Tok::Word, "AND"}, {Tok::Blank, " "}});
        to.push_back({Tok::Punct, "("});
        to.insert(to.end(), src.begin() + static_cast<ptrdiff_t>(sig.front()),
                  src.begin() + static_cast<ptrdiff_t>(sig.back()) + 1);
        to.push_back({Tok::Punct, ")"});
    };
    if (where < end)
        for (const auto& [b, e] : Conjuncts(t, where + 1, end)) {
            if (SigIndices(t, b, e).empty()) return std::nullopt;
            if (ReadsOnly(t, b, e, alias)) {
                append(own, t, b, e);
            } else {
                group(b, e);
                append(others, t, b, e);
            }
        }
    if (grouped.empty()) return std::nullopt;

    const Token& as = t[aliasAt];
    auto column = [&](Tokens& out, const Token& c) { out.insert(out.end(), {as, {Tok::Punct, "."}, c}); };
    // T's rows summed: "SELECT t.g AS g, ..., SUM(<stored sum>) AS tsql_sumN FROM T t WHERE <own conditions>
    // AND CASE WHEN <value> IS NULL THEN <failure> ... ELSE <summed rows' conditions> END GROUP BY t.g, ...".
    Tokens inner{{Tok::Word, "SELECT"}, {Tok::Blank, " "}};
    for (const Token& g : grouped) {
        if (&g != &grouped.front()) inner.push_back({Tok::Punct, ","});
        column(inner, g);
        inner.insert(inner.end(), {{Tok::Blank, " "}, {Tok::Word, "AS"}, {Tok::Blank, " "}, g});
    }
    for (size_t s = 0; s < sums.size(); ++s) {
        inner.insert(inner.end(), {{Tok::Punct, ","}, {Tok::Word, "SUM"}, {Tok::Punct, "("}});
        for (Token& tok : stored(sums[s])) inner.push_back(std::move(tok));
        inner.push_back({Tok::Punct, ")"});
        inner.push_back(Raw(" AS tsql_sum" + std::to_string(s + 1)));
    }
    inner.insert(inner.end(), {{Tok::Blank, " "}, {Tok::Word, "FROM"}, {Tok::Blank, " "}});
    inner.insert(inner.end(), t.begin() + static_cast<ptrdiff_t>(tableAt),
                 t.begin() + static_cast<ptrdiff_t>(tableEnd) + 1);
    inner.insert(inner.end(), {{Tok::Blank, " "}, as});
    Tokens guard;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c].notNull || !valueOf[c] || NeverNull(t, valueOf[c]->first, valueOf[c]->second))
            continue;
        if (const auto known = factsOf(c); known && known->notNull) continue;
        guard.push_back(Raw(" WHEN "));
        for (Token& tok : value(c)) guard.push_back(std::move(tok));
        guard.push_back(Raw(" IS NULL THEN " + NotNullFailure(f, key, columns[c], dialect)));
    }
    Tokens conditions = own;
    if (!guard.empty() || !filter.empty()) {
        if (!conditions.empty())
            conditions.insert(conditions.end(), {{Tok::Blank, " "}, {Tok::Word, "AND"}, {Tok::Blank, " "}});
        if (!guard.empty()) {
            conditions.push_back(Raw("CASE"));
            conditions.insert(conditions.end(), guard.begin(), guard.end());
            conditions.push_back(Raw(" ELSE "));
        }
        if (filter.empty()) {
            conditions.push_back(Raw(pg ? "true" : "1"));
        } else {
            conditions.push_back({Tok::Punct, "("});
            conditions.insert(conditions.end(), filter.begin(), filter.end());
            conditions.push_back({Tok::Punct, ")"});
        }
        if (!guard.empty()) conditions.push_back(Raw(" END"));
    }
    if (!conditions.empty()) {
        inner.insert(inner.end(), {{Tok::Blank, " "}, {Tok::Word, "WHERE"}, {Tok::Blank, " "}});
        inner.insert(inner.end(), conditions.begin(), conditions.end());
    }
    inner.insert(
        inner.end(),
        {{Tok::Blank, " "}, {Tok::Word, "GROUP"}, {Tok::Blank, " "}, {Tok::Word, "BY"}, {Tok::Blank, " "}});
    for (const Token& g : grouped) {
        if (&g != &grouped.front()) inner.push_back({Tok::Punct, ","});
        column(inner, g);
    }

    // Then joined as the filling joins T's rows: "SELECT <stored key> AS key, ..., t.tsql_sumN AS sum FROM
    // (<sums>) t <joins> [WHERE <conditions on other tables>]".
    Tokens out{{Tok::Word, "SELECT"}, {Tok::Blank, " "}};
    for (const auto& [c, source] : keys) {
        if (out.size() > 2) out.push_back({Tok::Punct, ","});
        Tokens held;
        column(held, source);
        for (Token& tok : AsStored(std::move(held), columns[c], dialect)) out.push_back(std::move(tok));
        out.insert(out.end(), {{Tok::Blank, " "}, {Tok::Word, "AS"}, {Tok::Blank, " "}, columns[c].name});
    }
    for (size_t s = 0; s < sums.size(); ++s) {
        out.push_back({Tok::Punct, ","});
        out.push_back(as);
        out.push_back({Tok::Punct, "."});
        out.push_back(Raw("tsql_sum" + std::to_string(s + 1)));
        out.insert(out.end(),
                   {{Tok::Blank, " "}, {Tok::Word, "AS"}, {Tok::Blank, " "}, columns[sums[s]].name});
    }
    out.insert(out.end(), {{Tok::Blank, " "}, {Tok::Word, "FROM"}, {Tok::Blank, " "}, {Tok::Punct, "("}});
    out.insert(out.end(), inner.begin(), inner.end());
    out.insert(out.end(), {{Tok::Punct, ")"}, {Tok::Blank, " "}, as});
    out.insert(out.end(), t.begin() + static_cast<ptrdiff_t>(aliasAt) + 1,
               t.begin() + static_cast<ptrdiff_t>(where));
    if (!others.empty()) {
        out.insert(out.end(), {{Tok::Blank, " "}, {Tok::Word, "WHERE"}, {Tok::Blank, " "}});
        out.insert(out.end(), others.begin(), others.end());
    }
    return out;
}

// A batch that makes a temporary table, fills it by INSERT ... SELECT, reads it in one query and drops it
// (the stock analyses') spends most of its time writing the rows (on the server about a microsecond each)
// and running five statements. Where the batch does nothing else with the table and counts no rows (SET
// NOCOUNT ON), the query reads the fillings instead, as one derived table of the table's columns and types:
//   CREATE TABLE #t (...); INSERT INTO #t (...) SELECT ...; ...; SELECT ... FROM #t a ...; DROP TABLE #t
// becomes SELECT ... FROM (SELECT CAST(...) ... FROM (<filling>) UNION ALL ...) a ..., which the engines
// merge into the query. Each value is what the column would hold (cast to its type on the server, given
// its affinity on the file; defaults fill the columns an insert leaves out) and a null in a NOT NULL column
// still fails the batch. One difference is left: on the server a text longer than its column is cut to it
// rather than refused.
void ReadOnceTables(std::vector<Tokens>& statements, Dialect dialect, SchemaFacts* facts, bool& schemaHelps) {
    auto option = [](const Tokens& t, std::string_view name) {
        const auto sig = SigIndices(t);
        return IsSessionOption(t) && IsWord(t[sig[1]], name)
                   ? std::optional<bool>(IsWord(t[sig.back()], "ON"))
                   : std::nullopt;
    };
    bool nocount = false;
    for (size_t i = 0; i < statements.size(); ++i) {
        if (auto on = option(statements[i], "NOCOUNT")) nocount = *on;
        const Tokens& create = statements[i];
        const auto sig = SigIndices(create);
        if (!nocount || sig.size() < 5 || !IsWord(create[sig[0]], "CREATE") ||
            !IsWord(create[sig[1]], "TABLE") || create[sig[2]].kind != Tok::Temp ||
            !IsPunct(create[sig[3]], "(") || MatchParen(create, sig[3]) != sig.back())
            continue;
        const std::string key = Key(create[sig[2]]);
        const auto columns = TempColumns(create, sig[3], sig.back());
        if (!columns) continue;
        // The fillings, the one query and the drop, session options between them aside.
        std::vector<size_t> parts;
        for (size_t k = i + 1; k < statements.size() && parts.size() < 64; ++k) {
            if (auto on = option(statements[k], "NOCOUNT"); on && !*on) break;
            if (!IsSessionOption(statements[k])) parts.push_back(k);
            if (LeadingKeyword(statements[k]) != "INSERT") break;
        }
        if (parts.size() < 2) continue;
        const size_t query = parts.back();
        size_t drop = query + 1;
        while (drop < statements.size() && IsSessionOption(statements[drop]) &&
               option(statements[drop], "NOCOUNT") != std::optional<bool>(false))
            ++drop;
        if (drop >= statements.size()) continue;
        const auto dropSig = SigIndices(statements[drop]);
        if (dropSig.size() != 3 || !IsWord(statements[drop][dropSig[0]], "DROP") ||
            !IsWord(statements[drop][dropSig[1]], "TABLE") || !IsTemp(statements[drop][dropSig[2]], key))
            continue;
        // The query names the table once, as a source with an alias; no other statement names it.
        const Tokens& q = statements[query];
        if (LeadingKeyword(q) != "SELECT" || WordAtDepth0(q, 0, q.size(), "INTO") != q.size()) continue;
        size_t at = q.size(), uses = 0;
        bool parameters = false;
        for (size_t k = 0; k < q.size(); ++k) {
            if (IsTemp(q[k], key)) ++uses, at = k;
            if (IsPunct(q[k], "?")) parameters = true;
        }
        bool elsewhere = false;
        for (size_t k = 0; k < statements.size() && !elsewhere; ++k)
            if (k != i && k != drop && (k < i + 1 || k > query))
                elsewhere = std::any_of(statements[k].begin(), statements[k].end(),
                                        [&](const Token& tok) { return IsTemp(tok, key); });
        if (uses != 1 || parameters || elsewhere) continue;
        size_t before = at;
        while (before > 0 && !Significant(q[before - 1])) --before;
        const size_t alias = NextSig(q, at + 1);
        if (before == 0 || !(IsWord(q[before - 1], "FROM") || IsWord(q[before - 1], "JOIN")) ||
            !IsName(At(q, alias)) || IsClauseWord(q[alias]) || IsKeyword(q[alias]))
            continue;
        // Where the query only sums some of the table's columns, each filling is summed on its own.
        Tokens pruned = PruneDerivedTable(q, dialect);
        if (const auto shape = GroupsADerivedTable(pruned))
            pruned = WithoutIdleJoins(pruned, shape->from, shape->close, dialect, facts, schemaHelps);
        auto early = SumsBeforeJoins(pruned, key);
        std::vector<Tokens> branches;
        Tokens with;
        for (size_t p = 0; p + 1 < parts.size(); ++p) {
            if (early)
                if (auto summed = SumsInsideFilling(statements[parts[p]], key, *columns, *early, dialect,
                                                    facts, schemaHelps)) {
                    branches.push_back(std::move(*summed));
                    continue;
                }
            auto branch = FillingBranch(statements[parts[p]], key, *columns, p + 1, dialect, with,
                                        early ? &early->read : nullptr);
            if (!branch) break;
            branches.push_back(early ? SummedRows(*early, *branch, dialect) : std::move(*branch));
        }
        if (branches.size() + 1 != parts.size()) continue;
        Tokens reader = q;
        if (early) {
            reader = std::move(early->query);
            at = static_cast<size_t>(std::find_if(reader.begin(), reader.end(),
                                                  [&](const Token& tok) { return IsTemp(tok, key); }) -
                                     reader.begin());
        }
        Tokens source{{Tok::Punct, "("}};
        source.insert(source.end(), with.begin(), with.end());
        if (!with.empty()) source.push_back(Raw(" "));
        for (size_t b = 0; b < branches.size(); ++b) {
            if (b > 0) source.push_back(Raw(" UNION ALL "));
            source.insert(source.end(), branches[b].begin(), branches[b].end());
        }
        source.push_back({Tok::Punct, ")"});
        Tokens read(reader.begin(), reader.begin() + static_cast<ptrdiff_t>(at));
        read.insert(read.end(), source.begin(), source.end());
        read.insert(read.end(), reader.begin() + static_cast<ptrdiff_t>(at) + 1, reader.end());
        // The query takes the place of the create; the fillings and the drop go.
        statements[i] = std::move(read);
        statements.erase(statements.begin() + static_cast<ptrdiff_t>(drop));
        statements.erase(statements.begin() + static_cast<ptrdiff_t>(i) + 1,
                         statements.begin() + static_cast<ptrdiff_t>(query) + 1);
    }
}

}  // namespace

char SqliteAffinity(std::string_view declaredType) {
    const std::string declared = Upper(declaredType);
    auto has = [&](std::string_view part) { return declared.find(part) != std::string::npos; };
    return has("INT")                                  ? 'I'
           : has("CHAR") || has("CLOB") || has("TEXT") ? 'T'
           : has("BLOB") || declared.empty()           ? 'B'
           : has("REAL") || has("FLOA") || has("DOUB") ? 'R'
                                                       : 'N';
}

Translation TranslateTSql(std::string_view text, Dialect dialect, SchemaFacts* facts) {
    Translation out;
    std::vector<Tokens> statements = Split(Tokenize(text));
    ReadOnceTables(statements, dialect, facts, out.schemaHelps);
    for (Tokens& statement : statements)
        if (auto sql = TranslateStatement(std::move(statement), out, dialect))
            out.statements.push_back(std::move(*sql));
    return out;
}

std::string TemporaryTableName(std::string_view hashName, Dialect dialect) {
    if (dialect == Dialect::PostgreSQL) return "pg_temp." + QuotedName(FoldedName(hashName));
    std::string out = std::string(kSqliteTemporarySchema) + ".\"";
    for (char c : hashName) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + '"';
}

std::shared_ptr<const Translation> TranslationCache::Get(std::string_view text, Dialect dialect) {
    auto& entries = entries_[dialect == Dialect::PostgreSQL ? 1 : 0];
    if (auto it = entries.find(text); it != entries.end()) return it->second;
    if (entries.size() >= kLimit) entries.clear();
    auto t = std::make_shared<const Translation>(TranslateTSql(text, dialect));
    entries.emplace(std::string(text), t);
    return t;
}

}  // namespace ado
