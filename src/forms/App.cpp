// The application object, the screen and the command line.
#include "forms/App.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

#include "forms/Form.h"
#include "forms/Runtime.h"
#include "win32/Paths.h"
#include "win32/System.h"

namespace forms {
namespace {

// When /proc/self/exe cannot be read, the path falls back to the current folder plus a fixed name,
// so EXEName then gives "qav-console".
std::filesystem::path ExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() / "qav-console" : p;
}

}  // namespace

Application::~Application() {
    // Closing the descriptor releases the flock held since PrevInstance.
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::filesystem::path Application::Path() const {
    return path_ ? *path_ : ExecutablePath().parent_path();
}

std::string Application::EXEName() const {
    return exeName_.empty() ? ExecutablePath().stem().string() : exeName_;
}

std::filesystem::path Application::InstanceLockFile() const {
    return win32::paths::StateDir() / (EXEName() + ".instance");
}

// The result is cached, so the lock is tried only once. The lock is exclusive and non-blocking. On
// success the descriptor stays open, so later instances find the lock taken. On failure another
// process holds it, and this descriptor is closed.
bool Application::PrevInstance() {
    if (prevInstance_) return *prevInstance_;
    auto file = InstanceLockFile();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    lockFd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A lock that cannot even be tried leaves this instance alone rather than refusing to start.
    if (lockFd_ < 0) return *(prevInstance_ = false);
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return *(prevInstance_ = false);
    ::close(lockFd_);
    lockFd_ = -1;
    return *(prevInstance_ = true);
}

void Application::End() {
    ended_ = true;
    // Windows go without their forms hearing of it.
    for (Form* f : std::vector<Form*>(TheRuntime().Forms())) {
        if (f->hWnd()) win32::DestroyWindow(f->hWnd());
    }
    // ended_ is set before the throw, so Ended() is already true for code that runs during
    // unwinding.
    throw EndProgram{};
}

double ScreenObject::TwipsPerPixelX() const {
    return win32::TwipsPerPixel();
}
double ScreenObject::TwipsPerPixelY() const {
    return win32::TwipsPerPixel();
}
double ScreenObject::Width() const {
    // The system metric is in pixels and is converted to twips.
    return ToTwips(win32::GetSystemMetrics(win32::SM_CXSCREEN));
}
double ScreenObject::Height() const {
    return ToTwips(win32::GetSystemMetrics(win32::SM_CYSCREEN));
}
Form* ScreenObject::ActiveForm() const {
    return TheRuntime().ActiveForm();
}
Control* ScreenObject::ActiveControl() const {
    return TheRuntime().Focus();
}

std::string Command() {
    return TheRuntime().commandLine;
}

// Arguments are joined with single spaces and no quoting. With argc of 1 or less the text is
// empty.
void SetCommandLine(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) text += ' ';
        text += argv[i];
    }
    SetCommandLine(std::move(text));
}

void SetCommandLine(std::string text) {
    TheRuntime().commandLine = std::move(text);
}

}  // namespace forms
