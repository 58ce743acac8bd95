// A private PostgreSQL server for tests: a copy of a data folder made once per user and server version,
// started in a temporary folder, reached only through a unix socket in that folder (no TCP port), stopped and
// removed when the test program ends. Every test gets a database of its own.
// The benchmarks keep theirs: a server whose data folder stays in a folder of their cache between runs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qavtest {

class PgServer {
public:
    // The test program's server, started on first use. Throws std::runtime_error saying why when the server
    // cannot be started (binaries missing, initdb or start failing, with the server's log).
    static PgServer& Shared();

    // A server whose data folder lives in `folder` and outlasts the object: made with initdb on first use,
    // started with the server's durable defaults (plus `settings`, "-c name=value" items) on a socket in
    // `folder`, stopped cleanly (and kept) when the object goes. One process at a time uses a folder: a second
    // waits for the first to end. Throws std::runtime_error saying why it cannot start.
    static std::unique_ptr<PgServer> Persistent(const std::filesystem::path& folder, const std::string& settings);

    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // A new empty database (its name). The first few come ready-made with the copied folder.
    std::string NewDatabase();
    // The connection string of a database on this server.
    std::string ConnectionString(const std::string& database) const;
    // Runs SQL as the server's superuser on its maintenance database, apart from any connection of the code
    // under test; the first value of the result, or "".
    std::string Admin(const std::string& sql);

    const std::filesystem::path& socketFolder() const { return socket_; }
    static constexpr const char* kUser = "qav";

    // The databases every copy of the data folder holds ready, empty, with the case-blind text type.
    static constexpr int kReadyDatabases = 3;

private:
    PgServer();
    explicit PgServer(const std::filesystem::path& folder, const std::string& settings);
    // As root the server runs as "nobody": the user it runs as, found once.
    void ChooseUser();
    // Makes `path` a folder the server's user owns and only it can write.
    void OwnFolder(const std::filesystem::path& path) const;
    // The data folder the servers are copied from, made under a lock on first need.
    std::filesystem::path Template();
    void MakeTemplate(const std::filesystem::path& folder);
    void Start();
    void Stop() noexcept;
    // Runs a program (as the unprivileged user when the tests run as root) and waits; false when it failed.
    bool Run(const std::vector<std::string>& argv, const std::filesystem::path& log) const;
    // pg_ctl start on a data folder with its socket in `socket`; its logs go to `logs`.
    bool StartServer(const std::filesystem::path& data, const std::filesystem::path& socket,
                     const std::filesystem::path& logs) const;

    std::filesystem::path root_, data_, socket_, bin_;
    std::string version_;
    std::string options_ = "-c fsync=off -c full_page_writes=off -c synchronous_commit=off -c autovacuum=off";
    unsigned runAsUid_ = 0, runAsGid_ = 0;
    bool dropPrivileges_ = false, started_ = false, kept_ = false;
    int lockFd_ = -1;
    int databases_ = 0;
};

}  // namespace qavtest
