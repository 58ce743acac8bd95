// File-backed registry store: key paths, the store's text format, atomic writes and the process store.
#include "win32/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "com/Dispatch.h"
#include "runtime/Error.h"
#include "win32/Paths.h"

namespace win32 {
namespace {

constexpr const char* kSource = "QAV.Registry";
// The runtime's number for a write that found the disk full.
constexpr int32_t kDiskFull = 61;

// A file descriptor closed with its owner.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const noexcept { return fd_; }
    // Closes now so that a failing close (a late write error) can be reported.
    int close() noexcept {
        int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

[[noreturn]] void FailIo(int err, const std::filesystem::path& where) {
    const int number = (err == EACCES || err == EPERM || err == EROFS) ? vb::ErrNum::PermissionDenied
                       : (err == ENOSPC || err == EDQUOT)               ? kDiskFull
                                                                        : vb::ErrNum::PathFileAccess;
    const std::string text = number == kDiskFull ? "Disk full" : vb::StandardDescription(number);
    throw vb::Error(number, kSource, text + " (" + where.string() + ": " + std::strerror(err) + ")");
}

std::chrono::milliseconds& LockTimeout() {
    static std::chrono::milliseconds timeout = kDefaultLockTimeout;
    return timeout;
}

[[noreturn]] void BadKey(std::string_view keyPath) {
    throw vb::Error(vb::ErrNum::InvalidProcedureCall, kSource,
                    "Invalid registry key \"" + std::string(keyPath) + "\"");
}

// The root's canonical name for any of its spellings, or nothing.
std::optional<std::string> CanonicalRoot(std::string_view name) {
    static constexpr std::array<std::array<const char*, 3>, 3> kRoots{{
        {"HKEY_CURRENT_USER", "hkey_current_user", "hkcu"},
        {"HKEY_LOCAL_MACHINE", "hkey_local_machine", "hklm"},
        {"HKEY_CLASSES_ROOT", "hkey_classes_root", "hkcr"},
    }};
    std::string folded = com::FoldName(name);
    for (const auto& r : kRoots)
        if (folded == r[1] || folded == r[2]) return std::string(r[0]);
    return std::nullopt;
}

// The key names of a path, the first being the canonical root; nothing when the root is unknown.
std::optional<std::vector<std::string>> SplitPath(std::string_view keyPath) {
    std::vector<std::string> segments;
    size_t pos = 0;
    while (pos <= keyPath.size()) {
        size_t end = keyPath.find('\\', pos);
        if (end == std::string_view::npos) end = keyPath.size();
        if (end > pos) segments.emplace_back(keyPath.substr(pos, end - pos));
        pos = end + 1;
    }
    if (segments.empty()) return std::nullopt;
    auto root = CanonicalRoot(segments.front());
    if (!root) return std::nullopt;
    segments.front() = *root;
    return segments;
}

std::vector<std::string> Segments(std::string_view keyPath) {
    auto segments = SplitPath(keyPath);
    if (!segments) BadKey(keyPath);
    return *segments;
}

std::string Join(const std::vector<std::string>& segments, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i) {
        if (i) path += '\\';
        path += segments[i];
    }
    return path;
}

std::string FoldedPath(const std::vector<std::string>& segments) {
    return com::FoldName(Join(segments, segments.size()));
}

// --- Text format -----------------------------------------------------------------------------------------
// Keys are "[path]" lines; in a path "%" and control characters are written "%HH" ("\" separates key names
// and so cannot be an escape there). Values are "name"="text" lines, "@" naming the default value; inside
// quotes
// "\\", "\"", "\n", "\r", "\t" and "\xHH" escape. Everything else, Chinese included, is written as it is.

constexpr const char* kHex = "0123456789ABCDEF";

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<char> HexByte(std::string_view s, size_t at) {
    if (at + 1 >= s.size()) return std::nullopt;
    int hi = HexDigit(s[at]), lo = HexDigit(s[at + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<char>(hi * 16 + lo);
}

std::string EscapePath(std::string_view path) {
    std::string out;
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '%' || IsControl(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

std::optional<std::string> UnescapePath(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        auto b = HexByte(s, i + 1);
        if (!b) return std::nullopt;
        out += *b;
        i += 2;
    }
    return out;
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (IsControl(c)) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    return out + '"';
}

// Reads a quoted text starting at s[pos] (the opening quote); pos ends after the closing quote.
std::optional<std::string> Unquote(std::string_view s, size_t& pos) {
    if (pos >= s.size() || s[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= s.size()) return std::nullopt;
        switch (s[pos]) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                auto b = HexByte(s, pos + 1);
                if (!b) return std::nullopt;
                out += *b;
                pos += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

void SkipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

// A value line: its name ("" for the default value) and text.
std::optional<std::pair<std::string, std::string>> ParseValueLine(std::string_view line) {
    size_t pos = 0;
    std::string name;
    if (line.starts_with('@')) {
        pos = 1;
    } else {
        auto quoted = Unquote(line, pos);
        if (!quoted) return std::nullopt;
        name = std::move(*quoted);
    }
    SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=') return std::nullopt;
    ++pos;
    SkipBlanks(line, pos);
    auto text = Unquote(line, pos);
    if (!text) return std::nullopt;
    SkipBlanks(line, pos);
    if (pos != line.size()) return std::nullopt;
    return std::pair{std::move(name), std::move(*text)};
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// --- File access -----------------------------------------------------------------------------------------

std::string ReadAll(const std::filesystem::path& file) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        FailIo(errno, file);
    }
    std::string text;
    std::array<char, 65536> buf{};
    for (;;) {
        ssize_t n = ::read(fd.get(), buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailIo(errno, file);
        if (n == 0) break;
        text.append(buf.data(), static_cast<size_t>(n));
    }
    return text;
}

void WriteAll(int fd, std::string_view text, const std::filesystem::path& file) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailIo(errno, file);
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// An exclusive lock on the store, held while one write merges with the file and replaces it.
class StoreLock {
public:
    StoreLock(const std::filesystem::path& store, const std::filesystem::path& lockFile)
        : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_.get() < 0) FailIo(errno, lockFile);
        // Another writer holds it for the moment of one write; a holder that never lets go (a stopped or
        // hanging program) must not hang this one without a word.
        const auto deadline = std::chrono::steady_clock::now() + LockTimeout();
        while (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) FailIo(errno, lockFile);
            if (std::chrono::steady_clock::now() >= deadline)
                throw vb::Error(vb::ErrNum::PathFileAccess, kSource,
                                vb::StandardDescription(vb::ErrNum::PathFileAccess) + " (" + store.string() +
                                    ": the registry store is locked by another program, " + lockFile.string() +
                                    ")");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    UniqueFd fd_;  // closing it releases the lock
};

// A temporary file removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(const std::filesystem::path& target) : path_(target.string() + ".XXXXXX") {
        fd_ = std::make_unique<UniqueFd>(::mkstemp(path_.data()));
        if (fd_->get() < 0) FailIo(errno, target);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        fd_.reset();
        if (!kept_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_->get(); }
    const std::string& path() const { return path_; }
    void Close(const std::filesystem::path& target) {
        if (fd_->close() != 0) FailIo(errno, target);
    }
    void Kept() { kept_ = true; }

private:
    std::string path_;
    std::unique_ptr<UniqueFd> fd_;
    bool kept_ = false;
};

void SyncDirectory(const std::filesystem::path& dir) {
    UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename is already visible; a folder that cannot be synced only weakens durability after a crash.
    if (fd.get() >= 0) ::fsync(fd.get());
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    return std::filesystem::path(file.string() + suffix);
}

}  // namespace

void SetRegistryLockTimeout(std::chrono::milliseconds timeout) {
    LockTimeout() = timeout;
}

// --- Store -----------------------------------------------------------------------------------------------

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

RegistryStore::Stamp RegistryStore::StampOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // No file (or a folder where the store's folder should be): an empty store.
        if (errno == ENOENT || errno == ENOTDIR) return {};
        FailIo(errno, file);
    }
    return {true,
            static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino),
            static_cast<unsigned long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec),
            static_cast<long long>(st.st_mtim.tv_nsec),
            static_cast<long long>(st.st_ctim.tv_sec),
            static_cast<long long>(st.st_ctim.tv_nsec)};
}

RegistryStore::Key& RegistryStore::Ensure(Tree& tree, const std::vector<std::string>& segments) {
    // Keys between the root and the key are created with it; a root is stored only when it holds values.
    Key* key = nullptr;
    for (size_t n = segments.size() == 1 ? 1 : 2; n <= segments.size(); ++n) {
        std::string path = Join(segments, n);
        key = &tree[com::FoldName(path)];
        if (key->path.empty()) key->path = std::move(path);
    }
    return *key;
}

RegistryStore::Tree RegistryStore::Parse(std::string_view text, bool& unreadableLines) {
    Tree tree;
    Key* current = nullptr;
    unreadableLines = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = TrimBlanks(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            current = nullptr;
            std::optional<std::vector<std::string>> segments;
            if (line.back() == ']') {
                if (auto path = UnescapePath(line.substr(1, line.size() - 2))) segments = SplitPath(*path);
            }
            if (segments) {
                current = &Ensure(tree, *segments);
            } else {
                unreadableLines = true;
            }
            continue;
        }
        auto value = current ? ParseValueLine(line) : std::nullopt;
        if (!value) {
            unreadableLines = true;
            continue;
        }
        current->values.insert_or_assign(com::FoldName(value->first), std::move(*value));
    }
    return tree;
}

std::string RegistryStore::Serialize(const Tree& tree) {
    std::string out =
        "; Registry of the console, written by the program: keys in [brackets], values as \"name\"=\"text\", "
        "@ the key's default value.\n";
    for (const auto& [folded, key] : tree) {
        out += '\n';
        out += '[' + EscapePath(key.path) + "]\n";
        for (const auto& [foldedName, value] : key.values) {
            out += value.first.empty() ? std::string("@") : Quote(value.first);
            out += '=' + Quote(value.second) + '\n';
        }
    }
    return out;
}

void RegistryStore::Refresh() const {
    Stamp now = StampOf(file_);
    if (loaded_ && now == stamp_) return;
    tree_ = now.exists ? Parse(ReadAll(file_), unreadableLines_) : Tree{};
    if (!now.exists) unreadableLines_ = false;
    stamp_ = now;
    loaded_ = true;
    // The writes of an open group stand on top of whatever the file holds now.
    for (const Change& change : pending_) change(tree_);
}

void RegistryStore::Write(const Tree& tree) {
    // A hand-edited store may hold lines this program cannot read; keep them for the user before replacing.
    if (unreadableLines_) {
        std::error_code ec;
        std::filesystem::copy_file(file_, WithSuffix(file_, ".bak"),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) FailIo(ec.value(), WithSuffix(file_, ".bak"));
    }
    TempFile temp(file_);
    WriteAll(temp.fd(), Serialize(tree), file_);
    if (::fsync(temp.fd()) != 0) FailIo(errno, file_);
    temp.Close(file_);
    if (::rename(temp.path().c_str(), file_.c_str()) != 0) FailIo(errno, file_);
    temp.Kept();
    SyncDirectory(file_.parent_path());
}

bool RegistryStore::Modify(Change change) {
    if (readOnly_)
        throw vb::Error(vb::ErrNum::PermissionDenied, kSource,
                        vb::StandardDescription(vb::ErrNum::PermissionDenied) + " (" + file_.string() +
                            ": the registry is read-only)");
    if (groupDepth_ > 0) {
        Refresh();
        if (!change(tree_)) return false;
        pending_.push_back(std::move(change));
        return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) FailIo(ec.value(), file_.parent_path());
    StoreLock lock(file_, WithSuffix(file_, ".lock"));
    Refresh();  // merge with what others wrote since this store last looked
    Tree next = tree_;
    if (!change(next)) return false;
    Write(next);
    tree_ = std::move(next);
    unreadableLines_ = false;
    stamp_ = StampOf(file_);
    return true;
}

void RegistryStore::EndGroup() {
    if (groupDepth_ > 0 && --groupDepth_ > 0) return;
    std::vector<Change> changes = std::move(pending_);
    pending_.clear();
    if (changes.empty()) return;
    try {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
        if (ec) FailIo(ec.value(), file_.parent_path());
        StoreLock lock(file_, WithSuffix(file_, ".lock"));
        loaded_ = false;
        Refresh();  // the file as others left it, without the group's writes
        Tree next = tree_;
        for (const Change& change : changes) change(next);
        Write(next);
        tree_ = std::move(next);
        unreadableLines_ = false;
        stamp_ = StampOf(file_);
    } catch (...) {
        loaded_ = false;  // the group's writes are not kept: the next read sees the file as it is
        throw;
    }
}

RegistryWriteGroup::~RegistryWriteGroup() {
    if (!store_) return;
    try {
        store_->EndGroup();
    } catch (...) {  // Commit reports; a scope left by an error keeps the error it has
    }
}

void RegistryWriteGroup::Commit() {
    RegistryStore* store = store_;
    store_ = nullptr;
    if (store) store->EndGroup();
}

std::optional<std::string> RegistryStore::GetValue(std::string_view keyPath,
                                                   std::string_view valueName) const {
    std::string folded = FoldedPath(Segments(keyPath));
    Refresh();
    auto key = tree_.find(folded);
    if (key == tree_.end()) return std::nullopt;
    auto value = key->second.values.find(com::FoldName(valueName));
    if (value == key->second.values.end()) return std::nullopt;
    return value->second.second;
}

bool RegistryStore::KeyExists(std::string_view keyPath) const {
    auto segments = Segments(keyPath);
    if (segments.size() == 1) return true;
    Refresh();
    return tree_.contains(FoldedPath(segments));
}

void RegistryStore::CreateKey(std::string_view keyPath) {
    Modify([segments = Segments(keyPath)](Tree& tree) {
        Ensure(tree, segments);
        return true;
    });
}

void RegistryStore::SetValue(std::string_view keyPath, std::string_view valueName, std::string_view value) {
    Modify([segments = Segments(keyPath), valueName = std::string(valueName),
            value = std::string(value)](Tree& tree) {
        auto& values = Ensure(tree, segments).values;
        auto [it, added] =
            values.try_emplace(com::FoldName(valueName), std::string(valueName), std::string());
        it->second.second = value;  // an existing value keeps the name it was written with
        return true;                // written even when unchanged: a store that cannot be written must say so
    });
}

bool RegistryStore::DeleteValue(std::string_view keyPath, std::string_view valueName) {
    return Modify([folded = FoldedPath(Segments(keyPath)), name = com::FoldName(valueName)](Tree& tree) {
        auto key = tree.find(folded);
        return key != tree.end() && key->second.values.erase(name) > 0;
    });
}

bool RegistryStore::DeleteKey(std::string_view keyPath) {
    auto segments = Segments(keyPath);
    if (segments.size() == 1) BadKey(keyPath);
    return Modify([folded = FoldedPath(segments)](Tree& tree) {
        // Siblings such as "key name" sort among the subkeys ("\" comes after " "), so test each one.
        bool any = false;
        for (auto it = tree.lower_bound(folded); it != tree.end() && it->first.starts_with(folded);) {
            if (it->first.size() == folded.size() || it->first[folded.size()] == '\\') {
                it = tree.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        return any;
    });
}

// --- Process store ---------------------------------------------------------------------------------------

namespace {
std::unique_ptr<RegistryStore>& ProcessStore() {
    static std::unique_ptr<RegistryStore> store;
    return store;
}
}  // namespace

std::filesystem::path RegistryFile() {
    return paths::ConfigDir() / "registry.txt";
}

RegistryStore& ProcessRegistry() {
    auto& store = ProcessStore();
    std::filesystem::path file = RegistryFile();
    if (!store || store->File() != file) store = std::make_unique<RegistryStore>(std::move(file));
    return *store;
}

void ResetProcessRegistry() {
    ProcessStore().reset();
}

}  // namespace win32
