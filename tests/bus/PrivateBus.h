// A dbus-daemon of the test's own: its configuration, socket and service folder in a fresh folder. The
// process's session bus address points at it while it lives (children started meanwhile inherit it).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bustest {

class PrivateBus {
public:
    // serviceDir: where the daemon looks for activation files (default: a folder of its own).
    explicit PrivateBus(std::filesystem::path serviceDir = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    const std::filesystem::path& ServiceDir() const { return services_; }
    const std::string& Address() const { return address_; }
    // Writes an activation file: the bus starts `exec` when `name` is asked for.
    void AddService(const std::string& name, const std::string& exec) const;
    // The process that owns a bus name, as the daemon knows it (-1 when none does).
    pid_t OwnerPid(const std::string& name) const;

private:
    std::filesystem::path dir_, services_;
    std::string address_;
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit status (-1 when it could not run or was killed).
int Run(const std::vector<std::string>& argv, std::string* output = nullptr);
// Whether pid still runs (a zombie child counts as gone).
bool Alive(pid_t pid);
// Pumps the process's bus connection until pred holds or ms passed; whether it held.
template <class P>
bool PumpUntil(P pred, int ms = 5000);

}  // namespace bustest

#include <chrono>

#include "bus/Bus.h"

namespace bustest {
template <class P>
bool PumpUntil(P pred, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        bus::Connection::Process().Wait(20);
    }
    return true;
}
}  // namespace bustest
