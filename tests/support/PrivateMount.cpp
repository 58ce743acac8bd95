// Child processes with a mount namespace of their own, for full-disk and read-only fault tests.
#include "support/PrivateMount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace qavtest {
namespace {

// Set only in the forked child, so Report does nothing in the parent or outside InPrivateMount.
int reportFd = -1;
// The child exits with this code when it cannot set up its mounts; the parent then reports ran as
// false.
constexpr int kNoNamespace = 125;

// The flush makes a failed write show in the stream state before it is returned.
bool WriteFile(const char* file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}

bool EnterPrivateMounts() {
    // A plain mount namespace needs CAP_SYS_ADMIN, which an ordinary user lacks.
    if (::unshare(CLONE_NEWNS) != 0) {
        // Not allowed to as this user: a user namespace of one's own grants it.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // An unprivileged process must write "deny" here before the kernel lets it write gid_map.
        // The result is not checked.
        WriteFile("/proc/self/setgroups", "deny");
        // Maps id 0 inside to the caller's id outside, a range of one, for example "0 1000 1".
        if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    // Makes every mount private, recursively, so the tmpfs mounted next does not propagate back to
    // the machine's namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

}  // namespace

ChildResult InPrivateMount(const std::filesystem::path& dir, size_t bytes, bool readOnly,
                           const std::function<int()>& body) {
    ChildResult result;
    int fds[2];
    // A failed pipe returns the default result, with ran false.
    if (::pipe(fds) != 0) return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        reportFd = fds[1];
        if (!EnterPrivateMounts()) ::_exit(kNoNamespace);
        // For example bytes = 1048576 gives "size=1048576,mode=0777". The mode lets any user write
        // the tmpfs root.
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) ::_exit(kNoNamespace);
        if (readOnly && !RemountReadOnly(dir)) ::_exit(kNoNamespace);
        // Stays 1 when body throws; the exception's text goes to the parent through Report.
        int code = 1;
        try {
            code = body();
        } catch (const std::exception& e) {
            Report(std::string("uncaught: ") + e.what());
        } catch (...) {
            Report("uncaught exception");
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    // The write end is closed first, so the read loop sees end of file once the child and anything
    // holding its copy are gone.
    if (pid < 0) {
        ::close(fds[0]);
        return result;
    }
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.output.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal gives 128 plus its number, for example SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.ran = result.status != kNoNamespace;
    return result;
}

void Report(const std::string& text) {
    // Each call is one write of one line ending in a newline.
    if (reportFd < 0) return;
    const std::string line = text + "\n";
    ssize_t ignored = ::write(reportFd, line.data(), line.size());
    (void)ignored;
}

bool RemountReadOnly(const std::filesystem::path& dir) {
    return ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void FillUp(const std::filesystem::path& dir) {
    const std::string file = (dir / "filler").string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::vector<char> block(4096, 'x');
    // Writes 4096-byte blocks until a write fails, then halves: 4096, 2048, …, 1, then 0 ends the
    // loop. This fills the last partial page byte by byte.
    for (size_t size = block.size(); size > 0;) {
        if (::write(fd, block.data(), size) < 0) {
            if (errno == EINTR) continue;
            size /= 2;  // the last pages, down to one byte
        }
    }
    ::close(fd);
}

}  // namespace qavtest
