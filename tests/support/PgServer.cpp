// Starting, using and removing the tests' private PostgreSQL server.
#include "support/PgServer.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace qavtest {
namespace {

// The newest server binaries of the Debian layout (/usr/lib/postgresql/<version>/bin), and that version.
std::pair<std::filesystem::path, std::string> FindBinaries() {
    std::vector<std::pair<int, std::filesystem::path>> found;
    // With an error code the iterator does not throw when /usr/lib/postgresql is missing or
    // unreadable: the loop then sees nothing, and the empty check below throws the install hint.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const auto bin = entry.path() / "bin";
        // A version folder counts only when it has both initdb and pg_ctl, the two programs this
        // file runs.
        if (!std::filesystem::exists(bin / "initdb") || !std::filesystem::exists(bin / "pg_ctl")) continue;
        try {
            // stoi reads the folder name's leading number, so "16" gives 16. Names with no leading
            // digit throw and are skipped by the empty catch.
            found.emplace_back(std::stoi(entry.path().filename().string()), bin);
        } catch (const std::exception&) {
        }
    }
    if (found.empty())
        throw std::runtime_error(
            "PostgreSQL server binaries not found under /usr/lib/postgresql/*/bin: run scripts/install-deps");
    // The pairs compare by their int first, so the numerically newest wins: 16 beats 9, which a
    // text comparison of the names would not.
    const auto newest = std::max_element(found.begin(), found.end());
    // The version returns as text, for example "16". It names the persistent server's subfolder
    // and is part of the template folder's name.
    return {newest->second, std::to_string(newest->first)};
}

// Runs SQL on a database of a server through its socket folder; the first value of the result, or "".
std::string Query(const std::filesystem::path& socket, const char* database, const std::string& sql) {
    // A host that is a folder path makes libpq connect through the unix socket in that folder,
    // never over TCP.
    const char* keys[] = {"host", "dbname", "user", nullptr};
    // The path is kept in a named string so that its c_str() stays valid while PQconnectdbParams
    // reads it.
    const std::string host = socket.string();
    const char* values[] = {host.c_str(), database, PgServer::kUser, nullptr};
    // Each call opens its own connection and closes it before returning, so no connection is held
    // between calls.
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message is copied before PQfinish frees the connection that owns it.
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("cannot reach the test server: " + message);
    }
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);  // "does not exist, skipping" and the like
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    std::string value;
    // Only a result with rows yields a value. Commands such as CREATE or DROP give
    // PGRES_COMMAND_OK and leave the value empty.
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0) value = PQgetvalue(r, 0, 0);
    // The message is taken before PQclear frees the result it belongs to.
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(conn);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error("test server: " + sql + ": " + message);
    return value;
}

// Maps 1 to "qav_test_1". MakeTemplate creates numbers 1 to kReadyDatabases, and NewDatabase
// counts from 1, so both must use this one naming.
std::string ReadyDatabase(int n) {
    return "qav_test_" + std::to_string(n);
}

// Holds an exclusive lock on a file while it lives (flock: released by the kernel if the process dies).
class FileLock {
public:
    // O_CREAT lets the first waiter make the file, and flock blocks until the holder's descriptor
    // closes. O_CLOEXEC keeps programs started through fork and execv from inheriting the
    // descriptor and with it the lock.
    explicit FileLock(const std::filesystem::path& file)
        : fd_(open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0 || flock(fd_, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(errno));
    }
    // Closing the descriptor releases the flock.
    ~FileLock() {
        if (fd_ >= 0) close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Function-local statics: the server lives until static destruction at exit, when ~PgServer stops
// and removes it. A failed start is remembered in failure, so later calls throw the same reason
// without trying again.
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

// Fills bin_ and version_. Both constructors call it before anything that uses them.
void PgServer::ChooseUser() {
    std::tie(bin_, version_) = FindBinaries();
    // initdb and postgres refuse to run as root: as root the server runs as "nobody", owning its folders.
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody)
            throw std::runtime_error("running as root, and there is no user \"nobody\" to run the server as");
        dropPrivileges_ = true;
        runAsUid_ = nobody->pw_uid;
        runAsGid_ = nobody->pw_gid;
    }
}

void PgServer::OwnFolder(const std::filesystem::path& path) const {
    // The owner the check below expects is nobody's uid when the server runs as nobody, otherwise
    // this process's effective uid.
    const unsigned owner = dropPrivileges_ ? runAsUid_ : geteuid();
    // A folder that already exists (EEXIST) is not chowned. It is accepted only if the ownership
    // and mode check below passes.
    if (mkdir(path.c_str(), 0700) == 0) {
        if (dropPrivileges_ && chown(path.c_str(), runAsUid_, runAsGid_) != 0)
            throw std::runtime_error("cannot hand " + path.string() + " to the user nobody");
    } else if (errno != EEXIST) {
        throw std::runtime_error("cannot make " + path.string() + ": " + std::strerror(errno));
    }
    // The folder's name may be guessable: use it only when it is ours and nobody else can write into it.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link placed at the path fails the S_ISDIR test.
    // Group or other write bits are refused too.
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != owner ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw std::runtime_error(path.string() + " is not a private folder of this user; remove it");
}

std::unique_ptr<PgServer> PgServer::Persistent(const std::filesystem::path& folder,
                                               const std::string& settings) {
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    return std::unique_ptr<PgServer>(new PgServer(folder, settings));
}

// kept_ is set from the start, so a Stop after a failed start closes the lock and keeps the folder
// instead of removing it.
PgServer::PgServer(const std::filesystem::path& folder, const std::string& settings) : kept_(true) {
    ChooseUser();
    options_ = settings;
    std::filesystem::create_directories(folder.parent_path());
    // root_ is per version, for example <folder>/16, so each server version gets a data folder of
    // its own.
    root_ = std::filesystem::absolute(folder) / version_;
    OwnFolder(folder);
    OwnFolder(root_);
    data_ = root_ / "data";
    socket_ = root_ / "sock";
    // The lock is held for the object's life: a second process blocks in flock here until Stop
    // closes the descriptor or the holder dies.
    lockFd_ = open((root_ / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);  // not the server's to hold
    if (lockFd_ < 0 || flock(lockFd_, LOCK_EX) != 0)
        throw std::runtime_error("cannot lock " + (root_ / "lock").string() + ": " + std::strerror(errno));
    try {
        // "ready" is written only after MakeTemplate has finished. A folder without it is rebuilt,
        // and MakeTemplate first clears what a failed build left.
        if (!std::filesystem::exists(root_ / "ready")) {
            MakeTemplate(root_);
            std::ofstream(root_ / "ready") << version_ << "\n";
        }
        // A server left running by a process that died holds the folder: it is stopped first.
        Run({(bin_ / "pg_ctl").string(), "-D", data_.string(), "-m", "fast", "-w", "stop"}, "/dev/null");
        Start();
    } catch (...) {
        Stop();
        throw;
    }
}

PgServer::PgServer() {
    ChooseUser();
    // The shared template is found or built before the temporary folder exists, so a template
    // failure leaves nothing to remove.
    const std::filesystem::path source = Template();
    // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700. pattern.data()
    // is writable storage.
    std::string pattern = (std::filesystem::temp_directory_path() / "qav-pg-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder for the server");
    root_ = pattern;
    data_ = root_ / "data";
    socket_ = root_ / "sock";
    try {
        // data_ is not made here: cp -a of source (…/data) onto a name that does not yet exist
        // creates root_/data as the copy.
        std::filesystem::create_directory(socket_);
        if (dropPrivileges_)
            for (const auto& p : {root_, socket_})
                if (chown(p.c_str(), runAsUid_, runAsGid_) != 0)
                    throw std::runtime_error("cannot hand " + p.string() + " to the user nobody");
        const auto log = root_ / "setup.log";
        // A copy costs a fraction of initdb; cp -a keeps the owner-only modes the server insists on.
        if (!Run({"/bin/cp", "-a", source.string(), data_.string()}, log))
            throw std::runtime_error("copying the server's data folder failed:\n" + ReadFile(log));
        Start();
    } catch (...) {
        Stop();
        throw;
    }
}

// <temp>/qav-pg-template-<uid>-<version>-<recipe>/data, shared by every test program of this user: the
// recipe number changes whenever what MakeTemplate puts in changes.
std::filesystem::path PgServer::Template() {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("qav-pg-template-" + std::to_string(geteuid()) + "-" + version_ + "-1");
    // The name in the shared temporary folder is predictable, so OwnFolder checks it before
    // anything is read from it.
    OwnFolder(folder);
    const auto ready = folder / "ready", data = folder / "data";
    // This fast path takes no lock once the template is ready.
    if (std::filesystem::exists(ready)) return data;
    FileLock lock(folder / "lock");  // parallel test programs wait for the one that makes it
    // Checked again under the lock: another program may have finished building while this one
    // waited.
    if (!std::filesystem::exists(ready)) {
        MakeTemplate(folder);
        std::ofstream(ready) << version_ << "\n";
    }
    return data;
}

void PgServer::MakeTemplate(const std::filesystem::path& folder) {
    // The build happens in "building" and is renamed to "data" only after a clean stop, so a
    // "data" folder is never a half-made one.
    const auto building = folder / "building", socket = folder / "sock", log = folder / "setup.log";
    std::error_code ec;
    std::filesystem::remove_all(building, ec);  // left by a program that died while making it
    // A "data" left by a run that died between the rename and writing "ready" is removed as well.
    std::filesystem::remove_all(folder / "data", ec);
    std::filesystem::remove(log, ec);
    // The error code ignores a "sock" folder that an earlier attempt already made.
    std::filesystem::create_directory(socket, ec);
    if (dropPrivileges_ && chown(socket.c_str(), runAsUid_, runAsGid_) != 0)
        throw std::runtime_error("cannot hand " + socket.string() + " to the user nobody");
    // With trust authentication, socket connections need no password. -U makes kUser the superuser
    // that Query connects as. --no-sync skips flushing the new files to disk.
    if (!Run({(bin_ / "initdb").string(), "-D", building.string(), "-U", kUser, "--auth=trust", "-E", "UTF8",
              "--no-locale", "--no-sync"},
             log))
        throw std::runtime_error("initdb failed:\n" + ReadFile(log));
    if (!StartServer(building, socket, folder))
        throw std::runtime_error("the server did not start:\n" + ReadFile(log) +
                                 ReadFile(folder / "server.log"));
    // A query error is caught rather than thrown, so the server is stopped before the error goes
    // up. A running server would otherwise keep holding the building folder.
    std::string failure;
    try {
        // Every database made from template1 has the case-blind text type the account schema uses.
        Query(socket, "template1", "CREATE EXTENSION IF NOT EXISTS citext");
        for (int n = 1; n <= kReadyDatabases; ++n)
            Query(socket, "postgres", "CREATE DATABASE " + ReadyDatabase(n));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // A clean stop, so that every copy starts without recovery.
    const bool stopped =
        Run({(bin_ / "pg_ctl").string(), "-D", building.string(), "-m", "fast", "-w", "stop"}, log);
    // A query failure is reported in preference to a stop failure.
    if (!failure.empty()) throw std::runtime_error(failure);
    if (!stopped) throw std::runtime_error("the server did not stop:\n" + ReadFile(log));
    std::filesystem::rename(building, folder / "data");
}

PgServer::~PgServer() {
    Stop();
}

bool PgServer::Run(const std::vector<std::string>& argv, const std::filesystem::path& log) const {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // If the log cannot be opened, the child keeps the parent's stdout and stderr.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (dropPrivileges_) {
            // Groups and gid are changed before setuid, because after setuid the process can no
            // longer change them. Exit code 126 marks a failed drop and 127 a failed execv; both
            // make Run return false.
            if (setgroups(0, nullptr) != 0 || setgid(runAsGid_) != 0 || setuid(runAsUid_) != 0) _exit(126);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv searches no PATH, so argv[0] must be a full path, as every caller passes.
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal counts as a failure, like any nonzero exit.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PgServer::StartServer(const std::filesystem::path& data, const std::filesystem::path& socket,
                           const std::filesystem::path& logs) const {
    // listen_addresses='' turns TCP off and -k puts the socket in the given folder. options_ comes
    // after them; for a persistent server it is the caller's settings instead of the fast
    // defaults. Example: "-c listen_addresses='' -k /tmp/qav-pg-ab12cd/sock -c fsync=off …".
    const std::string options = "-c listen_addresses='' -k " + socket.string() + " " + options_;
    // -w with -t 60 makes pg_ctl wait up to 60 seconds, until the server accepts connections.
    return Run({(bin_ / "pg_ctl").string(), "-D", data.string(), "-l", (logs / "server.log").string(), "-o",
                options, "-w", "-t", "60", "start"},
               logs / "setup.log");
}

void PgServer::Start() {
    if (!StartServer(data_, socket_, root_))
        throw std::runtime_error("the server did not start:\n" + ReadFile(root_ / "setup.log") +
                                 ReadFile(root_ / "server.log"));
    // started_ is set only after a successful start, so Stop never tries to stop a server that did
    // not come up.
    started_ = true;
}

void PgServer::Stop() noexcept {
    if (started_) {
        // A kept folder is stopped cleanly, so that its next start needs no recovery.
        Run({(bin_ / "pg_ctl").string(), "-D", data_.string(), "-m", kept_ ? "fast" : "immediate", "-w",
             "stop"},
            "/dev/null");
        started_ = false;
    }
    if (kept_) {
        // Closing the descriptor releases the flock to the next process that waits for this
        // folder.
        if (lockFd_ >= 0) close(lockFd_);
        lockFd_ = -1;
        return;
    }
    std::error_code ec;
    // Errors go into ec and are dropped, because Stop is noexcept.
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

std::string PgServer::Admin(const std::string& sql) {
    return Query(socket_, "postgres", sql);
}

std::string PgServer::NewDatabase() {
    // The first kReadyDatabases calls hand out premade names. The fourth call makes databases_ 4,
    // and since 4 > 3 it creates qav_test_4.
    const std::string name = ReadyDatabase(++databases_);
    if (databases_ > kReadyDatabases) Admin("CREATE DATABASE " + name);
    return name;
}

std::string PgServer::ConnectionString(const std::string& database) const {
    return "Provider=PostgreSQL;Data Source=" + socket_.string() + ";Initial Catalog=" + database +
           ";User ID=" + kUser;
}

}  // namespace qavtest
