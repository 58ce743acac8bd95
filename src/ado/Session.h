// The engine interface behind connections: one session on one database, shared by the connections of the
// process that open it. The SQLite file and the PostgreSQL server implement it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ado/Recordset.h"
#include "ado/TSql.h"
#include "runtime/Variant.h"

namespace ado::detail {

class Session {
public:
    virtual ~Session() = default;

    // What the connection shows as its data source: the file, or "server/database".
    virtual std::string DataSource() const = 0;
    virtual Dialect dialect() const = 0;

    // Runs a translated batch in order, binding `parameters` to its placeholders in order. Returns the rows
    // of the first statement that yields a rowset (Source = `source`), or nullptr; `changed` receives the
    // rows inserted, updated or deleted. A failure raises the engine's message and leaves the statements
    // before it done.
    virtual RecordsetPtr Run(const Translation& batch, std::string_view source,
                             const std::vector<vb::Variant>& parameters, int64_t& changed) = 0;
    // The same, giving only the first value of the first row of that first rowset, as its field would give
    // it; nothing when it has no row or no statement yields rows. An engine that has nothing faster reads
    // the rowset.
    virtual std::optional<vb::Variant> RunValue(const Translation& batch,
                                                const std::vector<vb::Variant>& parameters,
                                                int64_t& changed) {
        const RecordsetPtr rows = Run(batch, {}, parameters, changed);
        if (!rows || rows->State() != adStateOpen || rows->Eof()) return std::nullopt;
        return rows->Fields()[0].Value();
    }
    // Statements in the engine's own dialect, without results.
    virtual void RunNative(std::string_view sql) = 0;

    // Transaction levels: level 1 is the transaction, deeper levels are savepoints inside it.
    virtual void Begin(int level) = 0;
    // False when the engine had already ended the transaction, keeping nothing.
    virtual bool Commit(int level) = 0;
    virtual void Rollback(int level) = 0;
    // Ends whatever transaction is open without keeping it, and never fails (a closing connection).
    virtual void Abandon() noexcept = 0;

    // Statements that only read the database, run between HoldReads and its ReleaseReads (they nest), may
    // share one look at it (see ReadTogether). An engine that gains nothing by it ignores them.
    virtual void HoldReads() {}
    virtual void ReleaseReads() noexcept {}

    // The session's transaction: which connection began it and how deeply it is nested.
    const void* transactionOwner = nullptr;
    int transactionLevel = 0;

    // Facts about the database that its users look up on every call and that only a change of its schema
    // alters (whether some tables are there), kept while SchemaStamp() stays what it was when they were
    // kept (see Connection::SessionFact).
    std::map<std::string, int64_t, std::less<>> facts;
    uint64_t factsStamp = 0;
    // Changes of the schema made (or possibly made) through this process's connections: statements that
    // create, alter or drop, the program's own schema work, and rollbacks, which may take such a change
    // back.
    uint64_t schemaChanges = 0;
    // What tells that the schema may have changed. On a server only a change of this process's is seen; an
    // engine that can tell more says so.
    virtual uint64_t SchemaStamp() const { return schemaChanges; }

    // What the engine tells of a column of one of the database's tables (see SchemaFacts); nothing when it
    // does not tell.
    virtual std::optional<ColumnFacts> Column(std::string_view /*table*/, std::string_view /*column*/) {
        return std::nullopt;
    }
    // The texts translated again with the database's schema (Translation::schemaHelps), kept while
    // SchemaStamp() stays what it was when they were made.
    std::map<std::string, std::shared_ptr<const Translation>, std::less<>> schemaTranslations;
    uint64_t schemaTranslationsStamp = 0;
};

}  // namespace ado::detail
