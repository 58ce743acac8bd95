// Making and finding the benchmark account sets.
#include "BenchSets.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "runtime/Clock.h"
#include "support/PgServer.h"
#include "runtime/Format.h"
#include "suite/catalog/Catalogue.h"
#include "suite/rptcore/AccountSummaries.h"
#include "tools/DemoData.h"

namespace bench {
namespace {

// Holds the text given to SetFilter. MakeSets reads it only once, on the first call to Sets, so
// SetFilter must come before that call for the filter to add server sets.
std::string& Filter() {
    static std::string filter;
    return filter;
}

// Needs "pg" plus at least one more character: "pg1M" is a server label, while "pg" alone is not
// and falls through to std::stol in DocumentsOf.
bool IsServerLabel(const std::string& label) {
    return label.size() > 2 && label.compare(0, 2, "pg") == 0;
}

// A server label counts as its size suffix, so "pg2M" gives 1068000. Any label that is not a known
// size and does not start with digits makes std::stol throw std::invalid_argument.
long DocumentsOf(const std::string& label) {
    if (IsServerLabel(label)) return DocumentsOf(label.substr(2));
    if (label == "default") return 3000;
    if (label == "1M") return 534000;  // about 1.1 million document lines
    if (label == "2M") return 1068000;
    // Any other label is a document count.
    return std::stol(label);
}

// An empty QAV_BENCH_CACHE counts as unset and falls back to the build-time default.
std::filesystem::path CacheFolder() {
    if (const char* c = std::getenv("QAV_BENCH_CACHE"); c && *c) return c;
    return QAV_BENCH_DEFAULT_CACHE;
}

// Owns the server for the whole program. StopServer resets it, and the next RunningServer call
// would start another in the same data folder.
std::unique_ptr<qavtest::PgServer>& ServerProcess() {
    static std::unique_ptr<qavtest::PgServer> server;
    return server;
}

// Starts the server on first need and hands back the same one after that.
qavtest::PgServer& RunningServer() {
    auto& server = ServerProcess();
    if (!server) {
        std::cerr << "qav-bench: starting the PostgreSQL server in " << (CacheFolder() / "pg").string() << "\n";
        // A server as a station's set would have it: durable commits, autovacuum, the default memory; only
        // the write-ahead log is kept to what one server without replicas needs, so a set loaded in one
        // transaction is written once.
        server = qavtest::PgServer::Persistent(CacheFolder() / "pg",
                                               "-c wal_level=minimal -c max_wal_senders=0 -c max_wal_size=4GB");
    }
    return *server;
}

// Casts through unsigned char because std::tolower on a negative char is undefined. It lower-cases
// the database prefix, so "pg1M" gives "qavbench_pg1m_".
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A server set: its database named by label, day and schema; made again (in a new database, the older ones of
// the label dropped) when the database or its registration is missing.
void MakeServerSet(BenchSet& set, const std::string& tag) {
    auto& server = RunningServer();
    set.server = true;
    std::string day = Today();
    // Strips the dashes from "yyyy-mm-dd" to get "yyyymmdd" for use inside the database name.
    day.erase(std::remove(day.begin(), day.end(), '-'), day.end());
    const std::string prefix = "qavbench_" + Lower(set.label) + "_";
    set.database = prefix + day + "_" + tag;
    // Counts as loaded only when the database exists and the set's catalogue holds account set
    // 001. If either one is missing, the whole set is rebuilt.
    const bool loaded =
        server.Admin("SELECT 1 FROM pg_database WHERE datname = '" + set.database + "'") == "1" &&
        catalog::Catalogue::Open(set.home / "data" / "AccountSets.db").FindByNumber("001").has_value();
    // Asks for one other database with this label's prefix at a time and drops it, until the query
    // returns "". This removes earlier days' and schemas' databases even when the current one is
    // already loaded.
    for (std::string old;
         !(old = server.Admin("SELECT datname FROM pg_database WHERE datname LIKE '" + prefix +
                              "%' AND datname <> '" + set.database + "' LIMIT 1"))
              .empty();)
        server.Admin("DROP DATABASE " + old + " WITH (FORCE)");
    if (loaded) return;
    // Clears the set's home, so the catalogue the generator writes matches only the new database.
    std::filesystem::remove_all(set.home);
    std::filesystem::create_directories(set.home);
    // Covers a database that exists while its catalogue entry is missing.
    server.Admin("DROP DATABASE IF EXISTS " + set.database);
    server.Admin("CREATE DATABASE " + set.database);
    Run({QAV_DEMO_DATA_EXE, "--documents", std::to_string(set.documents), "--today", Today(), "--server",
         server.ConnectionString(set.database), "--quiet"},
        set.home);
}

std::vector<BenchSet> MakeSets() {
    std::string labels = "default,1M";
    // The server sets the filter names, e.g. --benchmark_filter=pg1M/.
    for (const char* server : {"pgdefault", "pg1M", "pg2M"})
        if (Filter().find(server) != std::string::npos) labels += std::string(",") + server;
    // A non-empty QAV_BENCH_SETS replaces the whole list, including the server sets the filter
    // added.
    if (const char* s = std::getenv("QAV_BENCH_SETS"); s && *s) labels = s;
    // The schema, indexes and triggers belong to the set: a change of them makes new sets.
    const auto schema = std::hash<std::string>{}(
        std::string(demodata::AccountSchemaSql()) + std::string(suite::rpt::AccountSummariesSql()) +
        std::string(suite::rpt::AccountSummariesSql(ado::Dialect::PostgreSQL)));
    std::vector<BenchSet> sets;
    std::stringstream in(labels);
    // Empty fields are skipped, so "default,,1M," gives two sets.
    for (std::string label; std::getline(in, label, ',');) {
        if (label.empty()) continue;
        BenchSet set;
        set.label = label;
        set.documents = DocumentsOf(label);
        std::ostringstream name;
        // Joins label, day and the low 32 bits of the schema hash in hex. A new day or a schema
        // change therefore gives a new folder, and with it a freshly generated set.
        name << label << "-" << Today() << "-" << std::hex << (schema & 0xffffffffu);
        set.home = CacheFolder() / name.str();
        std::filesystem::create_directories(set.home);
        std::cerr << "qav-bench: account set " << label << " in " << set.home.string() << "\n";
        if (IsServerLabel(label)) {
            std::ostringstream tag;
            tag << std::hex << (schema & 0xffffffffu);
            MakeServerSet(set, tag.str());
        } else {
            // The generator runs on every start, and --if-missing leaves an existing set as it is.
            Run({QAV_DEMO_DATA_EXE, "--documents", std::to_string(set.documents), "--today", Today(),
                 "--if-missing", "--quiet"},
                set.home);
        }
        // Both kinds of set are read back from the catalogue. A missing entry throws, which main
        // reports before any benchmark runs.
        auto entry = catalog::Catalogue::Open(set.home / "data" / "AccountSets.db").FindByNumber("001");
        if (!entry) throw std::runtime_error("no account set 001 in " + set.home.string());
        set.connectionString = entry->connectionString;
        set.propsString = "ConnectString={" + set.connectionString +
                          "};UserName=Administrator;UserID=1;AcctType=1;SetupType=0;SubID=super;";
        sets.push_back(std::move(set));
    }
    return sets;
}

}  // namespace

void SetFilter(std::string filter) {
    Filter() = std::move(filter);
}

const ServerInfo& Server() {
    // Captured once, on the first call, which also starts the server if needed.
    static const ServerInfo info{RunningServer().socketFolder(), qavtest::PgServer::kUser};
    return info;
}

std::string ServerAdmin(const std::string& sql) {
    return RunningServer().Admin(sql);
}

void StopServer() {
    ServerProcess().reset();
}

const std::vector<BenchSet>& Sets() {
    // Made on the first call. An exception from MakeSets leaves the static uninitialised, so a
    // later call would try again.
    static const std::vector<BenchSet> sets = MakeSets();
    return sets;
}

std::string Today() {
    return vb::Format(vb::Today(), "yyyy-mm-dd");
}

std::string Run(const std::vector<std::string>& argv, const std::filesystem::path& home) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        // In the child, standard output goes into the pipe's write end, while standard error stays
        // shared with the parent.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (!home.empty()) setenv("QAV_HOME", home.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a path. If it fails, the child exits with
        // 127, which the parent reports as a failure.
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent closes its copy of the write end; otherwise read would never see end-of-file
    // after the child exits.
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A signal or a non-zero exit throws; the number in the message is the raw waitpid status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed (status " + std::to_string(status) + ")");
    return text;
}

}  // namespace bench
