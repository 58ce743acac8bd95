// Connection strings: items "key=value;" read without regard to the case of keys, and the provider table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

class ConnectionString {
public:
    // Items are separated by ";"; a value may be quoted ('...' or "..." with doubled quotes) or braced
    // ({...}), and keeps any ";" or "=" inside. Blanks around keys and plain values do not count.
    static ConnectionString Parse(std::string_view text);

    // The value of the item whose key equals `key` without regard to case (the last one given).
    std::optional<std::string> Get(std::string_view key) const;

    // The string as an open connection shows it: the password items left out.
    std::string WithoutSecrets() const;

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// The database engines this layer drives.
enum class Engine { SQLite, PostgreSQL };

// The engine behind a provider name of the connection string: "PostgreSQL" is the server; the account
// database's and the local file's providers of the console's strings map to SQLite files; an unknown provider
// raises error 3706.
Engine EngineOf(std::string_view provider);

}  // namespace ado
