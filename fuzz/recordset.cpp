// Recordset Filter and Sort on a rowset of every field type the console reads. The input is the filter,
// a line break, the sort keys.
#include <cstddef>
#include <cstdint>

#include "ado/Recordset.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/DateTime.h"
#include "runtime/Error.h"

namespace {

// Five fixed rows over eight column types, with nulls, empty and non-ASCII strings, negative and
// extreme numbers and far-apart dates, so filters and sorts meet these values.
ado::RecordsetPtr Rows() {
    using vb::Variant;
    std::vector<ado::Column> columns = {{"FItemID", ado::adInteger},   {"FNumber", ado::adVarWChar},
                                        {"FName", ado::adVarWChar},    {"FDate", ado::adDBTimeStamp},
                                        {"FQty", ado::adDouble},       {"FType", ado::adSmallInt},
                                        {"FChecked", ado::adBoolean},  {"FNote", ado::adVarWChar}};
    // Wraps a date made by vb::DateSerial in a Variant so that it sits in a row beside plain
    // values.
    auto d = [](int y, int m, int day) { return Variant(vb::DateSerial(y, m, day)); };
    std::vector<ado::Row> rows = {
        {vb::Long(1), "01.001", "螺丝", d(2026, 1, 31), 12.5, vb::Integer(1), true, vb::Null},
        {vb::Long(2), "01.002", "bolt", d(2026, 2, 1), -3.0, vb::Integer(2), false, "it's"},
        {vb::Long(3), "02.001", "Bolt", vb::Null, 0.0, vb::Integer(1), true, ""},
        {vb::Long(-7), "", "螺母", d(1899, 12, 30), 1e300, vb::Integer(-1), false, "a=b and c"},
        {vb::Long(2147483647), "02.001", "#", d(9999, 12, 31), 1e-9, vb::Integer(32767), true, vb::Null},
    };
    return ado::Recordset::FromRows(std::move(columns), std::move(rows), "SELECT * FROM t_ICItem");
}

// Counts records from MoveFirst to Eof and reads every field of each record on the way, so the
// values of each record that was kept are read as well.
int32_t Walk(ado::Recordset& rs) {
    int32_t seen = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        for (int32_t i = 0; i < rs.Fields().Count(); ++i) (void)rs.Fields()[i].Value();
        ++seen;
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is cut at its first line break into at most two parts: the filter, then all the
    // rest as the sort keys. An input with no line break is never sorted.
    const auto parts = qavfuzz::Parts(qavfuzz::AsText(data, size), 2);
    ado::RecordsetPtr rs = Rows();
    try {
        // A filter the recordset refuses raises vb::Error, which is ignored; the count checks
        // below still run on whatever filter state it left.
        rs->Filter(parts[0]);
    } catch (const vb::Error&) {
    }
    // Taken once, this count is the reference for both walks and for the count after sorting.
    const int32_t filtered = rs->RecordCount();
    if (Walk(*rs) != filtered) qavfuzz::Fail("RecordCount differs from the records the filter lets through");
    if (parts.size() > 1) {
        try {
            rs->Sort(parts[1]);
        } catch (const vb::Error&) {
        }
        // Sorting only reorders records, so the count the filter gave must stay the same.
        if (rs->RecordCount() != filtered) qavfuzz::Fail("sorting changed the number of records");
        if (Walk(*rs) != filtered) qavfuzz::Fail("the sorted records differ in number from RecordCount");
        // Walks back from the last record to Bof, reading AbsolutePosition at each step. It is
        // skipped when the filter let no record through.
        if (filtered > 0)
            for (rs->MoveLast(); !rs->Bof(); rs->MovePrevious()) (void)rs->AbsolutePosition();
    }
    return 0;
}
