// Shell open of addresses through xdg-open, started without a shell and without waiting.
#include "win32/Shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "win32/System.h"

namespace win32 {
namespace {

// A file descriptor closed with its owner.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

int32_t ShellExecute(HWND /*owner*/, std::string_view verb, std::string_view file,
                     std::string_view /*parameters*/, std::string_view /*directory*/, int32_t /*showCmd*/) {
    if (!verb.empty() && !SameIgnoringCase(verb, "open")) return SE_ERR_NOASSOC;
    // A leading "-" would be taken for an option of the opener; control characters belong to no address.
    if (file.empty() || file.front() == '-' ||
        std::any_of(file.begin(), file.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return SE_ERR_FNF;
    const auto& launch = System().launcher;
    if (!launch || !launch({"xdg-open", std::string(file)})) return SE_ERR_NOASSOC;
    return kShellExecuteOk;
}

bool LaunchDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return false;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The grandchild reports a failed exec through the pipe; a successful exec closes it empty.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    Fd readEnd(fds[0]), writeEnd(fds[1]);

    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The middle process ends at once, so the opener is adopted by init and never becomes our zombie.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            ::execvp(args[0], args.data());
            const int err = errno;
            [[maybe_unused]] const ssize_t n = ::write(writeEnd.get(), &err, sizeof err);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    writeEnd.Close();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    do {
        n = ::read(readEnd.get(), &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

}  // namespace win32
