// Starting, using and removing the tests' private PostgreSQL server.
#include "support/PgServer.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace qavtest {
namespace {

// The newest server binaries of the Debian layout (/usr/lib/postgresql/<version>/bin).
std::filesystem::path FindBinaries() {
    std::vector<std::pair<int, std::filesystem::path>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const auto bin = entry.path() / "bin";
        if (!std::filesystem::exists(bin / "initdb") || !std::filesystem::exists(bin / "pg_ctl")) continue;
        try {
            found.emplace_back(std::stoi(entry.path().filename().string()), bin);
        } catch (const std::exception&) {
        }
    }
    if (found.empty())
        throw std::runtime_error(
            "PostgreSQL server binaries not found under /usr/lib/postgresql/*/bin: run scripts/install-deps");
    return std::max_element(found.begin(), found.end())->second;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

PgServer& PgServer::Shared() {
    static std::unique_ptr<PgServer> server;
    static std::string failure;
    if (!server && failure.empty()) {
        try {
            server.reset(new PgServer());
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!server) throw std::runtime_error("The test PostgreSQL server cannot be started: " + failure);
    return *server;
}

PgServer::PgServer() {
    bin_ = FindBinaries();
    std::string pattern = (std::filesystem::temp_directory_path() / "qav-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder for the server");
    root_ = pattern;
    data_ = root_ / "data";
    socket_ = root_ / "sock";
    std::filesystem::create_directory(socket_);
    // initdb and postgres refuse to run as root: as root the server runs as "nobody", owning its folder.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) {
            Stop();
            throw std::runtime_error("running as root, and there is no user \"nobody\" to run the server as");
        }
        dropPrivileges_ = true;
        runAsUid_ = nobody->pw_uid;
        runAsGid_ = nobody->pw_gid;
        for (const auto& p : {root_, socket_})
            if (chown(p.c_str(), runAsUid_, runAsGid_) != 0) {
                Stop();
                throw std::runtime_error("cannot hand " + p.string() + " to the user nobody");
            }
    }
    try {
        Start();
    } catch (...) {
        Stop();
        throw;
    }
}

PgServer::~PgServer() {
    Stop();
}

bool PgServer::Run(const std::vector<std::string>& argv, const std::filesystem::path& log) const {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (dropPrivileges_) {
            if (setgroups(0, nullptr) != 0 || setgid(runAsGid_) != 0 || setuid(runAsUid_) != 0) _exit(126);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void PgServer::Start() {
    const auto log = root_ / "setup.log";
    if (!Run({(bin_ / "initdb").string(), "-D", data_.string(), "-U", kUser, "--auth=trust", "-E", "UTF8",
              "--no-locale", "--no-sync"},
             log))
        throw std::runtime_error("initdb failed:\n" + ReadFile(log));
    const std::string options = "-c listen_addresses='' -k " + socket_.string() +
                                " -c fsync=off -c full_page_writes=off -c synchronous_commit=off";
    if (!Run({(bin_ / "pg_ctl").string(), "-D", data_.string(), "-l", (root_ / "server.log").string(), "-o",
              options, "-w", "-t", "60", "start"},
             log))
        throw std::runtime_error("the server did not start:\n" + ReadFile(log) +
                                 ReadFile(root_ / "server.log"));
    started_ = true;
}

void PgServer::Stop() noexcept {
    if (started_) {
        Run({(bin_ / "pg_ctl").string(), "-D", data_.string(), "-m", "immediate", "-w", "stop"}, "/dev/null");
        started_ = false;
    }
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

std::string PgServer::Admin(const std::string& sql) {
    const char* keys[] = {"host", "dbname", "user", nullptr};
    const std::string host = socket_.string();
    const char* values[] = {host.c_str(), "postgres", kUser, nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot reach the test server: " + message);
    }
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    std::string value;
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0) value = PQgetvalue(r, 0, 0);
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error("test server: " + sql + ": " + message);
    return value;
}

std::string PgServer::NewDatabase() {
    const std::string name = "qav_test_" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
    Admin("CREATE DATABASE " + name);
    return name;
}

std::string PgServer::ConnectionString(const std::string& database) const {
    return "Provider=PostgreSQL;Data Source=" + socket_.string() + ";Initial Catalog=" + database +
           ";User ID=" + kUser;
}

}  // namespace qavtest
