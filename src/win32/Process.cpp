// Process list from /proc and termination by signal.
#include "win32/Process.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace win32 {
namespace {

std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

std::vector<ProcessInfo> ReadProcFs() {
    std::vector<ProcessInfo> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string dir = entry.path().filename().string();
        if (dir.empty() ||
            !std::all_of(dir.begin(), dir.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        ProcessInfo p;
        try {
            p.pid = static_cast<uint32_t>(std::stoul(dir));
        } catch (const std::exception&) {
            continue;
        }
        // The command line is the arguments separated by NULs; kernel threads have none.
        std::string args = ReadWhole(entry.path() / "cmdline");
        while (!args.empty() && args.back() == '\0') args.pop_back();
        const std::string argv0 = args.substr(0, args.find('\0'));
        std::replace(args.begin(), args.end(), '\0', ' ');
        p.commandLine = std::move(args);
        if (!argv0.empty()) {
            p.name = std::filesystem::path(argv0).filename().string();
        } else {
            p.name = ReadWhole(entry.path() / "comm");
            if (!p.name.empty() && p.name.back() == '\n') p.name.pop_back();
        }
        // A process that ended while we looked leaves nothing readable behind.
        if (p.name.empty()) continue;
        out.push_back(std::move(p));
    }
    std::sort(out.begin(), out.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return out;
}

bool SendTerminate(uint32_t pid) {
    // 0 and ids that turn negative as pid_t would signal a whole process group or every process we may reach.
    if (pid == 0 || pid > static_cast<uint32_t>(INT_MAX)) return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

std::vector<ProcessInfo> ListProcesses() {
    const auto& source = System().processSource;
    return source ? source() : std::vector<ProcessInfo>{};
}

std::vector<ProcessInfo> FindProcesses(std::string_view name) {
    std::vector<ProcessInfo> all = ListProcesses();
    std::erase_if(all, [&](const ProcessInfo& p) { return !SameNameIgnoringCase(p.name, name); });
    return all;
}

bool TerminateProcess(uint32_t pid) {
    const auto& terminator = System().terminator;
    return terminator && terminator(pid);
}

}  // namespace win32
