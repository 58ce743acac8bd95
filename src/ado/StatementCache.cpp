// Reuse of prepared statements by their text.
#include "ado/StatementCache.h"

#include <utility>

namespace ado::detail {

// Hands back this lease's own statement first, then takes the other's; the other is left empty, so
// its destructor returns nothing.
StatementCache::Lease& StatementCache::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        Return();
        cache_ = std::exchange(other.cache_, nullptr);
        entry_ = std::exchange(other.entry_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        used_ = other.used_;
        fresh_ = other.fresh_;
        marked_ = other.marked_;
        generation_ = other.generation_;
    }
    return *this;
}

void StatementCache::Lease::Mark(bool marked) noexcept {
    marked_ = marked;
    // The entry is touched only while the cache's generation still matches: after Clear, the entry
    // this lease points to has been erased.
    if (entry_ && cache_ && cache_->generation_ == generation_) entry_->marked = marked;
}

void StatementCache::Lease::Return() noexcept {
    // Taking the statement out first makes a second Return, from the destructor after a move or an
    // explicit call, do nothing.
    sqlite3_stmt* stmt = std::exchange(stmt_, nullptr);
    if (!stmt) return;
    StatementCache* cache = std::exchange(cache_, nullptr);
    Entry* entry = std::exchange(entry_, nullptr);
    // Cleared since (the entry is gone), or prepared for this lease alone.
    if (!cache || !entry || cache->generation_ != generation_) {
        sqlite3_finalize(stmt);
        return;
    }
    // Reset and cleared bindings let the next borrower step from the start with no old values. The
    // clock stamp orders eviction in MakeRoom.
    sqlite3_reset(stmt);
    if (sqlite3_bind_parameter_count(stmt) > 0) sqlite3_clear_bindings(stmt);
    entry->lent = false;
    entry->returned = ++cache->clock_;
}

StatementCache::Lease StatementCache::Acquire(sqlite3* db, std::string_view sql, int& rc) {
    rc = SQLITE_OK;
    Lease lease;
    lease.cache_ = this;
    lease.generation_ = generation_;
    const auto found = entries_.find(sql);
    // An entry that is lent out (the same text run again inside its own run) or that belongs to
    // another handle is not reused. That run prepares a fresh statement, which is not stored
    // because the text is found, so it is finalized on return.
    if (found != entries_.end() && !found->second.lent && sqlite3_db_handle(found->second.stmt) == db) {
        found->second.lent = true;
        lease.entry_ = &found->second;
        lease.stmt_ = found->second.stmt;
        lease.used_ = found->second.used;
        lease.marked_ = found->second.marked;
        return lease;
    }
    const char* tail = nullptr;
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        lease.cache_ = nullptr;
        return lease;
    }
    lease.stmt_ = stmt;
    // The tail marks where the next statement begins: for "SELECT 1; SELECT 2", used is 9.
    lease.used_ = tail ? static_cast<size_t>(tail - sql.data()) : sql.size();
    lease.fresh_ = true;
    // A text with no statement, or a cache with capacity 0, keeps nothing.
    if (!stmt || found != entries_.end() || capacity_ == 0) return lease;
    try {
        MakeRoom();
        lease.entry_ = &entries_.emplace(std::string(sql), Entry{stmt, lease.used_, true, false, 0}).first->second;
    } catch (...) {  // out of memory: the statement is simply not kept
    }
    return lease;
}

void StatementCache::MakeRoom() noexcept {
    // When every entry is lent out it stops at capacity, and the emplace after it still adds one,
    // so the cache can outgrow its capacity.
    while (entries_.size() >= capacity_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (!it->second.lent &&
                (oldest == entries_.end() || it->second.returned < oldest->second.returned))
                oldest = it;
        if (oldest == entries_.end()) return;
        sqlite3_finalize(oldest->second.stmt);
        entries_.erase(oldest);
    }
}

void StatementCache::Clear() noexcept {
    // Lent statements are skipped here; the generation bump makes their leases finalize them on
    // return.
    for (auto& [text, entry] : entries_)
        if (!entry.lent) sqlite3_finalize(entry.stmt);
    entries_.clear();
    ++generation_;
}

}  // namespace ado::detail
