// The hand-written SQL of each figure on a server set: its own libpq connection, statements prepared once,
// every row and column read, as the file's raw runs do with SQLite.
#include <libpq-fe.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "BenchSets.h"

namespace bench {
namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    // An unreadable file gives "", just like an empty one; the constructor treats both as absent.
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The statements of a script: split at a ";" that ends a line (the scripts hold no ";" in their texts), with
// comment lines dropped.
std::vector<std::string> Statements(const std::string& script) {
    std::vector<std::string> out;
    std::string current;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        // Drops a comment only when "--" starts the line at column 0; indented or trailing
        // comments stay in the statement.
        if (line.rfind("--", 0) == 0) continue;
        current += line + "\n";
        // A line ends a statement when its last non-blank character is ';'. For example, "SELECT
        // 1;\nSELECT 2;" gives two statements, and a ';' in the middle of a line does not split.
        if (const auto end = line.find_last_not_of(" \t\r"); end != std::string::npos && line[end] == ';') {
            // Erases from the last ';' to the end, which removes the ';' and the newline appended
            // after it.
            current.erase(current.find_last_of(';'));
            out.push_back(current);
            current.clear();
        }
    }
    // Keeps a final statement that has no closing ';', as long as it holds more than whitespace.
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(current);
    return out;
}

class ServerRawSql {
public:
    ServerRawSql(const BenchSet& set, const std::string& name) {
        const std::string dir = QAV_BENCH_RAW_SQL_DIR;
        std::string script = ReadText(dir + "/pg/" + name + ".sql");
        // The PostgreSQL-specific script wins, and the shared one is the fallback.
        if (script.empty()) script = ReadText(dir + "/" + name + ".sql");
        if (script.empty()) throw std::runtime_error("no raw SQL " + name);
        const std::string host = Server().socketFolder.string();
        // Without JIT compiling, as the console's sessions run.
        const char* keys[] = {"host", "dbname", "user", "options", nullptr};
        const char* values[] = {host.c_str(), set.database.c_str(), Server().user.c_str(), "-c jit=off",
                                nullptr};
        // The host is the socket folder's path, so libpq connects over a Unix socket.
        conn_ = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn_));
        int n = 0;
        for (std::string sql : Statements(script)) {
            // The named values become the server's numbered parameters, typed by where they stand.
            Prepared p;
            // Rewrites each named value in order of first appearance. For example, "d >= :begin
            // AND d < :end OR d = :begin" becomes "$1 … $2 … $1" with keys {begin, end}, and
            // "::date" is skipped as a cast.
            for (std::size_t at = 0; (at = sql.find(':', at)) != std::string::npos;) {
                if (at + 1 < sql.size() && sql[at + 1] == ':') {  // a cast
                    at += 2;
                    continue;
                }
                std::size_t end = at + 1;
                while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
                const std::string key = sql.substr(at + 1, end - at - 1);
                // A ':' followed by a non-letter, such as in the literal '12:30', throws.
                if (key.empty()) throw std::runtime_error(name + ": a ':' that names no value");
                std::size_t index = 0;
                while (index < p.keys.size() && p.keys[index] != key) ++index;
                if (index == p.keys.size()) p.keys.push_back(key);
                sql.replace(at, end - at, "$" + std::to_string(index + 1));
            }
            p.name = "raw" + std::to_string(++n);
            // Statements are named raw1, raw2, and so on. The null type array leaves every
            // parameter's type for the server to infer.
            PGresult* r = PQprepare(conn_, p.name.c_str(), sql.c_str(), static_cast<int>(p.keys.size()), nullptr);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            if (!ok) throw std::runtime_error(name + ": " + PQerrorMessage(conn_));
            statements_.push_back(std::move(p));
        }
    }
    ~ServerRawSql() { PQfinish(conn_); }
    // Copying is deleted because each copy's destructor would call PQfinish on the same
    // connection.
    ServerRawSql(const ServerRawSql&) = delete;
    ServerRawSql& operator=(const ServerRawSql&) = delete;

    void Run(const std::map<std::string, std::string>& values) {
        for (const Prepared& p : statements_) {
            std::vector<const char*> bound;
            // values.at throws std::out_of_range for a name the script uses but the map lacks;
            // RawOnServer turns that into a skip.
            for (const std::string& key : p.keys) bound.push_back(values.at(key).c_str());
            PGresult* r = PQexecPrepared(conn_, p.name.c_str(), static_cast<int>(bound.size()), bound.data(),
                                         nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                PQclear(r);
                throw std::runtime_error(PQerrorMessage(conn_));
            }
            const int rows = PQntuples(r), columns = PQnfields(r);
            for (int row = 0; row < rows; ++row)
                for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(PQgetvalue(r, row, c));
            PQclear(r);
        }
    }

private:
    struct Prepared {
        std::string name;
        std::vector<std::string> keys;
    };
    PGconn* conn_ = nullptr;
    std::vector<Prepared> statements_;
};

}  // namespace

void RawOnServer(benchmark::State& state, const BenchSet& set, const std::string& name, const std::string& begin) {
    try {
        // Connecting and preparing happen before the timed loop. Any failure there or in a run
        // skips the benchmark with the message; "end" and "today" both take today's date.
        ServerRawSql raw(set, name);
        const std::map<std::string, std::string> values{{"begin", begin}, {"end", Today()}, {"today", Today()}};
        for (auto _ : state) raw.Run(values);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace bench
