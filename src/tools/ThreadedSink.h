// A sink that stores rows on a thread of its own, so that the generator makes the next rows meanwhile.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/DemoRows.h"

namespace demodata {

// Hands each batch to the inner sink on one writer thread, in order; at most `depth` batches wait, so a slow
// database holds the generator back instead of filling memory. The inner sink's first error comes back from
// the next Write or from Finish; Finish runs the inner Finish on the calling thread once every batch is
// stored.
class ThreadedSink final : public RowSink {
public:
    explicit ThreadedSink(RowSink& inner, std::size_t depth = 4);
    ~ThreadedSink() override;  // after an error: drops what still waits
    ThreadedSink(const ThreadedSink&) = delete;
    ThreadedSink& operator=(const ThreadedSink&) = delete;

    void Write(RowBatch& rows) override;
    void Finish() override;

private:
    void Work();
    void Stop();
    void RethrowLocked();

    RowSink& inner_;
    const std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RowBatch> waiting_;
    std::vector<RowBatch> spare_;  // written batches, kept for their memory
    bool busy_ = false;            // the writer holds a batch
    bool stopping_ = false;
    std::exception_ptr error_;
    std::thread writer_;
};

}  // namespace demodata
