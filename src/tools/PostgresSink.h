// The PostgreSQL writer of a demo account set: the account schema's tables made in an empty database on a
// server and loaded with COPY over several connections at once, then their keys, indexes, summaries and
// statistics built in parallel -- and, when anything fails, everything it made dropped again, so that the
// database holds either the whole set or nothing of it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ado/Postgres.h"
#include "suite/catalog/Catalogue.h"
#include "tools/DemoRows.h"

namespace demodata {

// Why several connections and not one transaction: a server runs each connection's COPY, key checks and
// index sorts on one core, and a single backend was the limit of the whole load. Each lane (a connection and
// a thread of ours) creates its share of the tables and copies their rows in a transaction of its own: with
// the server's minimal write-ahead log the rows of a table made in the same transaction are written once.
// After a lane commits, its connection and as many more as the machine has cores build the keys, statistics
// and indexes of its tables, and then the summary blocks (independent of each other) and their statistics,
// each job as soon as what it needs is there, the longest first.
//
// All or nothing: a server transaction cannot span connections, so the set is kept whole another way. The
// database must be empty to begin with (no tables), and a session lock keeps a second loader out meanwhile;
// the loader remembers every table and summary function it has committed, and on any failure (or when the
// sink goes without Finish) drops them all in one transaction. The set is registered only after Finish
// returns. Only a loader killed outright can leave tables behind, in a database never registered; a new run
// there refuses it as not empty.
class PostgresSink final : public RowSink {
public:
    // Connects with the data layer's rules (no password in the string; TLS with the certificate verified for
    // another machine) and starts the lanes (`lanes` 0: as many as suit the machine's cores). Throws
    // std::runtime_error when the database cannot be reached or already holds tables: a set goes only into an
    // empty database, so that nothing of another set is mixed in or lost.
    explicit PostgresSink(const catalog::ServerDatabase& target, std::size_t lanes = 0);
    ~PostgresSink() override;  // without a successful Finish nothing is kept
    PostgresSink(const PostgresSink&) = delete;
    PostgresSink& operator=(const PostgresSink&) = delete;

    void Write(RowBatch& rows) override;
    void Finish() override;

private:
    struct Lane;
    struct Job;
    using Batch = std::shared_ptr<const RowBatch>;

    void Run(Lane& lane);
    void Load(Lane& lane);
    void Format(Lane& lane, Table table, const RowBatch& batch, const std::vector<std::uint32_t>& rows);
    void Copy(Lane& lane, Table table);
    void QueueSummariesAndStatistics();
    void Committed(Lane& lane);
    bool TakeJob(std::unique_lock<std::mutex>& lock, Job& job);
    void JobDone(const Job& job);
    void Stop();
    void DropWhatWasMade() noexcept;
    void RethrowLocked();

    ado::detail::ServerAddress address_;
    ado::detail::ServerConnection conn_;  // holds the session lock; drops what was made after a failure
    std::string database_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::vector<std::size_t> laneOf_;  // by table

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Job> jobs_, running_;      // waiting to run; taken and not yet done
    std::set<std::string> pendingTables_;  // tables whose lane has not committed yet
    std::size_t lanesCommitted_ = 0;
    bool closed_ = false;  // no more batches come
    std::exception_ptr error_;
    std::vector<std::string> madeTables_, madeFunctions_;  // committed: what a failure must drop
    bool finished_ = false;
};

}  // namespace demodata
