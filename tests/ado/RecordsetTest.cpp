// Recordsets held in memory: navigation, fields, filters, sorting and late-bound use.
#include <gtest/gtest.h>

#include "ado/AdoError.h"
#include "ado/Recordset.h"
#include "com/Object.h"
#include "support/ErrorOf.h"

namespace ado {
namespace {

using qavtest::ErrorOf;
using vb::Variant;

// Report rows as the board's components return them: details and a total row marked in FSumSort.
RecordsetPtr ReportRows() {
    // Five rows in a fixed order. FSumSort is 0 three times, then 101, then Null. FName has an
    // apostrophe and two names that differ only by case. FProfit is Null once. The last argument
    // is read back as Source in the late-bound test.
    return Recordset::FromRows({{"FSumSort", adSmallInt}, {"FName", adVarWChar}, {"FProfit", adDouble}},
                               {
                                   {vb::Integer(0), "甲", 12.5},
                                   {vb::Integer(0), "it's", 40.0},
                                   {vb::Integer(0), "Beta", vb::Null},
                                   {vb::Integer(101), "合计", 52.5},
                                   {vb::Null, "beta", 7.0},
                               },
                               "select ...");
}

// Starts with MoveFirst and stops at Eof, so it lists only the rows that the current filter and
// sort show, in that order. It leaves the cursor at Eof.
std::vector<std::string> Names(Recordset& rs) {
    std::vector<std::string> out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.Fields()["FName"].Value().asString());
    return out;
}

// Reading a field or moving further at Eof raises NoCurrentRecord, and so does MovePrevious at
// Bof. A recordset with no rows is at Bof and Eof together.
TEST(Recordset, NavigatesBetweenBofAndEof) {
    auto rs = ReportRows();
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    rs->MoveLast();
    EXPECT_EQ(rs->Fields()["FName"].Value(), Variant("beta"));
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    // Past the last row the position is -3, not a row number such as 6.
    EXPECT_EQ(rs->AbsolutePosition(), -3);
    EXPECT_EQ(ErrorOf([&] { rs->MoveNext(); }).Number(), AdoErr::NoCurrentRecord);
    EXPECT_EQ(ErrorOf([&] { rs->Fields()[0].Value(); }).Number(), AdoErr::NoCurrentRecord);
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(ErrorOf([&] { rs->MovePrevious(); }).Number(), AdoErr::NoCurrentRecord);

    auto empty = Recordset::FromRows({{"FName", adVarWChar}}, {});
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecordCount(), 0);
}

// Names are matched without regard to case, but Name() keeps the declared spelling. An unknown
// name and an index equal to Count both raise ItemNotFound.
TEST(Recordset, FieldsByPositionAndByNameWithoutCase) {
    auto rs = ReportRows();
    EXPECT_EQ(rs->Fields().Count(), 3);
    EXPECT_EQ(rs->Fields()["fsumsort"].Name(), "FSumSort");
    EXPECT_EQ(rs->Fields()[2].Type(), adDouble);
    EXPECT_EQ(rs->Fields()["FPROFIT"].Value(), Variant(12.5));
    EXPECT_EQ(ErrorOf([&] { rs->Fields()["FNope"]; }).Number(), AdoErr::ItemNotFound);
    EXPECT_EQ(ErrorOf([&] { rs->Fields()[3]; }).Number(), AdoErr::ItemNotFound);
}

TEST(Recordset, FilterFormsAndCounts) {
    struct Case {
        const char* filter;
        std::vector<std::string> names;
    };
    // These cases show that field names and keywords ignore case and surrounding spaces. Text
    // matches ignore case: 'BETA' finds "Beta", and "beta" drops out only because its FSumSort is
    // Null. A doubled quote stands for one quote. "=Null" and "<>Null" test for Null. '0' compares
    // equal to the integer 0. An empty filter shows every row.
    const Case cases[] = {
        {"Fsumsort=101", {"合计"}},
        {"Fsumsort<>101", {"甲", "it's", "Beta", "beta"}},  // a Null marker is no total row
        {"  FSumSort = 0  and  FName = 'BETA'  ", {"Beta"}},
        {"FName='it''s'", {"it's"}},
        {"FProfit>=12.5 and FSumSort<>101", {"甲", "it's"}},
        {"FProfit=Null", {"Beta"}},
        {"[FName]<>'甲' AND FProfit<>Null", {"it's", "合计", "beta"}},
        {"FSumSort='0'", {"甲", "it's", "Beta"}},
        {"", {"甲", "it's", "Beta", "合计", "beta"}},
    };
    for (const Case& c : cases) {
        auto rs = ReportRows();
        // The cursor is moved away first, so the check on the first name proves that Filter
        // returns the cursor to the first visible row.
        rs->MoveLast();
        rs->Filter(c.filter);
        // RecordCount counts only the rows that pass the filter, not all five.
        EXPECT_EQ(rs->RecordCount(), static_cast<int32_t>(c.names.size())) << c.filter;
        if (!c.names.empty()) {
            EXPECT_EQ(rs->Fields()["FName"].Value(), Variant(c.names[0])) << c.filter;
        }
        EXPECT_EQ(Names(*rs), c.names) << c.filter;
    }
}

// A filter that matches nothing leaves the recordset at Eof with a count of 0, and "" brings back
// all five rows.
TEST(Recordset, EmptyFilterRemovesItAndBadFiltersChangeNothing) {
    auto rs = ReportRows();
    rs->Filter("Fsumsort=102");
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
    rs->Filter("");
    EXPECT_EQ(rs->RecordCount(), 5);

    rs->Filter("FSumSort=0");
    // Each rejected filter (OR, an unclosed quote, an unknown field) leaves the earlier filter and
    // its count of 3 in place, as the last two checks show.
    EXPECT_EQ(ErrorOf([&] { rs->Filter("FSumSort=0 or FSumSort=101"); }).Number(), AdoErr::ArgumentsWrong);
    EXPECT_EQ(ErrorOf([&] { rs->Filter("FName='open"); }).Number(), AdoErr::ArgumentsWrong);
    EXPECT_EQ(ErrorOf([&] { rs->Filter("FNope=1"); }).Number(), AdoErr::ItemNotFound);
    EXPECT_EQ(rs->Filter(), "FSumSort=0");
    EXPECT_EQ(rs->RecordCount(), 3);
}

TEST(Recordset, SortsByKeysWithinTheFilter) {
    auto rs = ReportRows();
    // The spaces around the sort text are ignored. Beta, whose profit is Null, ends up last in
    // descending order.
    rs->Sort(" FProfit DESC ");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"合计", "it's", "甲", "beta", "Beta"}));
    // Setting a filter keeps the sort, so only the order of the visible rows is checked.
    rs->Filter("FSumSort<>101");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"it's", "甲", "beta", "Beta"}));
    rs->Sort("FName, FProfit desc");  // texts without regard to case, ties by the second key
    // "beta" (7.0) comes before "Beta" (Null) because the two names tie without case and the
    // descending profit breaks the tie.
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"beta", "Beta", "it's", "甲"}));
    rs->Sort("");
    // An empty sort brings back the order the rows were given in, still inside the filter.
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"甲", "it's", "Beta", "beta"}));
    EXPECT_EQ(ErrorOf([&] { rs->Sort("FProfit sideways"); }).Number(), AdoErr::ArgumentsWrong);
}

TEST(Recordset, ClosedRecordsetRefusesReadsButFieldsOutliveIt) {
    auto rs = ReportRows();
    // ItemPtr hands out shared ownership of the field. After the recordset pointer is dropped, the
    // field still reads the row that was current then, which is the second.
    std::shared_ptr<Field> kept = rs->Fields().ItemPtr("FName");
    rs->MoveNext();
    EXPECT_EQ(rs->State(), adStateOpen);
    rs.reset();
    EXPECT_EQ(kept->Value(), Variant("it's"));

    auto other = ReportRows();
    // Close, unlike dropping the pointer, makes later reads and a second Close raise ObjectClosed.
    other->Close();
    EXPECT_EQ(other->State(), adStateClosed);
    EXPECT_EQ(ErrorOf([&] { other->Eof(); }).Number(), AdoErr::ObjectClosed);
    EXPECT_EQ(ErrorOf([&] { other->Close(); }).Number(), AdoErr::ObjectClosed);
}

TEST(Recordset, TravelsInAVariantAndAnswersByName) {
    // The recordset travels as a com::Dispatch inside a Variant. AsRecordset gives a recordset
    // back only for that kind of Variant, not for null or text.
    Variant held = std::static_pointer_cast<com::Dispatch>(ReportRows());
    ASSERT_TRUE(AsRecordset(held));
    EXPECT_FALSE(AsRecordset(Variant(nullptr)));
    EXPECT_FALSE(AsRecordset(Variant("text")));

    com::Object rs(held);
    rs.put("Filter", "Fsumsort=101");
    EXPECT_EQ(rs.get("RecordCount"), Variant(1));
    EXPECT_EQ(rs.get("EOF"), Variant(false));
    // A second argument to get indexes the Fields collection by name.
    EXPECT_EQ(com::Object(rs.get("Fields", "FProfit")).get("Value"), Variant(52.5));
    EXPECT_EQ(com::Object(rs.get("Fields")).get("Count"), Variant(3));
    EXPECT_EQ(rs.get("Source"), Variant("select ..."));
    rs.put("Filter", 0);  // adFilterNone
    EXPECT_EQ(rs.get("RecordCount"), Variant(5));
    // Clearing the filter puts the cursor back on row 1, so one MoveNext reaches position 2.
    rs.call("MoveNext");
    EXPECT_EQ(rs.get("AbsolutePosition"), Variant(2));
}

TEST(Recordset, RowsAreCutOrFilledToTheColumns) {
    // A short row is filled with Null, extra values ("dropped") are ignored, and an empty row is
    // all Null. The count is still 3.
    auto rs = Recordset::FromRows({{"A", adInteger}, {"B", adVarWChar}},
                                  {{vb::Long(1)}, {vb::Long(2), "two", "dropped"}, {}});
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->Fields()["B"].Value().kind(), Variant::Kind::Null);
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()["B"].Value(), Variant("two"));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()["A"].Value().kind(), Variant::Kind::Null);

    // Rows with no columns at all still count.
    EXPECT_EQ(Recordset::FromRows({}, {{}, {}})->RecordCount(), 2);
}

TEST(Recordset, DeferredRowsAreReadOnlyWhenTheFilterMayShowThem) {
    auto rs = Recordset::FromRows({{"FSumSort", adInteger}, {"FName", adVarWChar}, {"FNote", adEmpty}},
                                  {{vb::Long(102), "合计", vb::Null}});
    int reads = 0;
    // The loader is tied to FSumSort equal to 0, and the counter records how often it runs.
    rs->DeferRows("FSumSort", vb::Long(0), [&reads] {
        ++reads;
        // Narrower and wider rows than the present ones; the third column gets its type from them.
        return Recordset::FromRows({{"FSumSort", adInteger}, {"FName", adVarWChar}, {"FNote", adDouble}},
                                   {{vb::Long(0), "b"}, {vb::Long(0), "a", 1.5, "extra"}});
    });
    // The filter can only show FSumSort 102, so rows whose key is 0 are not needed and the loader
    // is not called.
    rs->Filter("Fsumsort=102");
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields()["FName"].Value(), Variant("合计"));
    EXPECT_EQ(reads, 0);

    // A filter that may show key 0 runs the loader once. By default its rows come before the
    // present row.
    rs->Filter("Fsumsort<>102");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(reads, 1);
    rs->Filter("");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"b", "a", "合计"}));
    // The type of the loaded column (adDouble) replaces the present adEmpty. The narrow loaded row
    // reads Null there, and the wide one's fourth value is dropped.
    EXPECT_EQ(rs->Fields()["FNote"].Type(), adDouble);
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields()["FNote"].Value().kind(), Variant::Kind::Null);
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()["FNote"].Value(), Variant(1.5));

    // Sorting rows that are already loaded does not call the loader again.
    rs->Sort("FName");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"a", "b", "合计"}));
    EXPECT_EQ(reads, 1);
}

// Deferred rows asked to come after the present ones: read as late, appended behind them in their order.
TEST(Recordset, DeferredRowsAfterThePresentOnesComeLast) {
    auto rs = Recordset::FromRows({{"FSumSort", adInteger}, {"FName", adVarWChar}},
                                  {{vb::Long(0), "b"}, {vb::Long(0), "a"}});
    int reads = 0;
    // The final true places the loaded rows after the present ones, in the order the loader gives
    // them.
    rs->DeferRows(
        "FSumSort", vb::Long(101),
        [&reads] {
            ++reads;
            return Recordset::FromRows({{"FSumSort", adInteger}, {"FName", adVarWChar}},
                                       {{vb::Long(101), "合计"}, {vb::Long(101), "x"}});
        },
        true);
    // Key 101 is excluded, so nothing is read yet.
    rs->Filter("Fsumsort<>101");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(reads, 0);
    rs->Filter("");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"b", "a", "合计", "x"}));
    EXPECT_EQ(reads, 1);
    // The sort mixes loaded and present rows freely.
    rs->Sort("FName");
    EXPECT_EQ(Names(*rs), (std::vector<std::string>{"a", "b", "x", "合计"}));
    // The count Release reports includes the two loaded rows.
    EXPECT_EQ(rs->Release().rows, 4u);
}

// Rowsets take over the buffers of rowsets gone: none may show a value of an earlier one.
TEST(Recordset, ABufferTakenOverHoldsOnlyItsOwnRows) {
    std::shared_ptr<Field> kept;
    {
        auto big = ReportRows();
        kept = big->Fields().ItemPtr("FName");
        // After Close, even a field held from before raises ObjectClosed, unlike the reset case in
        // the closed-recordset test.
        big->Close();
        EXPECT_EQ(ErrorOf([&] { kept->Value(); }).Number(), AdoErr::ObjectClosed);
    }
    // Small and large rowsets take turns over three rounds, so each may reuse storage the other
    // freed. Each must still show exactly its own rows.
    for (int round = 0; round < 3; ++round) {
        auto small = Recordset::FromRows({{"FName", adVarWChar}}, {{"only"}});
        EXPECT_EQ(small->RecordCount(), 1);
        EXPECT_EQ(Names(*small), std::vector<std::string>{"only"});
        auto again = ReportRows();
        EXPECT_EQ(Names(*again), (std::vector<std::string>{"甲", "it's", "Beta", "合计", "beta"}));
    }
}

}  // namespace
}  // namespace ado
