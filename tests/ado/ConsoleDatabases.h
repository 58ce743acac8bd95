// The console's two databases for tests: an account set from the shipped schema and the local file with its
// delivered rows, both real SQLite files opened with the strings the console builds.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ado/AdoTestFiles.h"
#include "ado/Connection.h"
#include "support/TempHome.h"

namespace adotest {

// The dashboard's create script of its report table, as the server's script generator writes it.
inline constexpr const char* kCreateReportTableScript =
    "if not exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[t_Rpt_Content_Mird]') and "
    "OBJECTPROPERTY(id, N'IsUserTable') = 1)\r\n"
    " CREATE TABLE [dbo].[t_Rpt_Content_Mird] (\r\n"
    "\t[FRptID] [int] NOT NULL CONSTRAINT [DF_t_Rpt_Content_Mird_FRptID] DEFAULT (-1),\r\n"
    "\t[FRptName] [nvarchar] (600) COLLATE Chinese_PRC_CI_AS NOT NULL ,\r\n"
    "\t[FRptName_Cht] [nvarchar] (600) COLLATE Chinese_PRC_CI_AS NOT NULL CONSTRAINT "
    "[DF_t_Rpt_Content_Mird_FRptName_Cht] DEFAULT (''),\r\n"
    "\t[FRptName_EN] [nvarchar] (600) COLLATE Chinese_PRC_CI_AS NOT NULL CONSTRAINT "
    "[DF_t_Rpt_Content_Mird_FRptName_EN] DEFAULT (''),\r\n"
    "\t[FSysName] [nvarchar] (100) COLLATE Chinese_PRC_CI_AS NOT NULL ,\r\n"
    "\t[FYear] [smallint] NULL ,\r\n"
    "\t[FPeriod] [smallint] NULL ,\r\n"
    "\t[FOwner] [smallint] NOT NULL ,\r\n"
    "\t[FRptType] [smallint] NOT NULL ,\r\n"
    "\t[FRptData] [image] NULL ,\r\n"
    "\t[FPrinterBuf] [image] NULL ,\r\n"
    "\t[FLastOperator] [smallint] NULL ,\r\n"
    "\t[FLastDate] [smalldatetime] NULL ,\r\n"
    "\t[F500] [smallint] NOT NULL CONSTRAINT [DF_t_Rpt_Content_Mird_F500] DEFAULT (0),\r\n"
    "\t[F1001] [smallint] NOT NULL CONSTRAINT [DF_t_Rpt_Content_Mird_F1001] DEFAULT (0),\r\n"
    "\t[FVisibleInList] [char] (1) COLLATE Chinese_PRC_CI_AS NULL CONSTRAINT "
    "[DF_t_Rpt_Content_Mird_FVisibleInList] DEFAULT ('1'),\r\n"
    "\tCONSTRAINT [PK_t_Rpt_Content_Mird] PRIMARY KEY  CLUSTERED \r\n"
    "\t(\r\n"
    "\t\t[FRptID]\r\n"
    "\t)  ON [PRIMARY] \r\n"
    ") ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]\r\n";

inline std::string ReadResource(const std::string& relative) {
    // ctest names the folder; a test run by hand finds it beside the sources.
    const char* root = std::getenv("QAV_RESOURCES");
    const std::filesystem::path base =
        root ? std::filesystem::path(root)
             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "resources";
    std::ifstream in(base / relative, std::ios::binary);
    if (!in) throw std::runtime_error("missing resource " + (base / relative).string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ConsoleDatabases : public ::testing::Test {
protected:
    void SetUp() override {
        accountFile = home.path() / "AIS20260101.db";
        localFile = home.path() / "QAV_Mird.dat";
        MakeDatabase(accountFile, ReadResource("sql/account_schema.sql"));
        MakeDatabase(localFile, ReadResource("sql/local_file.sql"));
        main = Open(AccountConnection(accountFile, "AIS20260101"));
        local = Open(LocalConnection(localFile));
    }

    static ado::ConnectionPtr Open(const std::string& connectionString) {
        auto cn = std::make_shared<ado::Connection>();
        cn->CursorLocation(ado::adUseClient);
        cn->Open(connectionString);
        return cn;
    }

    // The values of one column over every record of a recordset, as text (Null as "<null>").
    static std::vector<std::string> Texts(ado::Recordset& rs, const char* field) {
        std::vector<std::string> out;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            const vb::Variant v = rs.Fields()[field].Value();
            out.push_back(vb::IsNull(v)                     ? "<null>"
                          : v.is(vb::Variant::Kind::String) ? v.asString()
                                                            : "<number>");
        }
        return out;
    }

    // The first field of the first record of a query.
    vb::Variant Scalar(ado::Connection& cn, const std::string& sql) {
        auto rs = cn.Execute(sql);
        return rs->Eof() ? vb::Variant() : rs->Fields()[0].Value();
    }

    qavtest::TempHome home;
    std::filesystem::path accountFile, localFile;
    ado::ConnectionPtr main, local;
};

}  // namespace adotest
