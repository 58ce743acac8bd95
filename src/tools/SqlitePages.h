// Whole b-trees moved from one SQLite file into another, page by page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace demodata {

// A b-tree of the file moved from (its root page) and the tree of the file moved into that it replaces.
struct TreeMove {
    std::uint32_t from = 0, into = 0;
};

// Puts each tree of `from` into `into` in place of the tree named with it, which must be empty (a root page
// alone, as a new table or index has): the root's content goes onto that root page, every other page of the
// tree (interior, leaf and overflow pages) is appended to `into` in the order it has in `from`, its page
// numbers rewritten. The trees keep their shape cell for cell, so whatever the engine derives from it (the
// row estimates of ANALYZE, say) is what it would be had the rows been written into `into` itself. Both files
// must have the same page size and text encoding and hold the same definitions of the tables and indexes
// moved, and no connection may have either of them open. Throws catalog::db::Error when a file is not what
// it should be.
void MoveTrees(const std::filesystem::path& from, const std::filesystem::path& into,
               std::span<const TreeMove> trees);

}  // namespace demodata
