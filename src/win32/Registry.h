// The registry: a file-backed tree of keys holding text values, under the roots the console and the suite
// use.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win32 {

// A registry kept in one text file. Key paths begin with a root name -- HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT or their short forms HKCU, HKLM, HKCR -- followed by "\"-separated
// key names; empty names (a trailing or doubled "\") are skipped. Keys and value names compare without regard
// to case and keep the case they were first written with. An empty value name is the key's default value. An
// unknown root is error 5.
//
// Every write is merged with what is on disk under a lock and replaces the file atomically, so other store
// objects and other processes on the same file never lose each other's writes and a crash never leaves a
// half-written file. A write that cannot be made raises error 70 (permission denied), 61 (disk full) or 75
// (path/file access; also when another program holds the store's lock past the lock time-out) and changes
// neither the file nor what this object reads. Reads pick up changes made by others to the file.
class RegistryStore {
public:
    explicit RegistryStore(std::filesystem::path file);
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::filesystem::path& File() const noexcept { return file_; }

    // The value's text, or nothing when the key or the value does not exist.
    std::optional<std::string> GetValue(std::string_view keyPath, std::string_view valueName) const;
    bool KeyExists(std::string_view keyPath) const;

    // Creates the key and every missing key above it.
    void CreateKey(std::string_view keyPath);
    void SetValue(std::string_view keyPath, std::string_view valueName, std::string_view value);
    // False when there was nothing to delete. A key goes with everything below it; a root cannot be deleted.
    bool DeleteValue(std::string_view keyPath, std::string_view valueName);
    bool DeleteKey(std::string_view keyPath);

    // Writes made between BeginGroup and EndGroup (which nest) are seen at once by this object's reads and reach
    // the file together when the outermost group ends: one merge under the lock and one atomic, synced
    // replacement for a burst of sets instead of one each. The read-only refusal still comes with each write;
    // a failure to write the file comes from EndGroup, and then nothing of the group is kept.
    void BeginGroup() noexcept { ++groupDepth_; }
    void EndGroup();

    // A read-only store refuses every write with error 70, as a profile the user may not write does.
    void SetReadOnly(bool readOnly) noexcept { readOnly_ = readOnly; }
    bool ReadOnly() const noexcept { return readOnly_; }

private:
    // One key: its path as first written and its values (folded name -> name as written, text).
    struct Key {
        std::string path;
        std::map<std::string, std::pair<std::string, std::string>> values;
    };
    // Folded full path -> key; a key's parents sort before it.
    using Tree = std::map<std::string, Key>;

    // Identity of the file as last read or written; a different one means someone else wrote it.
    struct Stamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Tree Parse(std::string_view text, bool& unreadableLines);
    static std::string Serialize(const Tree& tree);
    static Key& Ensure(Tree& tree, const std::vector<std::string>& segments);
    static Stamp StampOf(const std::filesystem::path& file);

    using Change = std::function<bool(Tree&)>;

    void Refresh() const;
    bool Modify(Change change);
    void Write(const Tree& tree);

    std::filesystem::path file_;
    bool readOnly_ = false;
    mutable bool loaded_ = false;
    mutable Stamp stamp_;
    mutable Tree tree_;
    // The file held lines this store could not read; the first write keeps a copy of it beside the store.
    mutable bool unreadableLines_ = false;
    // The open group's writes, in order, made again on what others wrote to the file meanwhile.
    int groupDepth_ = 0;
    std::vector<Change> pending_;
};

// A group of writes on a store for the length of a scope (see RegistryStore::BeginGroup). Commit writes them
// and raises as a write would; a group left without Commit (an error on the way) still writes what was set,
// quietly, as separate writes would have.
class RegistryWriteGroup {
public:
    explicit RegistryWriteGroup(RegistryStore& store) : store_(&store) { store.BeginGroup(); }
    RegistryWriteGroup(const RegistryWriteGroup&) = delete;
    RegistryWriteGroup& operator=(const RegistryWriteGroup&) = delete;
    ~RegistryWriteGroup();
    void Commit();

private:
    RegistryStore* store_;
};

// How long a write waits for the store's lock that another writer holds (default 5 seconds; tests shorten
// it).
inline constexpr std::chrono::milliseconds kDefaultLockTimeout{5000};
void SetRegistryLockTimeout(std::chrono::milliseconds timeout);

// Where the process's registry lives: "registry.txt" in the configuration folder.
std::filesystem::path RegistryFile();

// The process's registry store, opened on first use on RegistryFile(); a change of home (tests) opens the
// store of the new home.
RegistryStore& ProcessRegistry();
// Forgets the process store (and its read-only switch); the next use reads the file afresh.
void ResetProcessRegistry();

}  // namespace win32
