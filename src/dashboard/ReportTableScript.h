// The create script of the dashboard's report table, a fixed text of the program: it creates
// t_Rpt_Content_Mird only when no user table of that name exists, so running it again does nothing.
#pragma once

namespace dashboard {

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

}  // namespace dashboard
