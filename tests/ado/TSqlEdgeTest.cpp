// The translator on texts cut short or out of range, and "+" between texts.
#include <gtest/gtest.h>

#include "ado/AdoTestFiles.h"
#include "ado/Connection.h"
#include "ado/TSql.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"

namespace ado {
namespace {

using vb::Variant;

// Each text only has to translate without throwing. What the translation produces is not checked.
TEST(TSqlEdges, StatementsCutShortAreTranslatedWithoutReadingPastTheirEnd) {
    // Each ends where a rewrite looks for one more token.
    const char* texts[] = {
        "update t set v=1 from x.",
        "update t set v=1 from x. ",
        "update t set v=1 from dbo.x.",
        "update t1 set t1.v=1 from T1 t1 join x.",
        "update t1 set t1.v=1 from T1 as",
        "update t set a.",
        "update t set",
        "select convert(",
        "select dateadd(day,",
        "select cast(x as",
        "if object_id(",
        "if not exists (select * from sysobjects where id = object_id(N'",
        "select * into",
        "select * from t with (",
        "select a COLLATE",
        "create table x (a int) on",
        "select 'a' +",
        "select 'a' + (",
        "select 'a' + b.",
    };
    for (const char* text : texts) EXPECT_NO_THROW(TranslateTSql(text)) << text;
}

// Each test gets a database file in a temporary home with one t_Item row (FQty 7) and opens an
// account connection to it.
class TSqlValues : public ::testing::Test {
protected:
    void SetUp() override {
        file = home.path() / "edges.db";
        adotest::MakeDatabase(
            file,
            "CREATE TABLE t_Item (FID int, FNumber varchar(20), FName nvarchar(80), FQty int);"
            "INSERT INTO t_Item VALUES (1, '01.001', 'Nut', 7);");
        cn.Open(adotest::AccountConnection(file));
    }
    // Selects the expression from t_Item, so column names in it resolve against the single row. It
    // returns the first field of the first row.
    Variant Value(const std::string& expression) {
        return cn.Execute("select " + expression + " as v from t_Item")->Fields()[0].Value();
    }
    qavtest::TempHome home;
    std::filesystem::path file;
    Connection cn;
};

TEST_F(TSqlValues, PlusJoinsTextsAndKeepsAddingNumbers) {
    // "+" joins only when both sides are text. With a number on one side it adds, so '5' + 3 gives
    // 8, while 'a' + 1 cannot convert and fails below. Any Null makes the result Null.
    const std::pair<const char*, Variant> cases[] = {
        {"'a' + 'b'", "ab"},
        {"N'编号' + FNumber + '-' + FName", "编号01.001-Nut"},
        {"FName + ' (' + FNumber + ')'", "Nut (01.001)"},
        {"upper('x') + 'y'", "Xy"},
        {"'5' + 3", 8},
        {"FQty + 1", 8},
        {"1 + 2 * 3", 7},
        {"FQty - 2 + 3", 8},
        {"'a' + NULL", vb::Null},
        {"7 / 2", 3.5},  // real division, on purpose
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(Value(expression), expected) << expression;
    const vb::Error e = qavtest::ErrorOf([&] { Value("'a' + 1"); });
    EXPECT_NE(e.Description().find("Conversion failed"), std::string::npos) << e.Description();
}

TEST_F(TSqlValues, DatesOutsideTheServersRangeFailClearly) {
    // Day 0 is 1900-01-01, and 2958463 is the last day that can be converted. One day more,
    // 2958464, is among the overflow failures below.
    EXPECT_EQ(Value("dateadd(day, 1, 0)"), Variant("1900-01-02"));
    EXPECT_EQ(Value("convert(datetime, 2958463)"), Variant("9999-12-31"));
    const std::pair<const char*, const char*> failures[] = {
        {"convert(datetime, 1e300)", "Arithmetic overflow"},
        {"convert(datetime, -1e18)", "Arithmetic overflow"},
        {"convert(datetime, 2958464)", "Arithmetic overflow"},
        {"dateadd(day, 1, 9.2e18)", "Arithmetic overflow"},
        {"datediff(day, 0, 1e300)", "Arithmetic overflow"},
        {"dateadd(year, 1e11, '2026-01-31')", "overflow"},
        {"dateadd(day, 1, '9999-12-31')", "overflow"},
        {"convert(datetime, 'soon')", "Conversion failed"},
    };
    // Only a word in the description is checked, not the error number.
    for (const auto& [expression, words] : failures) {
        const vb::Error e = qavtest::ErrorOf([&] { Value(expression); });
        EXPECT_NE(e.Description().find(words), std::string::npos) << expression << ": " << e.Description();
    }
}

}  // namespace
}  // namespace ado
