// Reuse of prepared statements by their text.
#include "ado/StatementCache.h"

#include <utility>

namespace ado::detail {

StatementCache::Lease& StatementCache::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        Return();
        cache_ = std::exchange(other.cache_, nullptr);
        text_ = std::move(other.text_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        used_ = other.used_;
        generation_ = other.generation_;
    }
    return *this;
}

void StatementCache::Lease::Return() noexcept {
    sqlite3_stmt* stmt = std::exchange(stmt_, nullptr);
    if (!stmt) return;
    StatementCache* cache = std::exchange(cache_, nullptr);
    if (!cache || cache->generation_ != generation_ || cache->capacity_ == 0) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    cache->Put(std::move(text_), stmt, used_);
}

StatementCache::Lease StatementCache::Acquire(sqlite3* db, std::string_view sql, int& rc) {
    rc = SQLITE_OK;
    Lease lease;
    lease.cache_ = this;
    lease.generation_ = generation_;
    lease.text_.assign(sql);
    if (auto it = entries_.find(lease.text_); it != entries_.end() && sqlite3_db_handle(it->second.stmt) == db) {
        lease.stmt_ = it->second.stmt;
        lease.used_ = it->second.used;
        ages_.erase(it->second.age);
        entries_.erase(it);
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
    lease.used_ = tail ? static_cast<size_t>(tail - sql.data()) : sql.size();
    return lease;
}

void StatementCache::Put(std::string text, sqlite3_stmt* stmt, size_t used) noexcept {
    try {
        if (auto it = entries_.find(text); it != entries_.end()) {
            // The same text came back twice (it was lent out twice at once): keep one.
            sqlite3_finalize(stmt);
            return;
        }
        while (entries_.size() >= capacity_ && !ages_.empty()) {
            auto oldest = entries_.find(ages_.back());
            sqlite3_finalize(oldest->second.stmt);
            entries_.erase(oldest);
            ages_.pop_back();
        }
        ages_.push_front(text);
        entries_.emplace(std::move(text), Entry{stmt, used, ages_.begin()});
    } catch (...) {  // out of memory: the statement is simply not kept
        sqlite3_finalize(stmt);
    }
}

void StatementCache::Clear() noexcept {
    for (auto& [text, entry] : entries_) sqlite3_finalize(entry.stmt);
    entries_.clear();
    ages_.clear();
    ++generation_;
}

}  // namespace ado::detail
