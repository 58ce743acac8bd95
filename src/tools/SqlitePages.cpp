// Whole b-trees moved from one SQLite file into another. The page layout followed here is SQLite's file
// format: a 100-byte file header on page 1, then b-tree pages (a header, the cell pointers, the cells) and
// overflow pages (the next page's number, then payload).
#include "tools/SqlitePages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "suite/catalog/Sqlite.h"

namespace demodata {

namespace {

using catalog::db::Error;

std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
std::uint32_t Get16(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 8) | p[1];
}

// A file opened for the move; closed when it goes.
class File {
public:
    File(const std::filesystem::path& path, int flags) : path_(path), fd_(::open(path.c_str(), flags)) {
        if (fd_ < 0) Fail("cannot open");
    }
    ~File() { ::close(fd_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void Read(void* to, std::size_t size, std::uint64_t at) const {
        auto* bytes = static_cast<char*>(to);
        while (size > 0) {
            const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) Fail("cannot read");
            bytes += got, size -= static_cast<std::size_t>(got), at += static_cast<std::uint64_t>(got);
        }
    }
    void Write(const void* from, std::size_t size, std::uint64_t at) const {
        const auto* bytes = static_cast<const char*>(from);
        while (size > 0) {
            const ssize_t put = ::pwrite(fd_, bytes, size, static_cast<off_t>(at));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) Fail("cannot write");
            bytes += put, size -= static_cast<std::size_t>(put), at += static_cast<std::uint64_t>(put);
        }
    }
    std::uint64_t Size() const {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) Fail("cannot read the size of");
        return static_cast<std::uint64_t>(st.st_size);
    }
    int fd() const { return fd_; }
    [[noreturn]] void Fail(const std::string& what) const {
        throw Error(what + " " + path_.string() + ": " + std::strerror(errno));
    }

private:
    std::filesystem::path path_;
    int fd_;
};

// What the file header says of the pages.
struct Geometry {
    std::uint32_t pageSize = 0, usable = 0, pages = 0, encoding = 0;
};

Geometry ReadGeometry(const File& file, const std::filesystem::path& path) {
    std::uint8_t header[100];
    file.Read(header, sizeof header, 0);
    if (std::memcmp(header, "SQLite format 3", 16) != 0) throw Error(path.string() + " is no database file");
    Geometry g;
    g.pageSize = Get16(header + 16) == 1 ? 65536 : Get16(header + 16);
    g.usable = g.pageSize - header[20];
    g.encoding = Get32(header + 56);
    // The size in the header holds while the change counter and the version it is valid for agree.
    const std::uint32_t counted = Get32(header + 28);
    g.pages = counted != 0 && Get32(header + 24) == Get32(header + 92)
                  ? counted
                  : static_cast<std::uint32_t>(file.Size() / g.pageSize);
    if (g.pageSize < 512 || (g.pageSize & (g.pageSize - 1)) != 0 || Get32(header + 52) != 0)
        throw Error(path.string() + ": a database of this kind cannot take moved pages");
    return g;
}

// The page that holds the byte range the engine locks on: never part of a tree.
std::uint32_t LockPage(std::uint32_t pageSize) {
    return 0x40000000u / pageSize + 1;
}

std::uint64_t Varint(const std::uint8_t*& p, const std::uint8_t* end) {
    std::uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end) throw Error("a database page ends inside a number");
        const std::uint8_t byte = *p++;
        if (i == 8) return (v << 8) | byte;
        v = (v << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return v;
    }
    return v;
}

enum class Kind : std::uint8_t { None, Tree, Overflow };

// Calls `pointer(field, kind)` for each page number a page holds: the children of an interior b-tree page,
// the first overflow page of each of its cells, the next page of an overflow page.
template <class Visit>
void ForEachPointer(std::uint8_t* page, Kind kind, std::uint32_t usable, Visit&& pointer) {
    if (kind == Kind::Overflow) {
        if (Get32(page) != 0) pointer(page, Kind::Overflow);
        return;
    }
    const std::uint8_t type = page[0];
    const bool interior = type == 0x02 || type == 0x05;
    const bool table = type == 0x05 || type == 0x0d;
    if (!interior && type != 0x0a && type != 0x0d) throw Error("a b-tree page of an unknown kind");
    if (interior) pointer(page + 8, Kind::Tree);
    const std::uint32_t cells = Get16(page + 3);
    const std::uint8_t* pointers = page + (interior ? 12 : 8);
    const std::uint8_t* end = page + usable;
    if (pointers + 2 * cells > end) throw Error("a b-tree page with too many cells");
    // The most a cell keeps on its page, and the least it keeps once it spills.
    const std::uint32_t most = table ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    const std::uint32_t least = (usable - 12) * 32 / 255 - 23;
    for (std::uint32_t c = 0; c < cells; ++c) {
        const std::uint32_t offset = Get16(pointers + 2 * c);
        if (offset < 8 || offset + 4 > usable) throw Error("a b-tree cell outside its page");
        std::uint8_t* cell = page + offset;
        if (interior) {
            pointer(cell, Kind::Tree);
            if (table) continue;  // an interior page of a table holds keys alone
            cell += 4;
        }
        const std::uint8_t* at = cell;
        const std::uint64_t payload = Varint(at, end);
        if (type == 0x0d) Varint(at, end);  // the rowid
        if (payload <= most) continue;
        const std::uint64_t kept = least + (payload - least) % (usable - 4);
        const std::uint64_t local = kept <= most ? kept : least;
        if (at + local + 4 > end) throw Error("a b-tree cell runs past its page");
        pointer(page + (at - page) + local, Kind::Overflow);
    }
}

}  // namespace

void MoveTrees(const std::filesystem::path& from, const std::filesystem::path& into,
               std::span<const TreeMove> trees) {
    const File source(from, O_RDONLY | O_CLOEXEC);
    const File target(into, O_RDWR | O_CLOEXEC);
    const Geometry in = ReadGeometry(source, from), out = ReadGeometry(target, into);
    if (in.pageSize != out.pageSize || in.usable != out.usable || in.encoding != out.encoding)
        throw Error(from.string() + " and " + into.string() + " differ in their page format");
    const std::size_t pageSize = in.pageSize;
    if (source.Size() < std::uint64_t{in.pages} * pageSize) throw Error(from.string() + " is cut short");

    void* mapped = nullptr;
    if (in.pages > 0) {
        mapped = ::mmap(nullptr, std::size_t{in.pages} * pageSize, PROT_READ, MAP_PRIVATE, source.fd(), 0);
        if (mapped == MAP_FAILED) source.Fail("cannot map");
    }
    struct Unmap {
        void* at;
        std::size_t size;
        ~Unmap() {
            if (at) ::munmap(at, size);
        }
    } unmap{mapped, std::size_t{in.pages} * pageSize};
    const auto* base = static_cast<const std::uint8_t*>(mapped);
    auto pageOf = [&](std::uint32_t number) { return base + std::size_t{number - 1} * pageSize; };

    // Every page of the trees, with its kind.
    std::vector<Kind> kinds(std::size_t{in.pages} + 1, Kind::None);
    std::vector<std::uint32_t> pending;
    std::vector<std::uint8_t> scratch(pageSize);
    auto reach = [&](std::uint32_t number, Kind kind) {
        if (number < 2 || number > in.pages || number == LockPage(in.pageSize) || kinds[number] != Kind::None)
            throw Error(from.string() + ": a tree points to page " + std::to_string(number));
        kinds[number] = kind;
        pending.push_back(number);
    };
    for (const TreeMove& tree : trees) {
        if (tree.into < 2 || tree.into > out.pages) throw Error(into.string() + " has no tree to replace");
        reach(tree.from, Kind::Tree);
    }
    while (!pending.empty()) {
        const std::uint32_t number = pending.back();
        pending.pop_back();
        std::memcpy(scratch.data(), pageOf(number), pageSize);
        ForEachPointer(scratch.data(), kinds[number], in.usable,
                       [&](std::uint8_t* field, Kind kind) { reach(Get32(field), kind); });
    }

    // Their numbers in `into`: the roots replace the empty trees, the rest follow its last page in order.
    std::vector<std::uint32_t> moved(kinds.size(), 0);
    for (const TreeMove& tree : trees) moved[tree.from] = tree.into;
    std::uint32_t next = out.pages;
    for (std::uint32_t number = 2; number <= in.pages; ++number) {
        if (kinds[number] == Kind::None || moved[number] != 0) continue;
        if (++next == LockPage(out.pageSize)) ++next;
        moved[number] = next;
    }

    // Written in runs of consecutive pages.
    constexpr std::size_t kRunPages = 256;
    std::vector<std::uint8_t> run;
    run.reserve(kRunPages * pageSize);
    std::uint32_t runStart = 0;
    auto flush = [&] {
        if (!run.empty()) target.Write(run.data(), run.size(), std::uint64_t{runStart - 1} * pageSize);
        run.clear();
    };
    for (std::uint32_t number = 2; number <= in.pages; ++number) {
        if (kinds[number] == Kind::None) continue;
        const std::uint32_t to = moved[number];
        if (run.empty() || to != runStart + run.size() / pageSize || run.size() == run.capacity()) {
            flush();
            runStart = to;
        }
        const std::size_t at = run.size();
        run.insert(run.end(), pageOf(number), pageOf(number) + pageSize);
        ForEachPointer(run.data() + at, kinds[number], in.usable,
                       [&](std::uint8_t* field, Kind) { Put32(field, moved[Get32(field)]); });
    }
    flush();

    if (next > out.pages) {
        std::uint8_t size[4];
        Put32(size, next);
        target.Write(size, sizeof size, 28);
    }
}

}  // namespace demodata
