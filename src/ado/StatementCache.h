// Prepared statements of one database handle, kept for the next run of the same text.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ado/TextHash.h"

namespace ado::detail {

// The console and the report components send the same texts again and again; preparing one costs more than
// running it on a small set. The cache keeps the most recently used statements of a handle by the text they
// were prepared from. A statement is lent out while it runs and comes back reset with its bindings cleared;
// a text lent out already (a statement run again from inside its own run) is prepared afresh and finalized
// after. Statements follow changes of the schema by themselves (the engine prepares them again when a table
// they read was made again). Leases go back before their cache goes, and the cache is cleared before its
// handle closes.
//
// A text of a report runs to kilobytes and comes on every statement: it is looked up once, in place, and
// copied only when it is prepared.
class StatementCache {
    struct Entry;

public:
    explicit StatementCache(size_t capacity = 64) : capacity_(capacity) {}
    ~StatementCache() { Clear(); }
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // A statement lent out: the first statement of a text and where the text goes on after it.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept { *this = std::move(other); }
        Lease& operator=(Lease&& other) noexcept;
        ~Lease() { Return(); }

        sqlite3_stmt* get() const noexcept { return stmt_; }
        explicit operator bool() const noexcept { return stmt_ != nullptr; }
        // Characters of the text that the statement took (the rest starts there).
        size_t used() const noexcept { return used_; }
        // Prepared for this lease: the engine has just read the text.
        bool fresh() const noexcept { return fresh_; }
        // A fact its user found out about the statement when it was prepared, kept with it.
        bool marked() const noexcept { return marked_; }
        void Mark(bool marked) noexcept;

    private:
        friend class StatementCache;
        void Return() noexcept;

        StatementCache* cache_ = nullptr;
        Entry* entry_ = nullptr;  // the cache's own statement; none for one prepared for this lease alone
        sqlite3_stmt* stmt_ = nullptr;
        size_t used_ = 0;
        bool fresh_ = false;
        bool marked_ = false;
        unsigned generation_ = 0;
    };

    // The first statement of `sql` on `db`: from the cache, or prepared now (raising nothing: on a failure
    // the lease is empty and `rc` holds the engine's code). An empty lease with SQLITE_OK is a text without a
    // statement (blanks, comments); `used()` still says how far it went.
    Lease Acquire(sqlite3* db, std::string_view sql, int& rc);
    // Finalizes every statement that is not lent out; a statement lent out now is finalized on its return.
    void Clear() noexcept;
    // The statements kept, lent out or not.
    size_t size() const noexcept { return entries_.size(); }

private:
    struct Entry {
        sqlite3_stmt* stmt;
        size_t used;
        bool lent;
        bool marked;
        uint64_t returned;  // when it last came back: the least recent goes first
    };
    // Room for one more: the statement back the longest goes, unless every one is lent out.
    void MakeRoom() noexcept;

    size_t capacity_;
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> entries_;
    uint64_t clock_ = 0;
    // Bumped by Clear: a lease from before it finalizes its statement instead of returning it.
    unsigned generation_ = 0;
};

}  // namespace ado::detail
