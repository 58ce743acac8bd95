// Translation of T-SQL into SQLite: the forms the console and the stand-ins send, and what stays untouched.
#include <gtest/gtest.h>

#include "ado/AdoTestFiles.h"
#include "ado/Connection.h"
#include "ado/ProviderState.h"
#include "ado/TSql.h"
#include "runtime/Conversion.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"

namespace ado {
namespace {

using vb::Variant;

// The create script of the dashboard's report table, as the server's script generator writes it.
constexpr const char* kCreateReportTable =
    "if not exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[t_Rpt_Content_Mird]') and "
    "OBJECTPROPERTY(id, N'IsUserTable') = 1)\r\n"
    "CREATE TABLE [dbo].[t_Rpt_Content_Mird] (\r\n"
    "\t[FRptID] [int] NOT NULL CONSTRAINT [DF_t_Rpt_Content_Mird_FRptID] DEFAULT (-1),\r\n"
    "\t[FRptName] [nvarchar] (600) COLLATE Chinese_PRC_CI_AS NOT NULL ,\r\n"
    "\t[FVisibleInList] [char] (1) COLLATE Chinese_PRC_CI_AS NULL CONSTRAINT "
    "[DF_t_Rpt_Content_Mird_FVisibleInList] "
    "DEFAULT ('1'),\r\n"
    "\t[FRptData] [image] NULL ,\r\n"
    "\tCONSTRAINT [PK_t_Rpt_Content_Mird] PRIMARY KEY  CLUSTERED \r\n"
    "\t(\r\n"
    "\t\t[FRptID]\r\n"
    "\t)  ON [PRIMARY] \r\n"
    ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]";

TEST(TSql, FormsAreRewrittenIntoSqlite) {
    struct Case {
        const char* tsql;
        std::vector<std::string> sqlite;
    };
    const Case cases[] = {
        // Passes unchanged: what SQLite already reads.
        {"Select * from ElementPosition where FDetailFuncType=3 and FisShow='1' order by Forder",
         {"Select * from ElementPosition where FDetailFuncType=3 and FisShow='1' order by Forder"}},
        // Owner, brackets, N'' literals.
        {"select * from [dbo].[t_Item] where FName = N'螺丝' and dbo.t_Item.FID = 1",
         {"select * from [t_Item] where FName = '螺丝' and t_Item.FID = 1"}},
        // Nothing inside literals, quoted names or comments is touched; comments go.
        {"select '[dbo].[x] N''a'' #t ISNULL(a,b) a/b' as \"ISNULL(x)\", [a/b] from t -- ISNULL( #x /\nwhere "
         "1=1",
         {"select '[dbo].[x] N''a'' #t ISNULL(a,b) a/b' as \"ISNULL(x)\", [a/b] from t  \nwhere 1=1"}},
        // Temporary tables; session options; statements without ";" split where the next begins.
        {"Set Nocount on\r\nCreate Table #T(FQty decimal(28, 10) not null)\r\nInsert Into #T(FQty) Select "
         "FQty From "
         "ICInventory\r\n select ISNULL(sum(FQty),0) from #T\r\n Drop Table #T\r\n Set Nocount off",
         {"Create Table tempdb.\"#T\"(FQty decimal(28, 10) not null)",
          "Insert Into tempdb.\"#T\"(FQty) Select FQty From ICInventory",
          "select IFNULL(sum(FQty),0) from tempdb.\"#T\"", "Drop Table tempdb.\"#T\""}},
        // The report table's renames.
        {"update t1 set  t1.FRptName=t2.FRptName   from t_Rpt_Content_Mird t1,t_Rpt_Content t2   where "
         "t1.FRptID=t2.FRptID and t2.FRptType = 1 and  t2.FVisibleInList='1'",
         {"update t_Rpt_Content_Mird AS t1 SET  FRptName=t2.FRptName   from t_Rpt_Content t2   where "
          "t1.FRptID=t2.FRptID and t2.FRptType = 1 and  t2.FVisibleInList='1'"}},
        // The create script: created unless it exists, collations, constraints and file groups.
        {kCreateReportTable,
         {"CREATE TABLE IF NOT EXISTS [t_Rpt_Content_Mird] (\r\n"
          "\t[FRptID] [int] NOT NULL CONSTRAINT [DF_t_Rpt_Content_Mird_FRptID] DEFAULT (-1),\r\n"
          "\t[FRptName] [nvarchar] (600) COLLATE NOCASE NOT NULL ,\r\n"
          "\t[FVisibleInList] [char] (1) COLLATE NOCASE NULL CONSTRAINT "
          "[DF_t_Rpt_Content_Mird_FVisibleInList] "
          "DEFAULT ('1'),\r\n"
          "\t[FRptData] [image] NULL ,\r\n"
          "\tCONSTRAINT [PK_t_Rpt_Content_Mird] PRIMARY KEY   \r\n"
          "\t(\r\n"
          "\t\t[FRptID]\r\n"
          "\t)   \r\n"
          ")"}},
        // Is-date, conversions, date plus days, division.
        {"select Case When IsDate(x) = 1 Then DateAdd(day, n, Convert(datetime, x)) Else Null End, "
         "convert(varchar(10), d, 120), cast(q as decimal(18,2)), a / b from t with (nolock)",
         {"select Case When IsDate(x) = 1 Then tsql_dateadd('day', n, tsql_datetime( x)) Else Null End, "
          "substr(tsql_datetext(( d),120),1,10), CAST((q ) AS REAL), a  * 1.0 / b from t"}},
        // What a component builds its #DATA with.
        {"IF OBJECT_ID('tempdb..#DATA') IS NOT NULL DROP TABLE #DATA\r\nselect a, b into #DATA from t\r\n"
         "GO\r\nSELECT * FROM #DATA Order by FSumSort",
         {"DROP TABLE IF EXISTS tempdb.\"#DATA\"", "CREATE TABLE tempdb.\"#DATA\" AS select a, b  from t",
          "SELECT * FROM tempdb.\"#DATA\" Order by FSumSort"}},
        // SQLite's own statement bodies are not split.
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET a = 1; SELECT CASE WHEN 1 THEN 2 END; END; "
         "insert into t values (1) on conflict (a) do update set a = 2",
         {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET a = 1; SELECT CASE WHEN 1 THEN 2 END; END",
          "insert into t values (1) on conflict (a) do update set a = 2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TranslateTSql(c.tsql).statements, c.sqlite) << c.tsql;
}

TEST(TSql, FormsAreRewrittenIntoPostgres) {
    const std::pair<const char*, const char*> cases[] = {
        {"select ISNULL(a,0) / b from [dbo].[T] with (nolock) where x = N'甲' and d = ? and e = ?",
         "select COALESCE(a,0)  * 1.0 / NULLIF(b, 0) from \"t\"  where x = '甲' and d = $1 and e = $2"},
        {"SELECT * INTO #DATA FROM t", "CREATE TABLE pg_temp.\"#data\" AS SELECT *  FROM t"},
        {"select convert(varchar(10), FDate, 23), convert(datetime, '2026-01-01'), isdate(x), 'a' + b",
         "select substr(pg_temp.tsql_datetext(( FDate),23),1,10), pg_temp.tsql_datetime( '2026-01-01'), "
         "pg_temp.tsql_isdate(x), pg_temp.tsql_add('a',b)"},
        {"select dateadd(day, 1, FDate), datediff(month, a, b)",
         "select pg_temp.tsql_dateadd('day', 1, FDate), pg_temp.tsql_datediff('month', a, b)"},
        {"update t1 set t1.FName=t2.FName from T1 t1 left join T2 t2 on t1.id=t2.id",
         "update T1 AS t1 SET FName=t2.FName from (SELECT ctid AS __upd_rowid, * FROM T1) AS __upd_t1 left "
         "join "
         "T2 t2 on __upd_t1.id=t2.id WHERE __upd_t1.__upd_rowid = t1.ctid"},
        {"create table x (FName nvarchar(20) NOT NULL COLLATE NOCASE, FAmt money, FD datetime, [FB] [bit], "
         "FC char(1) COLLATE Chinese_PRC_CS_AS, FR [image])",
         "create table x (FName citext NOT NULL , FAmt numeric(19,4), FD timestamp(3), \"fb\" smallint, "
         "FC char(1) COLLATE \"C\", FR bytea)"},
    };
    for (const auto& [tsql, pg] : cases) {
        const Translation t = TranslateTSql(tsql, Dialect::PostgreSQL);
        ASSERT_EQ(t.statements.size(), 1u) << tsql;
        EXPECT_EQ(t.statements[0], pg) << tsql;
    }
}

TEST(TSql, GroupingOverADerivedTableComputesOnlyTheColumnsItReads) {
    const std::pair<const char*, const char*> cases[] = {
        // Columns nobody reads go; a LEFT JOIN none of the rest reads keeps the derived table apart, where
        // the file's engine can skip the join.
        {"select FName, sum(q) as s from (select t1.FName, u.FQty As Q, t3.FName As FUnit, u.FID "
         "from U u left join T1 t1 on u.FID = t1.FID left join T3 t3 on t1.FUnitID = t3.FID) a "
         "group by fname",
         "select FName, sum(q) as s from (select t1.FName,u.FQty As Q from U u left join T1 t1 on u.FID = "
         "t1.FID left join T3 t3 on t1.FUnitID = t3.FID LIMIT -1) a group by fname"},
        // Every join still read: only the columns go. An expression without a name stays.
        {"select n, count(*) from (select x.N + [y].[M] as N, x.FID + 1, x.Q as Q from X x left join Y y on "
         "x.FID = y.FID) z where n > 0 group by n",
         "select n, count(*) from (select x.N + [y].[M] as N,x.FID + 1 from X x left join Y y on x.FID = "
         "y.FID) "
         "z where n > 0 group by n"},
        // Left as written: no grouping, a "*" that reads everything, DISTINCT and UNION that count the
        // columns, a second source beside the derived table, nothing to leave out.
        {"select n from (select a.N, a.M from A a left join B b on a.FID = b.FID) z",
         "select n from (select a.N, a.M from A a left join B b on a.FID = b.FID) z"},
        {"select * from (select a.N, a.M from A a) z group by n",
         "select * from (select a.N, a.M from A a) z group by n"},
        {"select z.* from (select a.N, a.M from A a) z group by n",
         "select z.* from (select a.N, a.M from A a) z group by n"},
        {"select n from (select distinct a.N, a.M from A a) z group by n",
         "select n from (select distinct a.N, a.M from A a) z group by n"},
        {"select n from (select a.N, a.M from A a union all select b.N, b.M from B b) z group by n",
         "select n from (select a.N, a.M from A a union all select b.N, b.M from B b) z group by n"},
        {"select n from (select a.N, a.M from A a) z join C c on c.N = z.N group by n",
         "select n from (select a.N, a.M from A a) z join C c on c.N = z.N group by n"},
        {"select n, sum(m) from (select a.N, a.M from A a) z group by n",
         "select n, sum(m) from (select a.N, a.M from A a) z group by n"},
    };
    for (const auto& [tsql, sqlite] : cases) {
        const Translation t = TranslateTSql(tsql);
        ASSERT_EQ(t.statements.size(), 1u) << tsql;
        EXPECT_EQ(t.statements[0], sqlite) << tsql;
    }
}

TEST(TSql, ATableFilledAndReadOnceIsReadFromItsFillings) {
    const std::string fill =
        "Create Table #T(FID int not null, FName varchar(10) null, FN int not null default 0)\r\n"
        "Insert Into #T(FName, FID) Select ISNULL(a, ''), b From A\r\n"
        "Insert Into #T Select b, a, 1 From B\r\n";
    const std::string read = "select FName, sum(FN) from #T t group by FName\r\n";
    const std::string batch = "Set Nocount on\r\n" + fill + read + "Drop Table #T\r\nSet Nocount off";
    const Translation fused = TranslateTSql(batch, Dialect::PostgreSQL);
    const std::vector<std::string> expected = {
        "select FName, sum(FN) from (SELECT CAST(tsql_v1_2 AS integer) AS FID,CAST(tsql_v1_1 AS varchar(10)) "
        "AS "
        "FName,CAST(0 AS integer) AS FN FROM (Select COALESCE(a, ''), b From A) AS "
        "tsql_fill1(tsql_v1_1,tsql_v1_2) "
        "WHERE CASE WHEN tsql_v1_2 IS NULL THEN pg_temp.tsql_not_null('#t','fid') ELSE true END UNION ALL "
        "SELECT "
        "CAST(tsql_v2_1 AS integer) AS FID,CAST(tsql_v2_2 AS varchar(10)) AS FName,CAST(tsql_v2_3 AS "
        "integer) AS "
        "FN FROM (Select b, a, 1 From B) AS tsql_fill2(tsql_v2_1,tsql_v2_2,tsql_v2_3) WHERE CASE WHEN "
        "tsql_v2_1 IS "
        "NULL THEN pg_temp.tsql_not_null('#t','fid') WHEN tsql_v2_3 IS NULL THEN "
        "pg_temp.tsql_not_null('#t','fn') "
        "ELSE true END) t group by FName"};
    EXPECT_EQ(fused.statements, expected);
    EXPECT_TRUE(fused.temporaryTables.empty());
    // The file's engine names the fillings' columns in a WITH and stores each value by the column's affinity.
    const std::vector<std::string> file = {
        "select FName, sum(FN) from (WITH tsql_fill1(tsql_v1_1,tsql_v1_2) AS (Select IFNULL(a, ''), b From "
        "A), "
        "tsql_fill2(tsql_v2_1,tsql_v2_2,tsql_v2_3) AS (Select b, a, 1 From B) SELECT "
        "tsql_stored(tsql_v1_2,'I') "
        "AS FID,tsql_stored(tsql_v1_1,'T') AS FName,tsql_stored(0,'I') AS FN FROM tsql_fill1 WHERE CASE WHEN "
        "tsql_v1_2 IS NULL THEN tsql_not_null('#T','FID') ELSE 1 END UNION ALL SELECT "
        "tsql_stored(tsql_v2_1,'I') "
        "AS FID,tsql_stored(tsql_v2_2,'T') AS FName,tsql_stored(tsql_v2_3,'I') AS FN FROM tsql_fill2 WHERE "
        "CASE "
        "WHEN tsql_v2_1 IS NULL THEN tsql_not_null('#T','FID') WHEN tsql_v2_3 IS NULL THEN "
        "tsql_not_null('#T','FN') ELSE 1 END) t group by FName"};
    EXPECT_EQ(TranslateTSql(batch).statements, file);
    // The table stays a table where rows are counted, where it is read again or kept, where a parameter
    // would move, where a column is more than a typed value.
    const std::string batches[] = {
        fill + read + "Drop Table #T",
        "Set Nocount on\r\n" + fill + read + read + "Drop Table #T",
        "Set Nocount on\r\n" + fill + read,
        "Set Nocount on\r\n" + fill + "select FName from #T t where FID = ?\r\nDrop Table #T",
        "Set Nocount on\r\nCreate Table #T(FID int identity, FName varchar(10))\r\nInsert Into #T(FName) "
        "Select a From A\r\n" +
            read + "Drop Table #T",
    };
    for (const std::string& other : batches)
        for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL})
            EXPECT_GT(TranslateTSql(other, dialect).statements.size(), 1u) << other;
}

TEST(TSql, AValueReadInPlaceOfATableIsStoredAsItsColumnWouldHoldIt) {
    qavtest::TempHome home;
    Connection cn;
    cn.Open(adotest::MakeAccountDatabase(
        adotest::Engine::File, home.path() / "stored.db",
        "CREATE TABLE V (FI int, FT varchar(10), FB blob, FR real, FN decimal(28,10));"
        "CREATE TABLE W (FValue);"
        "INSERT INTO W VALUES (4.0), (4.5), ('12'), (' 7 '), ('4.0'), ('1e3'), ('abc'), (3), (x'00'), "
        "(NULL), "
        "(1e300);"));
    cn.ExecuteNative("INSERT INTO V SELECT FValue, FValue, FValue, FValue, FValue FROM W");
    const auto rs = cn.Execute(
        "select count(*) from V, W where V.rowid = W.rowid and not ("
        "typeof(FI) = typeof(tsql_stored(FValue, 'I')) and FI is tsql_stored(FValue, 'I') and "
        "typeof(FT) = typeof(tsql_stored(FValue, 'T')) and FT is tsql_stored(FValue, 'T') and "
        "typeof(FB) = typeof(tsql_stored(FValue, 'B')) and FB is tsql_stored(FValue, 'B') and "
        "typeof(FR) = typeof(tsql_stored(FValue, 'R')) and FR is tsql_stored(FValue, 'R') and "
        "typeof(FN) = typeof(tsql_stored(FValue, 'N')) and FN is tsql_stored(FValue, 'N'))");
    EXPECT_EQ(vb::CDbl(rs->Fields()[0].Value()), 0.0);
}

TEST(TSql, IdenticalTextsAreTranslatedOnce) {
    auto& state = detail::ProviderState::Instance();
    state.Reset();
    auto first = state.translations.Get("select ISNULL(a, 0) from [t]");
    EXPECT_EQ(state.translations.Get("select ISNULL(a, 0) from [t]"), first);
    EXPECT_NE(state.translations.Get("select ISNULL(a, 1) from [t]"), first);
    EXPECT_EQ(state.translations.size(), 2u);
    state.Reset();
    EXPECT_EQ(state.translations.size(), 0u);
}

// The translations that execute, run on both engines.
class TSqlOnEngines : public ::testing::TestWithParam<adotest::Engine> {
protected:
    void SetUp() override {
        file = home.path() / "tsql.db";
        const std::string cs = adotest::MakeAccountDatabase(
            GetParam(), file,
            "CREATE TABLE t_Qty (FID int, FQty decimal(28,10), FCoefficient decimal(28,10), "
            " FKFDate varchar(255), FKFPeriod int);"
            "INSERT INTO t_Qty VALUES (1, 10, 4, '2026-01-31', 30), (2, 3, 0, '', 5),"
            " (3, 7, 2, '2026-02-30', 1), (4, 1, 3, '20261216', 0), (5, 2, 1, NULL, 2);");
        cn.Open(cs);
    }
    qavtest::TempHome home;
    std::filesystem::path file;
    Connection cn;
};

TEST_P(TSqlOnEngines, DivisionOfWholeQuantitiesKeepsItsFraction) {
    auto rs = cn.Execute(
        "select FQty / FCoefficient as FRate, ISNULL(FQty / FCoefficient, -1) as FSafe from "
        "t_Qty order by FID");
    EXPECT_EQ(rs->Fields()["FRate"].Value(), Variant(2.5));
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()["FSafe"].Value(), Variant(-1));  // by zero: no value rather than a failed batch
    rs->MoveNext();
    EXPECT_EQ(rs->Fields()["FRate"].Value(), Variant(3.5));
}

TEST_P(TSqlOnEngines, IsDateConversionAndDatePlusDays) {
    auto rs = cn.Execute(
        "select FID, IsDate(FKFDate) as FIs, Case When IsDate(FKFDate) = 1 Then Convert(datetime, FKFDate) "
        "Else Null "
        "End As FDate, Case When IsDate(FKFDate) = 1 Then DateAdd(day, FKFPeriod, Convert(datetime, "
        "FKFDate)) Else "
        "Null End As FMaturity, DateAdd(month, 1, '2026-01-31') as FNextMonth, "
        "DateDiff(day, '2026-01-31', '2026-03-02') as FDays, convert(varchar(7), '2026-12-16', 120) as "
        "FMonth "
        "from t_Qty order by FID");
    struct Row {
        int is;
        Variant date, maturity;
    };
    const Row expected[] = {
        {1, "2026-01-31", "2026-03-02"}, {0, vb::Null, vb::Null}, {0, vb::Null, vb::Null},
        {1, "2026-12-16", "2026-12-16"}, {0, vb::Null, vb::Null},
    };
    for (const Row& row : expected) {
        ASSERT_FALSE(rs->Eof());
        const Variant id = rs->Fields()["FID"].Value();
        EXPECT_EQ(rs->Fields()["FIs"].Value(), Variant(row.is)) << id;
        EXPECT_EQ(rs->Fields()["FDate"].Value(), row.date) << id;
        EXPECT_EQ(rs->Fields()["FMaturity"].Value(), row.maturity) << id;
        EXPECT_EQ(rs->Fields()["FNextMonth"].Value(), Variant("2026-02-28"));
        EXPECT_EQ(rs->Fields()["FDays"].Value(), Variant(30));
        EXPECT_EQ(rs->Fields()["FMonth"].Value(), Variant("2026-12"));
        rs->MoveNext();
    }
    const vb::Error e = qavtest::ErrorOf([&] { cn.Execute("select Convert(datetime, 'soon')"); });
    EXPECT_NE(e.Description().find("Conversion failed"), std::string::npos) << e.Description();
}

TEST_P(TSqlOnEngines, CreateScriptMakesTheTableOnceWithItsDefaultsAndCollation) {
    cn.Execute(kCreateReportTable);
    cn.Execute("insert into t_Rpt_Content_Mird (FRptName) values (N'利润表')");
    cn.Execute(kCreateReportTable);  // exists: nothing happens
    auto rs =
        cn.Execute("select * from t_Rpt_Content_Mird where FRptName = N'利润表' and FVisibleInList = '1'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields()["FRptID"].Value(), vb::Long(-1));
    EXPECT_EQ(rs->Fields()["FRptData"].Type(), adLongVarBinary);
    cn.Execute("insert into t_Rpt_Content_Mird (FRptID, FRptName) values (2, 'Profit')");
    EXPECT_EQ(cn.Execute("select FRptID from t_Rpt_Content_Mird where FRptName = 'PROFIT'")->RecordCount(),
              1);
    EXPECT_NE(qavtest::ErrorOf([&] {
                  cn.Execute("insert into t_Rpt_Content_Mird (FRptID, FRptName) values (2, 'x')");
              }).Number(),
              0);  // the primary key holds
}

TEST_P(TSqlOnEngines, UpdateFromKeepsTheMeaningOfEveryJoin) {
    cn.Execute(
        "create table T1 (id int, v int, name nvarchar(10)); create table T2 (id int, v int);"
        "insert into T1 values (1, 0, 'a'), (2, 0, 'b'), (3, 0, 'c'); insert into T2 values (1, 10), (2, "
        "20)");
    struct Case {
        const char* update;
        const char* values;  // v of T1 by id after the update
    };
    const Case cases[] = {
        {"update t1 set t1.v = t2.v from T1 t1, T2 t2 where t1.id = t2.id", "10,20,0"},
        {"update T1 set v = T2.v + 1 from T1, T2 where T1.id = T2.id and T2.v > 10", "0,21,0"},
        {"update a set a.v = ISNULL(b.v, -1) from T1 a left join T2 b on a.id = b.id", "10,20,-1"},
        {"update T1 set v = T2.v * 2 from T2 where T1.id = T2.id", "20,40,0"},
        {"update [dbo].[T1] set [T1].[v] = 5 where id = 3", "0,0,5"},
    };
    for (const Case& c : cases) {
        cn.Execute("update T1 set v = 0");
        cn.Execute(c.update);
        std::string values;
        for (auto rs = cn.Execute("select v from T1 order by id"); !rs->Eof(); rs->MoveNext())
            values += (values.empty() ? "" : ",") + vb::CStr(rs->Fields()[0].Value());
        EXPECT_EQ(values, c.values) << c.update;
    }
}

TEST_P(TSqlOnEngines, GroupingOverADerivedTableCountsEveryJoinedRow) {
    // A LEFT JOIN to a key that is not unique multiplies rows, read or not; one to a unique key does not.
    cn.Execute(
        "create table S (FID int not null primary key, FName nvarchar(10)); create table P (FID int, FTag "
        "nvarchar(10));"
        "insert into S values (1, 'a'), (2, 'b'), (3, 'c'); insert into P values (1, 'x'), (1, 'y'), (2, "
        "'z')");
    auto rs = cn.Execute(
        "select FName, sum(FQty) as q from (select s.FName, t.FQty, p.FTag, s2.FName as FOther from t_Qty t "
        "left join S s on t.FID = s.FID left join P p on t.FID = p.FID left join S s2 on t.FID = s2.FID "
        "where t.FID <= 3) x group by FName order by FName");
    std::string rows;
    for (; !rs->Eof(); rs->MoveNext())
        rows += vb::CStr(rs->Fields()[0].Value()) + "=" +
                std::to_string(static_cast<int>(vb::CDbl(rs->Fields()[1].Value()))) + ";";
    EXPECT_EQ(rows, "a=20;b=3;c=7;");
}

TEST_P(TSqlOnEngines, ATableFilledAndReadOnceGivesWhatTheTableGives) {
    const std::string batch =
        "Set Nocount on\r\nCreate Table #T(FID int not null, FDate varchar(10) null, FN int not null default "
        "7)\r\nInsert Into #T(FDate, FID) Select FKFDate, FID From t_Qty Where FID <= 3\r\n"
        "Insert Into #T(FID, FN) Select FID, FKFPeriod From t_Qty Where FID >= 4\r\n"
        "select t.FID, t.FDate, t.FN from #T t order by t.FID\r\nDrop Table #T\r\nSet Nocount off";
    for (int run = 0; run < 2; ++run) {
        std::string rows;
        for (auto rs = cn.Execute(batch); !rs->Eof(); rs->MoveNext()) {
            const Variant date = rs->Fields()["FDate"].Value();
            rows += vb::CStr(rs->Fields()["FID"].Value()) + ":" + (vb::IsNull(date) ? "-" : vb::CStr(date)) +
                    ":" + vb::CStr(rs->Fields()["FN"].Value()) + ";";
        }
        EXPECT_EQ(rows, "1:2026-01-31:7;2::7;3:2026-02-30:7;4:-:0;5:-:2;");
    }
    // Values take the columns' types: a number in a text column, a text or a whole real in a number column.
    auto typed = cn.Execute(
        "Set Nocount on\r\nCreate Table #V(FText varchar(10) not null, FInt int null, FDec decimal(28,10) "
        "null)\r\nInsert Into #V(FText, FInt, FDec) Select 12, '34', 5.0\r\n"
        "select v.FText + 'a' as FJoined, v.FInt + 1 as FNext, v.FDec as FDec from #V v"
        "\r\nDrop Table #V");
    EXPECT_EQ(typed->Fields()["FJoined"].Value(), Variant("12a"));
    EXPECT_EQ(vb::CDbl(typed->Fields()["FNext"].Value()), 35.0);
    EXPECT_EQ(vb::CDbl(typed->Fields()["FDec"].Value()), 5.0);
    // A null where the table takes none still fails the batch, and leaves nothing behind.
    const std::string nulls =
        "Set Nocount on\r\nCreate Table #T(FID int not null, FDate varchar(10) not null)\r\n"
        "Insert Into #T(FID, FDate) Select FID, FKFDate From t_Qty\r\nselect count(*) from #T t\r\n"
        "Drop Table #T";
    std::string message = qavtest::ErrorOf([&] { cn.Execute(nulls); }).Description();
    for (char& c : message) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(message.find("null"), std::string::npos) << message;
    std::string present = nulls;
    present.replace(present.find("From t_Qty"), 10, "From t_Qty Where FKFDate Is Not Null");
    EXPECT_EQ(vb::CDbl(cn.Execute(present)->Fields()[0].Value()), 4.0);
}

TEST_P(TSqlOnEngines, SumsOfATableReadOnceBeforeItsJoinsAreTheSumsAfterThem) {
    // Each query runs on the table read once (SET NOCOUNT ON) and on the table made, filled and read (rows
    // counted): both must give the same rows. Where the query only sums the table's column, the fillings are
    // summed per key before the joins.
    cn.Execute(
        "create table S (FID int not null primary key, FName nvarchar(10)); create table P (FID int, FTag "
        "nvarchar(10));"
        "insert into S values (1, 'a'), (2, 'b'), (3, 'c'), (5, 'a'), (30, 'm'); insert into P values (1, "
        "'x'), (1, 'y'), (2, 'z'), (3, 'w'), (3, 'v'); create table R (FID int, FQty real);"
        "insert into R values (1, 2.0), (2, 3.0), (3, 2.5), (5, 4.0)");
    const std::string table =
        "Create Table #T(FID int not null, FGroup int null, FN decimal(28,10) not null default 0, FNote "
        "varchar(10) not null default '')\r\n";
    const std::string fill = table +
                             "Insert Into #T(FID, FGroup, FN) Select FID, FKFPeriod, FQty From t_Qty\r\n"
                             "Insert Into #T(FID, FN) Select FID, -FQty From t_Qty Where FID <= 2\r\n";
    // Fillings that read one table first and join others, every column named with its table: their rows are
    // summed before their own joins too (a join to a key that is not unique, conditions on either table, a
    // join on a column that fills nothing).
    const std::string joinedFill =
        table +
        "Insert Into #T(FID, FGroup, FN) Select q.FID, q.FKFPeriod, q.FQty From t_Qty q Left Join P p On "
        "q.FID "
        "= p.FID Where q.FQty <> 1 And (p.FTag Is Null Or p.FTag <> 'v')\r\n"
        "Insert Into #T(FID, FN) Select q.FID, -q.FQty As FN From t_Qty q Join S s On q.FCoefficient = s.FID "
        "Left Join S s2 On q.FKFPeriod = s2.FID Left Join P p2 On q.FID = p2.FID Where q.FID <= 3\r\n";
    // A column of another kind than the table's (real against decimal): its whole numbers become integers in
    // the table, and so in the sums.
    const std::string realFill =
        table +
        "Insert Into #T(FID, FGroup, FN) Select r.FID, r.FID, r.FQty From R r Join S s "
        "On r.FID = s.FID\r\n"
        "Insert Into #T(FID, FN) Select q.FID, q.FQty From t_Qty q Where q.FID = 1\r\n";
    struct Case {
        const char* query;
        bool early;  // summed before the joins
    };
    const Case cases[] = {
        // A join to a key that is not unique, another to a unique one, a condition on the sum's rows.
        {"select FName, sum(q) as s from (select s.FName, t.FN as q, t.FGroup, p.FTag from #T t left join S "
         "s "
         "on t.FID = s.FID left join P p on t.FID = p.FID where t.FN <> 0) a group by FName order by FName",
         true},
        // Joins nothing reads: to a unique key (which changes no row) and to one that is not unique.
        {"select FName, sum(q) from (select s.FName, t.FN as q from #T t left join S s on t.FID = s.FID left "
         "join S s2 on t.FGroup = s2.FID left join P p on t.FGroup = p.FID) a group by FName order by FName",
         true},
        // An inner join on a key that is null for some rows, BETWEEN, a condition on a joined table.
        {"select a.FName, sum(a.q) from (select s.FName, t.FN as q from #T t join S s on t.FGroup = s.FID "
         "where t.FN between -5 and 20 and s.FName <> 'c') a group by a.FName order by sum(a.q) desc",
         true},
        // Conditions either side of OR stay after the joins; on the summed column they keep every row.
        {"select FName, sum(q) from (select s.FName, t.FN as q from #T t left join S s on t.FID = s.FID "
         "where "
         "t.FID > 2 or s.FName = 'b') a group by FName order by FName",
         true},
        {"select FName, sum(q) from (select s.FName, t.FN as q from #T t left join S s on t.FID = s.FID "
         "where "
         "t.FN > 2 or s.FName = 'b') a group by FName order by FName",
         false},
        // Counted, the summed column read as it is, a column named without its table: left as written.
        {"select FName, count(*), sum(q) from (select s.FName, t.FN as q from #T t left join P p on t.FID = "
         "p.FID left join S s on t.FID = s.FID) a group by FName order by FName",
         false},
        {"select FName, sum(q) from (select s.FName, t.FN as q from #T t left join S s on t.FN = s.FID) a "
         "group by FName order by FName",
         false},
        {"select q, sum(q) from (select t.FN as q from #T t left join S s on t.FID = s.FID) a group by q "
         "order by q",
         false},
        {"select FName, sum(q) from (select s.FName, t.FN as q from #T t left join S s on t.FID = s.FID "
         "where "
         "FGroup > 0) a group by FName order by FName",
         false},
    };
    auto rows = [&](const std::string& batch) {
        std::string out;
        for (auto rs = cn.Execute(batch); !rs->Eof(); rs->MoveNext()) {
            for (int32_t f = 0; f < rs->Fields().Count(); ++f) {
                const Variant v = rs->Fields()[f].Value();
                out += (f > 0 ? "," : "") + (vb::IsNull(v) ? std::string("-") : vb::CStr(v));
            }
            // The sum's kind too (a whole number or not): the values summed must be the ones the table holds.
            if (rs->Fields().Count() > 0) {
                out += ":" + std::to_string(vb::VarType(rs->Fields()[rs->Fields().Count() - 1].Value()));
            }
            out += ";";
        }
        return out;
    };
    const Dialect dialect = GetParam() == adotest::Engine::File ? Dialect::SQLite : Dialect::PostgreSQL;
    for (const auto& [fillings, summed] :
         {std::pair{fill, "SUM(t.FN) AS FN"}, std::pair{joinedFill, "AS tsql_sum1"},
          std::pair{realFill, "AS tsql_sum1"}})
        for (const Case& c : cases) {
            const std::string batch = fillings + c.query + "\r\nDrop Table #T";
            const std::string once = "Set Nocount on\r\n" + batch;
            const Translation t = TranslateTSql(once, dialect);
            ASSERT_EQ(t.statements.size(), 1u) << c.query;
            EXPECT_EQ(t.statements[0].find(summed) != std::string::npos, c.early) << t.statements[0];
            const std::string expected = rows(batch);
            EXPECT_FALSE(expected.empty()) << c.query;
            EXPECT_EQ(rows(once), expected) << c.query;
        }
    // The file's translation that knows a column holds its values as the table would is made again when the
    // column is made anew as another kind.
    if (dialect == Dialect::SQLite) {
        std::string again = realFill + cases[0].query + "\r\nDrop Table #T";
        again.replace(again.find("From R r"), 8, "From R2 r");
        cn.Execute("create table R2 (FID int, FQty decimal(28,10)); insert into R2 values (1, 2), (3, 2.5)");
        EXPECT_EQ(rows("Set Nocount on\r\n" + again), rows(again));
        cn.Execute(
            "drop table R2; create table R2 (FID int, FQty real); insert into R2 values (1, 2), (3, 2.5)");
        EXPECT_EQ(rows("Set Nocount on\r\n" + again), rows(again));
    }
    // An aggregate in the derived table makes it one row (the file's engine takes the bare column): left as
    // written.
    if (dialect == Dialect::SQLite) {
        const std::string batch = fill +
                                  "select c, sum(q) from (select t.FN as q, count(t.FID) as c from #T t) a "
                                  "group by c\r\nDrop Table #T";
        EXPECT_EQ(TranslateTSql("Set Nocount on\r\n" + batch).statements[0].find("SUM(t.FN)"),
                  std::string::npos);
        EXPECT_EQ(rows("Set Nocount on\r\n" + batch), rows(batch));
    }
    // A null in a column the query does not read still fails the batch.
    const std::string negatives = "Insert Into #T(FID, FN) Select FID, -FQty From t_Qty Where FID <= 2";
    std::string nulls = "Set Nocount on\r\n" + fill + cases[0].query + "\r\nDrop Table #T";
    nulls.replace(nulls.find(negatives), negatives.size(),
                  "Insert Into #T(FID, FN, FNote) Select FID, -FQty, FKFDate From t_Qty");
    auto failsOnTheNull = [&](const std::string& batch) {
        std::string message = qavtest::ErrorOf([&] { cn.Execute(batch); }).Description();
        for (char& ch : message) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(message.find("null"), std::string::npos) << message;
    };
    failsOnTheNull(nulls);
    // Also where the rows are summed before the filling's joins, and where the query's own condition would
    // leave the row out (its quantity comes to 0).
    const std::string summedNulls =
        "Set Nocount on\r\n" + table +
        "Insert Into #T(FID, FN, FNote) Select q.FID, q.FQty - 2, q.FKFDate From t_Qty "
        "q Join S s On q.FID = s.FID\r\n" +
        cases[0].query + "\r\nDrop Table #T";
    ASSERT_NE(TranslateTSql(summedNulls, dialect).statements[0].find("tsql_sum1"), std::string::npos);
    failsOnTheNull(summedNulls);
    std::string kept = summedNulls;
    kept.replace(kept.find("s.FID\r\n"), 7, "s.FID Where q.FKFDate Is Not Null\r\n");
    EXPECT_EQ(rows(kept), rows(kept.substr(kept.find("\r\n") + 2))) << kept;
}

INSTANTIATE_TEST_SUITE_P(Engines, TSqlOnEngines,
                         ::testing::Values(adotest::Engine::File, adotest::Engine::Server),
                         adotest::EngineName);

}  // namespace
}  // namespace ado
