// Parsing of connection strings and the provider table.
#include "ado/ConnectionString.h"

#include "ado/AdoError.h"
#include "com/Dispatch.h"

namespace ado {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Keys are compared after FoldName, so "PWD", "pwd" and "Password" all count as secret.
// WithoutSecrets drops every item whose key matches here.
bool IsSecretKey(std::string_view key) {
    const std::string k = com::FoldName(key);
    return k == "password" || k == "pwd" || k == "jet oledb:database password";
}

}  // namespace

// Walks the text one item at a time: it finds the next "=" or ";", takes the trimmed text before
// it as the key, then reads the value in one of three forms. Example: "Provider=sqlite; Data
// Source = a.db" yields ("Provider","sqlite") and ("Data Source","a.db"). Text after the last ";"
// that has no "=" ends the loop at the break.
ConnectionString ConnectionString::Parse(std::string_view text) {
    ConnectionString cs;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t eq = text.find_first_of("=;", pos);
        if (eq == std::string_view::npos) break;
        if (text[eq] == ';') {  // an item without "=" says nothing
            pos = eq + 1;
            continue;
        }
        std::string key(Trim(text.substr(pos, eq - pos)));
        pos = eq + 1;
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        std::string value;
        // A quoted value keeps ";" and "=", and a doubled quote stands for one. For example
        // "a;""b""" yields a;"b". Anything after the closing quote up to the next ";" is skipped.
        // A quote that never closes takes the rest of the text.
        if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
            const char quote = text[pos++];
            while (pos < text.size()) {
                if (text[pos] == quote) {
                    if (pos + 1 < text.size() && text[pos + 1] == quote) {
                        value += quote;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value += text[pos++];
            }
            pos = text.find(';', pos);
            pos = pos == std::string_view::npos ? text.size() : pos + 1;
        } else if (pos < text.size() && text[pos] == '{') {
            // A braced value has no escapes. It ends at the first "}" (or at the end of the text)
            // and is not trimmed.
            const size_t close = text.find('}', pos);
            const size_t end = close == std::string_view::npos ? text.size() : close;
            value = text.substr(pos + 1, end - pos - 1);
            pos = text.find(';', end);
            pos = pos == std::string_view::npos ? text.size() : pos + 1;
        } else {
            size_t semi = text.find(';', pos);
            if (semi == std::string_view::npos) semi = text.size();
            value = Trim(text.substr(pos, semi - pos));
            // This can pass the end of the text when no ";" follows, which ends the loop.
            pos = semi + 1;
        }
        // Items with an empty key are dropped. Duplicate keys are all kept in order, and Get
        // resolves them.
        if (!key.empty()) cs.items_.emplace_back(std::move(key), std::move(value));
    }
    return cs;
}

// Scans from the end, so the last of several items with the same key wins. For example,
// "Port=1;port=2" gives "2".
std::optional<std::string> ConnectionString::Get(std::string_view key) const {
    const std::string wanted = com::FoldName(key);
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (com::FoldName(it->first) == wanted) return it->second;
    return std::nullopt;
}

std::string ConnectionString::WithoutSecrets() const {
    std::string out;
    for (const auto& [key, value] : items_) {
        if (IsSecretKey(key)) continue;
        if (!out.empty()) out += ';';
        out += key + '=';
        // A value that contains a separator, a quote or a brace is written in double quotes with
        // inner double quotes doubled. Parse then reads it back as the same value.
        if (value.find_first_of(";\"'{}") == std::string::npos) {
            out += value;
        } else {
            out += '"';
            for (char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
            out += '"';
        }
    }
    return out;
}

Engine EngineOf(std::string_view provider) {
    // Families of provider names, any version suffix accepted ("SQLOLEDB.1", "SQLNCLI11").
    static constexpr std::string_view kSqliteFamilies[] = {
        "microsoft.jet.oledb", "microsoft.ace.oledb", "sqloledb", "sqlncli", "msoledbsql", "sqlite",
    };
    // Folded and trimmed, then matched by prefix against the families, so "SQLOLEDB.1" and
    // "SQLNCLI11" both map to SQLite. PostgreSQL accepts only the two exact names.
    const std::string p = com::FoldName(Trim(provider));
    if (p == "postgresql" || p == "pgsql") return Engine::PostgreSQL;
    for (std::string_view family : kSqliteFamilies)
        if (p.starts_with(family)) return Engine::SQLite;
    RaiseAdo(AdoErr::ProviderNotFound, kConnectionSource,
             AdoDescription(AdoErr::ProviderNotFound) + " (Provider=" + std::string(Trim(provider)) + ")");
}

}  // namespace ado
