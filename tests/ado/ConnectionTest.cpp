// Connections to SQLite files: opening, batches, typed values, parameters, shared handles and transactions.
#include <gtest/gtest.h>

#include <fstream>

#include "ado/AdoError.h"
#include "ado/AdoTestFiles.h"
#include "ado/Connection.h"
#include "ado/TSql.h"
#include "com/Object.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"

namespace ado {
namespace {

using qavtest::ErrorOf;
using vb::Variant;

// Each test gets its own temporary home holding an SQLite file whose t_Item has two rows, one with
// a non-ASCII name and one with a fractional quantity. Tests that need other tables either extend
// this file through MakeDatabase or create temporary tables on a connection.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file name matters: one test rebuilds this path from the folder with a backslash
        // separator and the literal name AIS_DEMO.db.
        file = home.path() / "AIS_DEMO.db";
        // Many checks below rely on these two rows. Counts of t_Item come out as 2, and the sums
        // and name lists are traced from these quantities and names.
        adotest::MakeDatabase(
            file,
            "CREATE TABLE t_Item (FItemID int PRIMARY KEY, FName nvarchar(80), FQty decimal(28,10));"
            "INSERT INTO t_Item VALUES (1, '螺丝', 10), (2, 'Nut', 2.5);");
    }
    // Opens through the account-set string, the form most tests use, and hands back a shared
    // pointer so one test can hold several connections to the same file.
    ConnectionPtr Open() {
        auto cn = std::make_shared<Connection>();
        cn->Open(adotest::AccountConnection(file));
        return cn;
    }
    // Rewinds with MoveFirst, so a recordset that was already read can be listed again, then reads
    // the named field row by row until Eof. Strings come back as text, Null as "<null>" and every
    // other kind as "<number>", so comparisons check row order and nulls without caring which
    // numeric kind a value has.
    std::vector<std::string> Column(Recordset& rs, const char* name) {
        std::vector<std::string> out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const Variant v = rs.Fields()[name].Value();
            out.push_back(vb::IsNull(v) ? "<null>" : v.is(Variant::Kind::String) ? v.asString() : "<number>");
        }
        return out;
    }

    qavtest::TempHome home;
    std::filesystem::path file;
};

// Each of the four strings must fail: a missing file, a folder, a plain text file, and no Data
// Source at all. Every string carries a password, so the test also checks that the password does
// not leak into the error.
TEST_F(ConnectionTest, OpenRefusesFilesThatAreNoDatabaseAndCreatesNothing) {
    const auto missing = home.path() / "missing.db";
    const auto text = home.path() / "notes.txt";
    // This makes a path that exists but is not a database, so the refusal cannot come from a
    // missing file.
    std::ofstream(text) << "this is not a database, only a text file that is long enough to have a header\n";
    const std::string secret = "Password=s3cr3t-Pa55;";
    const std::string strings[] = {
        "Provider=SQLOLEDB.1;" + secret + "Data Source=" + missing.string() + ";Initial Catalog=X",
        "Provider=SQLOLEDB.1;" + secret + "Data Source=" + home.path().string() + ";Initial Catalog=X",
        "Provider=SQLOLEDB.1;" + secret + "Data Source=" + text.string() + ";Initial Catalog=X",
        "Provider=SQLOLEDB.1;" + secret + "Initial Catalog=X",
    };
    for (const std::string& s : strings) {
        Connection cn;
        // The same password is also passed as an Open argument, so the leak check covers both
        // places it can come from.
        const vb::Error e = ErrorOf([&] { cn.Open(s, "sa", "s3cr3t-Pa55"); });
        EXPECT_NE(e.Number(), 0) << s;
        EXPECT_EQ(e.Source(), "ado.Connection");
        // npos means the password text appears nowhere in the description.
        EXPECT_EQ(e.Description().find("s3cr3t"), std::string::npos) << e.Description();
        // A failed Open leaves the connection closed rather than half-opened.
        EXPECT_EQ(cn.State(), adStateClosed);
    }
    // Opening a missing path must not create it, which is why MakeDatabase builds the files
    // through SQLite directly.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The strings vary provider, key case, spacing and quoting: a Jet string whose Data Source joins
// the folder with a backslash, lower-case keys around a quoted path with a braced catalog that
// contains a semicolon, and a braced Data Source with no Provider at all.
TEST_F(ConnectionTest, ProvidersOfBothConsoleStringsOpenTheFile) {
    const std::string folder = file.parent_path().string();
    const std::string strings[] = {
        adotest::AccountConnection(file),
        adotest::LocalConnection(file),
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder +
            "\\AIS_DEMO.db;Persist Security Info=False",
        "provider = sqlncli11 ; data source = \"" + file.string() + "\" ; initial catalog = {A;B}",
        "Data Source={" + file.string() + "};Initial Catalog=AIS_DEMO",
    };
    for (const std::string& s : strings) {
        Connection cn;
        cn.Open(s);
        EXPECT_EQ(cn.State(), adStateOpen) << s;
        // Every form must reach the same file, which the count of 2 rows shows.
        EXPECT_EQ(cn.Execute("select count(*) from t_Item")->Fields()[0].Value(), Variant(2)) << s;
    }
    Connection cn;
    // An unknown provider is refused by name: the number is ProviderNotFound and the description
    // repeats the provider.
    const vb::Error e = ErrorOf([&] { cn.Open("Provider=OraOLEDB.Oracle;Data Source=" + file.string()); });
    EXPECT_EQ(e.Number(), AdoErr::ProviderNotFound);
    EXPECT_NE(e.Description().find("OraOLEDB.Oracle"), std::string::npos);
}

TEST_F(ConnectionTest, OpenStateAndConnectionStringWithoutPassword) {
    Connection cn;
    cn.CursorLocation(adUseClient);
    // The quoted password contains a semicolon, so the parser has to honour the quotes or the
    // string would split at the wrong place.
    cn.Open("Provider=SQLOLEDB.1;User ID=sa;Password=\"p;w\";Data Source=" + file.string() +
            ";Initial Catalog=AIS");
    // The cursor location was set before Open, so this shows that Open keeps it.
    EXPECT_EQ(cn.CursorLocation(), adUseClient);
    // The stored ConnectionString drops the password but keeps the other keys, such as the
    // catalog.
    EXPECT_EQ(cn.ConnectionString().find("p;w"), std::string::npos);
    EXPECT_NE(cn.ConnectionString().find("Initial Catalog=AIS"), std::string::npos);
    // Opening a connection that is already open is refused with ObjectOpen; it does not reopen.
    EXPECT_EQ(ErrorOf([&] { cn.Open(adotest::AccountConnection(file)); }).Number(), AdoErr::ObjectOpen);
    cn.Close();
    EXPECT_EQ(cn.State(), adStateClosed);
    EXPECT_EQ(ErrorOf([&] { cn.Execute("select 1"); }).Number(), AdoErr::ConnectionUnusable);
}

TEST_F(ConnectionTest, BatchRunsInOrderAndReturnsTheFirstRowset) {
    auto cn = Open();
    int32_t affected = -1;
    // The statements run in order, so the first select sees the inserted Bolt. The recordset that
    // comes back is that first rowset.
    auto rs = cn->Execute(
        "insert into t_Item values (3, 'Bolt', 1); select FName from t_Item order by FItemID;"
        "select 42; update t_Item set FQty = FQty + 1; delete from t_Item where FItemID = 2",
        &affected);
    // Nut is still listed although the batch deletes it later, so the rowset holds the rows as
    // they were when its statement ran.
    EXPECT_EQ(Column(*rs, "FName"), (std::vector<std::string>{"螺丝", "Nut", "Bolt"}));
    // 1 row inserted, 3 rows updated and 1 row deleted give 5; the two selects add nothing.
    EXPECT_EQ(affected, 1 + 3 + 1);
    // The rows left are item 1 with 10+1 and item 3 with 1+1, so the sum is 11+2 = 13.
    EXPECT_EQ(cn->Execute("select sum(FQty) from t_Item")->Fields()[0].Value(),
              vb::Long(13));  // an expression column: typed by what SQLite holds

    // A statement without a rowset still returns a recordset, closed, whose Source is the
    // statement text.
    auto none = cn->Execute("update t_Item set FName = FName");
    EXPECT_EQ(none->State(), adStateClosed);
    EXPECT_EQ(none->Source(), "update t_Item set FName = FName");
    // A batch's recordset takes the whole batch text as its Source, not just the select that
    // produced the rows.
    EXPECT_EQ(rs->Source().substr(0, 11), "insert into");
}

TEST_F(ConnectionTest, FailingStatementRaisesTheDatabaseMessageAndKeepsEarlierWork) {
    auto cn = Open();
    // The insert runs before the failing select in the same batch.
    const vb::Error e =
        ErrorOf([&] { cn->Execute("insert into t_Item values (5, 'Five', 5); select FNope from t_Item"); });
    EXPECT_EQ(e.Number(), AdoErr::ProviderFailure);
    EXPECT_EQ(e.Source(), "ado.Connection");
    EXPECT_NE(e.Description().find("no such column: FNope"), std::string::npos) << e.Description();
    // The insert is still there after the error, so a failing batch does not undo the statements
    // before it.
    EXPECT_EQ(cn->Execute("select count(*) from t_Item where FItemID = 5")->Fields()[0].Value(), Variant(1));
}

TEST_F(ConnectionTest, ValuesAreTypedFromTheDeclaredColumnTypes) {
    // This adds t_Types to the same file beside t_Item.
    adotest::MakeDatabase(
        file,
        "CREATE TABLE t_Types (a smallint, b tinyint, c int, d bigint, e decimal(20,2), f money,"
        " g float, h datetime, i smalldatetime, j date, k nvarchar(10), l char(1), m image,"
        " n bit, o [int], p smallint, q int, r datetime, s int);"
        "INSERT INTO t_Types VALUES (-7, 200, 70000, 5000000000, 10, 12.5, 0.25,"
        " '2026-12-16 08:30:00', '2026-01-31', 2461390.5, 'abc', '1', x'0102', 1, 5, 70000,"
        " 'x9', 'not a date', NULL);");
    auto cn = Open();
    // The window count, the literals and null are expression columns with no declared type, so
    // their types come from the values themselves.
    auto rs = cn->Execute(
        "select t.*, count(*) over () as cnt, 1.5 as half, 'txt' as word, null as nada "
        "from t_Types t");
    struct Case {
        const char* field;
        Variant value;
        DataTypeEnum type;
    };
    // Each value is typed by its column's declared type where it fits: tinyint gives an unsigned
    // type, bigint and decimal read as doubles, and the bracketed [int] still counts as int. Where
    // a value does not fit (p, q, r), it is kept as stored under the declared type. Null keeps its
    // declared type, and only the untyped null column gets adEmpty.
    const Case cases[] = {
        {"a", vb::Integer(-7), adSmallInt},
        {"b", vb::Integer(200), adUnsignedTinyInt},
        {"c", vb::Long(70000), adInteger},
        {"d", 5000000000.0, adBigInt},
        {"e", 10.0, adNumeric},
        {"f", 12.5, adCurrency},
        {"g", 0.25, adDouble},
        {"h", vb::Date(vb::DateSerial(2026, 12, 16).serial + vb::TimeSerial(8, 30, 0).serial), adDBTimeStamp},
        {"i", vb::DateSerial(2026, 1, 31), adDBTimeStamp},
        {"j", vb::DateSerial(2026, 12, 16), adDBDate},  // a Julian day number
        {"k", "abc", adVarWChar},
        {"l", "1", adChar},
        {"m", std::string("\x01\x02"), adLongVarBinary},
        {"n", true, adBoolean},
        {"o", vb::Long(5), adInteger},
        {"p", vb::Long(70000), adSmallInt},  // too big for its declared type: kept whole
        {"q", "x9", adInteger},
        {"r", "not a date", adDBTimeStamp},
        {"s", vb::Null, adInteger},
        {"cnt", vb::Long(1), adInteger},
        {"half", 1.5, adDouble},
        {"word", "txt", adVarWChar},
        {"nada", vb::Null, adEmpty},
    };
    // Each field is checked for both its value and its type, and a failure names the field.
    for (const Case& c : cases) {
        EXPECT_EQ(rs->Fields()[c.field].Value(), c.value) << c.field;
        EXPECT_EQ(rs->Fields()[c.field].Type(), c.type) << c.field;
    }
}

TEST_F(ConnectionTest, ParametersBindValuesOutsideTheText) {
    auto cn = Open();
    cn->Execute("create table t_Bill (FBillNo nvarchar(20), FDate datetime, FNote nvarchar(20), FOk bit)");
    // The first value is full of quotes and SQL, so if it were pasted into the text it would end
    // the statement early; bound as a parameter, it is stored as plain data.
    const std::vector<Variant> values = {"O'Brien'); drop table t_Item; --", vb::DateSerial(2026, 12, 16),
                                         vb::Null, true};
    cn->Execute("insert into t_Bill values (?, ?, ?, ?)", values);
    // The date parameter matches the stored date, so dates bind and compare the same way in both
    // directions.
    auto rs = cn->Execute("select * from t_Bill where FDate = ?", {vb::DateSerial(2026, 12, 16)});
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields()["FBillNo"].Value(), values[0]);
    EXPECT_EQ(rs->Fields()["FDate"].Value(), Variant(vb::DateSerial(2026, 12, 16)));
    EXPECT_EQ(rs->Fields()["FNote"].Value(), Variant(vb::Null));
    EXPECT_EQ(rs->Fields()["FOk"].Value(), Variant(true));
    // t_Item still has both rows, so the SQL inside the first value was never run.
    EXPECT_EQ(cn->Execute("select count(*) from t_Item")->Fields()[0].Value(), Variant(2));
    // Two placeholders with only one value raise ArgumentsWrong instead of binding Null to the
    // missing one.
    EXPECT_EQ(ErrorOf([&] { cn->Execute("select ? + ?", {1}); }).Number(), AdoErr::ArgumentsWrong);
}

// The same path may name another file later (a folder link moved to another year's files): each open
// reaches the file the path names now, and connections to the same file share one handle.
TEST_F(ConnectionTest, APathOpensTheFileItNamesNow) {
    // Each folder gets its own database whose t_Year holds a single name, so reading that name
    // tells which folder's file a connection reached.
    const auto folder = [&](const char* name, const char* value) {
        std::filesystem::create_directories(home.path() / name);
        adotest::MakeDatabase(home.path() / name / "AIS_DEMO.db",
                              std::string("CREATE TABLE t_Year (FName text); INSERT INTO t_Year VALUES ('") +
                                  value + "');");
    };
    folder("y2025", "2025");
    folder("y2026", "2026");
    const auto link = home.path() / "current";
    const auto yearOf = [&](Connection& cn) { return cn.Execute("select FName from t_Year")->Fields()[0].Value(); };
    // The link first points at the 2025 folder; it is removed and recreated below to point
    // elsewhere.
    std::filesystem::create_directory_symlink(home.path() / "y2025", link);
    Connection first;
    first.Open(adotest::AccountConnection(link / "AIS_DEMO.db"));
    EXPECT_EQ(yearOf(first), Variant("2025"));
    first.Close();
    std::filesystem::remove(link);
    std::filesystem::create_directory_symlink(home.path() / "y2026", link);
    Connection second, third;
    second.Open(adotest::AccountConnection(link / "AIS_DEMO.db"));
    EXPECT_EQ(yearOf(second), Variant("2026"));
    // third opens the real path of the file that second reached through the link.
    third.Open(adotest::AccountConnection(home.path() / "y2026" / "AIS_DEMO.db"));
    // A temporary table made through second shows up in third. Both paths resolve to one file, so
    // both connections share one handle.
    second.Execute("create temp table DATA (FName text)");
    EXPECT_EQ(third.Execute("select count(*) from temp.DATA")->Fields()[0].Value(), Variant(0));

    // One call reads its files as of its start, the paths it opens included; the next call looks again.
    std::filesystem::remove(link);
    std::filesystem::create_directory_symlink(home.path() / "y2025", link);
    {
        // While call lives, any open works from the files as they were when it began. component
        // therefore reaches the 2026 file even though the link now points at 2025.
        ReadTogether call(second);
        Connection component;
        component.Open(adotest::AccountConnection(link / "AIS_DEMO.db"));
        EXPECT_EQ(yearOf(component), Variant("2026"));
    }
    // Once that scope ends, a new open resolves the link again and reaches the 2025 file.
    Connection next;
    next.Open(adotest::AccountConnection(link / "AIS_DEMO.db"));
    EXPECT_EQ(yearOf(next), Variant("2025"));
}

// The statements of a text are kept for its next run: that run must see the tables as they are then.
TEST_F(ConnectionTest, ATextRunAgainSeesTheTablesAsTheyAreNow) {
    auto cn = Open();
    const std::string read = "select * from temp.DATA where FName <> ?";
    cn->Execute("create temp table DATA (FName text); insert into DATA values ('a')");
    // On its first run the read sees the one-column table.
    EXPECT_EQ(cn->Execute(read, {"x"})->Fields().Count(), 1);
    cn->Execute("drop table temp.DATA; create temp table DATA (FName text, FQty int); insert into DATA values "
                "('b', 2), ('c', 3)");
    // The same text run again after the table was remade has two columns, and its new parameter
    // filters out 'c'.
    auto rs = cn->Execute(read, {"c"});
    EXPECT_EQ(rs->Fields().Count(), 2);
    EXPECT_EQ(Column(*rs, "FName"), (std::vector<std::string>{"b"}));
    // The value of the last run is not left bound to the next.
    EXPECT_EQ(ErrorOf([&] { cn->Execute(read); }).Number(), AdoErr::ArgumentsWrong);
    cn->Execute("drop table temp.DATA");
    // Once the table is dropped, the kept statement reports "no such table" instead of reading the
    // old definition.
    EXPECT_NE(ErrorOf([&] { cn->Execute(read, {"x"}); }).Description().find("no such table"), std::string::npos);
    cn->Execute("create temp table DATA (FName text); insert into DATA values ('d')");
    // When the table is made again, the kept text reads the new row.
    EXPECT_EQ(Column(*cn->Execute(read, {"x"}), "FName"), (std::vector<std::string>{"d"}));
}

// Report batches drop and make the same "#name" tables on every run; the handle keeps such a table and empties
// it, which nobody may tell from a table dropped and made anew, a transaction's rollback included.
TEST_F(ConnectionTest, TemporaryTablesDroppedAndMadeAgainAreNewTables) {
    auto cn = Open();
    // names lists #T's rows in order; tables below counts the entries in the temporary schema.
    const auto names = [&] { return Column(*cn->Execute("SELECT FName FROM #T ORDER BY FName"), "FName"); };
    const auto tables = [&] { return cn->Execute("SELECT count(*) FROM tempdb.sqlite_master")->Fields()[0].Value(); };
    const std::string make = "CREATE TABLE #T (FName nvarchar(20))";
    cn->Execute(make);
    cn->Execute("INSERT INTO #T VALUES ('a')");
    // The guarded T-SQL drop is translated and does drop #T, as the two failures after it show.
    cn->Execute("IF OBJECT_ID('tempdb..#T') IS NOT NULL DROP TABLE #T");
    EXPECT_NE(ErrorOf([&] { names(); }).Description().find("no such table"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { cn->Execute("DROP TABLE #T"); }).Description().find("no such table"),
              std::string::npos);
    cn->Execute(make);
    cn->Execute("INSERT INTO #T VALUES ('b')");
    cn->Execute("DROP TABLE #t");  // the engine's names know no case
    cn->Execute(make);
    // The table held 'b' before it was dropped, and the new one is empty, so the kept table was
    // emptied.
    EXPECT_EQ(names(), std::vector<std::string>{});
    cn->Execute("INSERT INTO #T VALUES ('c')");
    // Two definitions of one name, taking turns.
    const std::string other = "CREATE TABLE #T (FName nvarchar(20), FQty int)";
    // Each turn switches between the one-column and two-column definitions, and each remake must
    // show its own column count and none of the earlier rows.
    for (int turn = 0; turn < 3; ++turn) {
        cn->Execute("DROP TABLE #T");
        cn->Execute(other);
        EXPECT_EQ(cn->Execute("SELECT * FROM #T")->Fields().Count(), 2);
        cn->Execute("INSERT INTO #T VALUES ('f', 1)");
        EXPECT_EQ(names(), std::vector<std::string>{"f"});
        cn->Execute("DROP TABLE #T");
        cn->Execute(make);
        EXPECT_EQ(cn->Execute("SELECT * FROM #T")->Fields().Count(), 1);
        EXPECT_EQ(names(), std::vector<std::string>{});
        cn->Execute("INSERT INTO #T VALUES ('g')");
    }
    cn->Execute("DROP TABLE #T");
    cn->Execute(other);
    cn->Execute("INSERT INTO #T VALUES ('h', 2)");
    EXPECT_EQ(tables(), Variant(1));  // the schema shows the table under its own name, once
    EXPECT_EQ(Column(*cn->Execute("SELECT FName FROM #T WHERE FQty = 2"), "FName"), std::vector<std::string>{"h"});
    cn->Execute("DROP TABLE #T");
    // After the drop, the schema lists nothing for #T.
    EXPECT_EQ(tables(), Variant(0));

    cn->Execute(make);
    cn->Execute("INSERT INTO #T VALUES ('d')");
    // Inside a transaction #T is dropped and remade and #U is created. The rollback must bring
    // back #T with its 'd' row and take #U away.
    cn->BeginTrans();
    cn->Execute("DROP TABLE #T");
    cn->Execute(make);
    cn->Execute("INSERT INTO #T VALUES ('e')");
    cn->Execute("CREATE TABLE #U (FQty int)");
    cn->RollbackTrans();
    EXPECT_EQ(names(), std::vector<std::string>{"d"});
    cn->Execute("CREATE TABLE #U (FQty int)");  // the rollback took the first one away
    // A committed drop is kept: #T is gone, and the one entry left in the schema is #U.
    cn->BeginTrans();
    cn->Execute("DROP TABLE #T");
    cn->CommitTrans();
    EXPECT_NE(ErrorOf([&] { names(); }).Description().find("no such table"), std::string::npos);
    EXPECT_EQ(tables(), Variant(1));
    // The temporary database cannot be detached, and the engine refuses with "not authorized".
    EXPECT_NE(ErrorOf([&] { cn->Execute("DETACH DATABASE tempdb"); }).Description().find("not authorized"),
              std::string::npos);
}

// The handle stays open as long as any connection to the file uses it, so a temporary table
// outlives the connection that made it.
TEST_F(ConnectionTest, ConnectionsToOneFileShareTemporaryTables) {
    auto console = Open();
    {
        auto component = Open();
        component->Execute("create temp table DATA (FName text); insert into DATA values ('kept')");
        component->Close();  // the component's connection goes; the console's still sees the table
    }
    EXPECT_EQ(console->Execute("select FName from temp.DATA")->Fields()[0].Value(), Variant("kept"));
    console->Close();
    auto fresh = Open();  // the last user closed the handle: a new one starts without the table
    // Any error number counts here; the point is only that the table is gone.
    EXPECT_NE(ErrorOf([&] { fresh->Execute("select * from temp.DATA"); }).Number(), 0);
}

TEST_F(ConnectionTest, TransactionsCommitRollBackAndNest) {
    auto cn = Open();
    // BeginTrans returns the new nesting depth, starting at 1.
    EXPECT_EQ(cn->BeginTrans(), 1);
    cn->Execute("delete from t_Item");
    cn->RollbackTrans();
    EXPECT_EQ(cn->Execute("select count(*) from t_Item")->Fields()[0].Value(), Variant(2));

    cn->BeginTrans();
    cn->Execute("insert into t_Item values (3, 'Kept', 1)");
    // The inner rollback undoes only item 4, and the outer commit keeps item 3.
    EXPECT_EQ(cn->BeginTrans(), 2);
    cn->Execute("insert into t_Item values (4, 'Undone', 1)");
    cn->RollbackTrans();
    cn->CommitTrans();
    auto rs = cn->Execute("select FName from t_Item where FItemID > 2");
    EXPECT_EQ(Column(*rs, "FName"), std::vector<std::string>{"Kept"});
    // With no transaction open, both calls raise NoTransaction.
    EXPECT_EQ(ErrorOf([&] { cn->CommitTrans(); }).Number(), AdoErr::NoTransaction);
    EXPECT_EQ(ErrorOf([&] { cn->RollbackTrans(); }).Number(), AdoErr::NoTransaction);
}

TEST_F(ConnectionTest, SharingConnectionsJoinTheHoldersTransaction) {
    auto holder = Open();
    auto other = Open();
    holder->BeginTrans();
    // Connections share one handle, so this insert joins the holder's open transaction.
    other->Execute("insert into t_Item values (9, 'Joined', 1)");
    // other can neither begin its own transaction while the holder's is open nor commit the
    // holder's.
    EXPECT_EQ(ErrorOf([&] { other->BeginTrans(); }).Number(), AdoErr::ProviderFailure);
    EXPECT_EQ(ErrorOf([&] { other->CommitTrans(); }).Number(), AdoErr::NoTransaction);
    holder->RollbackTrans();
    // The holder's rollback also removed other's item 9, leaving the count at 2.
    EXPECT_EQ(other->Execute("select count(*) from t_Item")->Fields()[0].Value(), Variant(2));

    // Closing the holder rolls its work back and frees the database for the others.
    holder->BeginTrans();
    holder->Execute("delete from t_Item");
    // Closing with a transaction still open rolls it back. The delete is undone, and other can
    // then begin at depth 1.
    holder->Close();
    EXPECT_EQ(other->Execute("select count(*) from t_Item")->Fields()[0].Value(), Variant(2));
    EXPECT_EQ(other->BeginTrans(), 1);
    other->CommitTrans();
}

TEST_F(ConnectionTest, LateBoundCallsReachTheConnection) {
    // The connection is reached only through calls by name, the way late-bound code reaches it.
    com::Object cn(std::static_pointer_cast<com::Dispatch>(std::make_shared<Connection>()));
    cn.put("CursorLocation", 3);
    cn.call("Open", adotest::AccountConnection(file), "", "");
    EXPECT_EQ(cn.get("State"), Variant(1));
    Variant affected;
    // ByRef lets Execute write the affected count back into the Variant: both rows were updated.
    cn.call("Execute", "update t_Item set FQty = 0", com::ByRef(affected));
    EXPECT_EQ(affected, vb::Long(2));
    // A call by name returns the recordset wrapped in a Variant, and AsRecordset unwraps it. The
    // ASSERT stops the test if the result is not a recordset.
    auto rs = AsRecordset(cn.call("Execute", "select FName from t_Item order by FItemID"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Fields()[0].Value(), Variant("螺丝"));
    auto opened = std::make_shared<Recordset>();
    // A Recordset can also be opened on the same connection, reached by casting the object's
    // pointer. Its Source is the text it was opened with.
    opened->Open("select FName from t_Item where FItemID = 2", dynamic_cast<Connection&>(*cn.ptr()));
    EXPECT_EQ(opened->Fields()[0].Value(), Variant("Nut"));
    EXPECT_EQ(opened->Source(), "select FName from t_Item where FItemID = 2");
    // The transaction and close calls also work by name, and State reads back closed afterwards.
    cn.call("BeginTrans");
    cn.call("RollbackTrans");
    cn.call("Close");
    EXPECT_EQ(cn.get("State"), Variant(0));
}

}  // namespace
}  // namespace ado
