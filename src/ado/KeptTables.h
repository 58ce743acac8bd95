// Temporary tables kept across a drop and a create of the same definition, for any engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ado::detail {

// Report batches drop and make the same temporary tables ("#name") on every run. On a server each drop and
// create writes the system catalogues (and waits for the commit to reach the disk); on a file every
// statement that reads the temporary tables is prepared again. A table made by a plain CREATE TABLE is kept
// here by its name (folded) with the texts that made it: dropping it empties it instead, and making it again
// with a text seen before finds that table standing. A few definitions of one name (a component that fills
// "#DATA" for customers, then for suppliers) each keep a table of their own, "<name>~<n>" from the second on,
// and the statements that name the table are run naming the one that stands for it. Any other statement
// that names a table dropped so drops it first for real.
//
// Only work outside transactions is kept: Settle, before a transaction, a native statement or a look at the
// schema, drops what is dropped for real, gives the standing tables their own names and forgets them all, so
// that the engine's own rules (a rollback brings back what it dropped) hold inside.
class KeptTables {
public:
    struct Engine {
        // How the translation writes a temporary table's schema before its quoted name: `pg_temp.`,
        // `tempdb.`.
        std::string schema;
        // Words (lower case) of a statement that looks at the schema: when it also names a "#name" or the
        // temporary tables, the tables must stand under their own names.
        std::vector<std::string> schemaLooks;
        // Runs one statement of the engine's own; raises the engine's error. Returns the rows it changed.
        std::function<int64_t(const std::string& sql)> exec;
        // Empties a table (its quoted name given) that will be filled again. `rowsSince` counts the rows
        // emptied out of it since the engine last made it small again; the engine may compact it then.
        std::function<void(const std::string& table, int64_t& rowsSince)> empty;
    };

    explicit KeptTables(Engine engine) : engine_(std::move(engine)) {}

    enum class Kept { Run, Rewritten, Done };
    // A statement of a batch outside a transaction: run it as it stands, run `rewritten` instead (naming the
    // table that stands for a kept one), or it was answered here.
    Kept Statement(const std::string& sql, std::string& rewritten);
    // A statement that ran: a plain CREATE TABLE of a temporary table is kept from now on.
    void Ran(const std::string& sql);
    // Drops every table that stands for `name` (as the batch wrote it) and forgets it; raises nothing.
    void Forget(const std::string& name) noexcept;
    // Leaves only the tables that stand, under their own names, and forgets them all.
    void Settle();
    // The engine dropped them all (a session reset) or restored what it knows (a rollback): forget them.
    void Clear() noexcept { kept_.clear(); }
    bool empty() const noexcept { return kept_.empty(); }

    // The first temporary table a CREATE TABLE or DROP TABLE [IF EXISTS] of this shape names (folded), with
    // the statement's kind; anything else is Other.
    struct Parsed {
        enum class Kind { Other, Create, Drop } kind = Kind::Other;
        std::string name;
    };
    Parsed Parse(const std::string& sql) const;

private:
    // The same, of any text (Parse looks at the first word first).
    Parsed ParseText(std::string_view text) const;
    // Whether a statement may need more than running as it stands (a cheap look at the text as given).
    bool MayConcern(const std::string& sql) const;

    struct Table {
        std::vector<std::string> creates;  // variant k is the table Physical(name, k)
        int current = 0;                   // the variant that stands for the table; -1: dropped
        std::vector<int64_t> emptied;      // of each variant: rows emptied out since the engine compacted it
    };
    static constexpr size_t kVariants = 4;

    std::string Quoted(const std::string& name, int variant) const;
    std::string Naming(const std::string& sql, const std::string& name, int variant) const;
    void Drop(const std::string& name);

    Engine engine_;
    std::map<std::string, Table> kept_;
};

}  // namespace ado::detail
