// The test's own dbus-daemon.
#include "PrivateBus.h"

#include <dbus/dbus.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

// Children are spawned with this environment, so they see every setenv made before the spawn,
// including the session bus address once the constructor has set it.
extern char** environ;

namespace bustest {
namespace {

// mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the name is unique and
// the folder already exists on return; failure throws rather than returning an empty path.
std::filesystem::path FreshDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "qav-bus-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ;
}

// argv must hold at least the program name, since args[0] is read. A stdoutFd of -1 leaves stdout
// inherited, and an empty stderrFile leaves stderr inherited. posix_spawnp looks the program up on
// PATH. The result is -1 when the spawn fails, so callers test it rather than errno.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd, const std::string& stderrFile = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    if (!stderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp needs a null-terminated array.
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

// With no serviceDir, activation files go to a "services" folder inside the fresh folder. The
// policy lets any connection own any name and send anywhere, so peers and raw test connections can
// register freely.
PrivateBus::PrivateBus(std::filesystem::path serviceDir) : dir_(FreshDir()) {
    services_ = serviceDir.empty() ? dir_ / "services" : serviceDir;
    std::filesystem::create_directories(services_);
    auto config = dir_ / "session.conf";
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n"
        << "  <listen>unix:dir=" << dir_.string() << "</listen>\n"
        << "  <servicedir>" << services_.string() << "</servicedir>\n"
        << "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n</busconfig>\n";
    // The daemon writes its address to this pipe because of --print-address.
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    // The address must be in place before the daemon starts: it hands its environment to what it activates.
    unsetenv("DBUS_STARTER_ADDRESS");
    unsetenv("DBUS_STARTER_BUS_TYPE");
    // Its own complaints (a file-descriptor limit it may not raise, activations) go to a log beside it.
    pid_ = Spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address"}, fds[1],
                 (dir_ / "daemon.log").string());
    // The write end is closed here, so the read below sees end-of-file if the daemon exits before
    // printing.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start dbus-daemon");
    }
    char buf[512];
    std::string line;
    ssize_t n;
    // This reads until a newline arrives or the pipe closes, because the address may come in
    // several pieces; only the first line is kept.
    while (line.find('\n') == std::string::npos && (n = read(fds[0], buf, sizeof buf)) > 0)
        line.append(buf, n);
    close(fds[0]);
    address_ = line.substr(0, line.find('\n'));
    if (address_.empty()) throw std::runtime_error("dbus-daemon printed no address");
    // The address is set only now. Connections this process opens afterwards, and children spawned
    // afterwards, reach this daemon.
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateBus::~PrivateBus() {
    // The process's connection is closed first, so it is not left talking to a daemon that is
    // gone.
    bus::Connection::Close();
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // The daemon is reaped, so no zombie stays behind. The error_code overload below keeps
        // remove_all from throwing out of the destructor.
        waitpid(pid_, nullptr, 0);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// This writes "<name>.service" into the folder the daemon searches, replacing any earlier file for
// the name. Activation reads it when the name is first asked for.
void PrivateBus::AddService(const std::string& name, const std::string& exec) const {
    std::ofstream(services_ / (name + ".service"))
        << "[D-BUS Service]\nName=" << name << "\nExec=" << exec << "\n";
}

// A private connection is opened on every call, so the query never disturbs the process's shared
// connection. An unowned name makes the daemon answer with an error, which leaves pid at -1, as
// does a failed connection or a timeout after 5 s.
pid_t PrivateBus::OwnerPid(const std::string& name) const {
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* c = dbus_connection_open_private(address_.c_str(), &err);
    pid_t pid = -1;
    if (c && dbus_bus_register(c, &err)) {
        DBusMessage* m = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                                      "GetConnectionUnixProcessID");
        const char* n = name.c_str();
        dbus_message_append_args(m, DBUS_TYPE_STRING, &n, DBUS_TYPE_INVALID);
        if (DBusMessage* r = dbus_connection_send_with_reply_and_block(c, m, 5000, &err)) {
            dbus_uint32_t v = 0;
            if (dbus_message_get_args(r, &err, DBUS_TYPE_UINT32, &v, DBUS_TYPE_INVALID))
                pid = static_cast<pid_t>(v);
            dbus_message_unref(r);
        }
        dbus_message_unref(m);
    }
    // One DBusError is shared by every step; this frees whichever message a failing step left in
    // it.
    dbus_error_free(&err);
    if (c) {
        dbus_connection_close(c);
        dbus_connection_unref(c);
    }
    return pid;
}

// The output is read to end-of-file before waitpid, so a child that writes much cannot block on a
// full pipe. The result is -1 when the pipe or spawn fails, when waiting fails, or when the child
// ended by a signal.
int Run(const std::vector<std::string>& argv, std::string* output) {
    int fds[2] = {-1, -1};
    if (output && pipe(fds) != 0) return -1;
    pid_t pid = Spawn(argv, output ? fds[1] : -1);
    if (output) {
        // Closing the parent's write end lets the read loop end once the child exits. If the spawn
        // failed, the read ends at once.
        close(fds[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) output->append(buf, n);
        close(fds[0]);
    }
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// For a child of this process, waitpid reaps it once it has exited, and the result is false. For a
// process that is not a child, waitpid fails, and kill with signal 0 tests only that the pid
// exists.
bool Alive(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    return kill(pid, 0) == 0;
}

}  // namespace bustest
