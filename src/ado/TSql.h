// Translation of the T-SQL texts the console sends into statements an engine runs (SQLite or PostgreSQL).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ado/TextHash.h"

namespace ado {

// The SQL dialects a batch is translated into.
enum class Dialect { SQLite, PostgreSQL };

struct Translation {
    // The engine's statements, in the order of the batch.
    std::vector<std::string> statements;
    // PostgreSQL numbers the "?" placeholders of each statement ($1, $2, ...): how many each one has.
    std::vector<int> parameterCounts;
    // Temporary tables ("#name") the batch creates, dropped again when the batch fails part-way.
    std::vector<std::string> temporaryTables;
    // Made without knowing the database's schema, where knowing it gives faster statements: translated
    // again with the database's SchemaFacts, the batch does the same work with less.
    bool schemaHelps = false;
};

// What a translation may learn of the database it is for, of a column of one of its tables: whether it
// refuses nulls, the affinity SQLite gives it ('I', 'T', 'B', 'R' or 'N', see SqliteAffinity) on the file,
// its type as PostgreSQL names it ("numeric(28,10)", "integer") on the server, and whether it alone is unique
// (a unique index of it, or it as the table's one-column primary key). SchemaFacts gives nothing when the
// table or the column is unknown.
struct ColumnFacts {
    bool notNull = false;
    char affinity = 'B';
    std::string type;
    bool unique = false;
};
class SchemaFacts {
public:
    virtual ~SchemaFacts() = default;
    virtual std::optional<ColumnFacts> Column(std::string_view table, std::string_view column) = 0;
};

// The affinity SQLite gives a column of a declared type: 'I' integer, 'T' text, 'B' none, 'R' real, 'N'
// numeric.
char SqliteAffinity(std::string_view declaredType);

// Translates a batch. The forms of T-SQL that SQLite lacks are rewritten on tokens (string literals,
// quoted names and comments are never looked into); everything else passes through unchanged. Two
// operators differ from the server on purpose or by necessity: "/" always divides as real numbers, so that
// whole-number quantities are never cut (the server cuts where both operands are whole-number columns or
// literals); "+" joins two texts where a text literal is among its operands, and adds numbers as before.
// On PostgreSQL names are folded to lower case (quoted ones too, so that "[FRptID]" and "frptid" are one
// column), "#name" is a session temporary table, the forms without a built-in call functions the session
// creates (pg_temp.tsql_*), T-SQL types become their PostgreSQL kin and a case-blind collation makes the
// column citext. A temporary table that a batch fills and reads once is read from its fillings (see
// ReadOnceTables in TSql.cpp).
// With `facts`, a read-once table's value read from a column that already holds it as it is to be held (the
// same affinity or type, nulls refused) is read as it stands, and a LEFT JOIN to a unique column that nothing
// reads goes (see SumsInsideFilling and WithoutIdleJoins in TSql.cpp); the translation then holds for that
// database's schema only.
Translation TranslateTSql(std::string_view text, Dialect dialect = Dialect::SQLite,
                          SchemaFacts* facts = nullptr);

// On SQLite, the database attached to every handle that holds the temporary tables "#name". SQLite expires
// every prepared statement of a handle when its own temp schema changes; a change in an attached database
// only expires the statements that read it, so the batches that make and drop "#name" tables leave the
// handle's other statements prepared.
inline constexpr const char* kSqliteTemporarySchema = "tempdb";

// The engine's name of a temporary table "#name": the table "#name" in the temporary tables' schema.
std::string TemporaryTableName(std::string_view hashName, Dialect dialect = Dialect::SQLite);

// Translations of texts seen before, kept so that a text the console sends again is not re-read.
class TranslationCache {
public:
    std::shared_ptr<const Translation> Get(std::string_view text, Dialect dialect = Dialect::SQLite);
    void Clear() {
        for (auto& e : entries_) e.clear();
    }
    size_t size() const { return entries_[0].size() + entries_[1].size(); }

private:
    // Texts that join values (an id, a date) differ each time; past this many the cache starts afresh.
    static constexpr size_t kLimit = 1024;
    std::unordered_map<std::string, std::shared_ptr<const Translation>, detail::TextHash, std::equal_to<>>
        entries_[2];
};

}  // namespace ado
