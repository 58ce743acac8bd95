// The T-SQL translator on any text: it must neither crash nor read outside its tokens, and what it makes
// must stay within reason.
#include <cstddef>
#include <cstdint>

#include "ado/TSql.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = qavfuzz::AsText(data, size);
    const ado::Translation t = ado::TranslateTSql(text);
    size_t total = 0;
    for (const std::string& s : t.statements) total += s.size();
    // Rewrites add a bounded amount per token; a blow-up would show a translation that loops or nests.
    if (total > 64 * size + 4096) qavfuzz::Fail("translation far longer than its text");
    for (const std::string& name : t.temporaryTables) (void)ado::TemporaryTableName(name);
    return 0;
}
