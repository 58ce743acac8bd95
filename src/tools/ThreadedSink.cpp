// The writer thread between the demo generator and its database.
#include "tools/ThreadedSink.h"

#include <utility>

namespace demodata {

ThreadedSink::ThreadedSink(RowSink& inner, std::size_t depth)
    : inner_(inner), depth_(depth == 0 ? 1 : depth), writer_([this] { Work(); }) {}

ThreadedSink::~ThreadedSink() {
    Stop();
}

void ThreadedSink::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Work returns on stopping_ without writing what still waits, so Finish drains the queue
    // before calling this.
    if (writer_.joinable()) writer_.join();
}

void ThreadedSink::RethrowLocked() {
    if (error_) std::rethrow_exception(error_);
}

void ThreadedSink::Write(RowBatch& rows) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_.size() < depth_ || error_ || stopping_; });
        RethrowLocked();
        waiting_.push_back(std::move(rows));
        // The caller gets back a batch the writer already stored, when there is one, reusing its
        // memory.
        if (spare_.empty()) {
            rows = RowBatch{};
        } else {
            rows = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    changed_.notify_all();
}

void ThreadedSink::Finish() {
    {
        std::unique_lock lock(mutex_);
        // busy_ covers the batch Work has taken off the queue but is still writing.
        changed_.wait(lock, [&] { return (waiting_.empty() && !busy_) || error_; });
    }
    Stop();
    // The writer is joined by now, so error_ no longer changes.
    RethrowLocked();
    inner_.Finish();
}

void ThreadedSink::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !waiting_.empty() || stopping_; });
        if (stopping_ || error_) return;
        RowBatch rows = std::move(waiting_.front());
        waiting_.pop_front();
        busy_ = true;
        // Unlocked during the inner write, so Write can queue the next batch.
        lock.unlock();
        changed_.notify_all();
        std::exception_ptr error;
        try {
            inner_.Write(rows);
            rows.Clear();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        busy_ = false;
        spare_.push_back(std::move(rows));
        if (error) {
            error_ = error;
            waiting_.clear();
        }
        changed_.notify_all();
    }
}

}  // namespace demodata
