// Runs a piece of a test in a child process with mounts of its own, where it may mount a small or read-only
// file system (a full disk, a read-only volume) without touching the machine's.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace qavtest {

struct ChildResult {
    bool ran = false;    // false: this machine gives no private mounts (the caller skips)
    int status = -1;     // the child's exit code, or 128 + the signal that ended it
    std::string output;  // what the child wrote through Report()
};

// Forks; the child unshares its mount namespace (in a user namespace of its own when it is not root),
// mounts a tmpfs of `bytes` at `dir` (made beforehand), read-only when asked, and returns body()'s result as
// its exit code.
ChildResult InPrivateMount(const std::filesystem::path& dir, size_t bytes, bool readOnly,
                           const std::function<int()>& body);

// Inside body: text handed back to the parent in ChildResult::output.
void Report(const std::string& text);

// Inside body (or anywhere): remounts `dir` read-only; false when that failed.
bool RemountReadOnly(const std::filesystem::path& dir);

// Fills the file system holding `dir` to its last byte with a file there (the disk is then full).
void FillUp(const std::filesystem::path& dir);

}  // namespace qavtest
