// A fresh console process for the dashboard's tests: forms runtime, screen, GDI, process state, and the two
// databases (an account set from the shipped schema, the local file with its delivered rows) as the
// console's connections.
#pragma once

#include <gtest/gtest.h>

#include "ado/ConsoleDatabases.h"
#include "forms/Interaction.h"
#include "forms/Picture.h"
#include "forms/Runtime.h"
#include "runtime/Strings.h"
#include "startup/ProcessState.h"
#include "suite/common/Common.h"
#include "suite/zpl/Dictionary.h"
#include "win32/Gdi.h"
#include "win32/Registry.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace dashboardtest {

class DashboardTest : public adotest::ConsoleDatabases {
protected:
    void SetUp() override {
        win32::ResetSystemFacts();
        win32::ResetGdi();
        win32::ResetProcessRegistry();
        forms::ResetRuntime();
        // Run by hand the tests find the program's pictures beside the sources, as ctest names them.
        if (!std::getenv("QAV_RESOURCES"))
            forms::SetResourceDir(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                  "resources");
        startup::ResetProcess();
        common::ResetProcess();
        zpl::RegisterClasses();
        ConsoleDatabases::SetUp();
        startup::Process().g_cnMain = main;
        startup::Process().g_cnLocal = local;
    }
    void TearDown() override {
        for (const auto& failure : forms::Script().Failures()) ADD_FAILURE() << failure;
        startup::ResetProcess();
        common::ResetProcess();
        forms::ResetRuntime();
        win32::ResetGdi();
        win32::ResetProcessRegistry();
        win32::ResetSystemFacts();
    }

    void Catalogue(int id, const std::string& name, const std::string& visible = "1") {
        main->Execute(
            "insert into t_Rpt_Content (FRptID, FRptName, FSysName, FOwner, FRptType, FVisibleInList) "
            "values (?, ?, 'GL', 1, 1, ?)",
            {id, name, visible});
    }
    // The report table as the dashboard's load leaves it, with the given reports chosen.
    void ReportTable(std::initializer_list<int> chosen) {
        main->Execute(vb::Trim(adotest::kCreateReportTableScript));
        main->Execute(
            "insert into t_Rpt_Content_Mird (FRptID, FRptName, FSysName, FOwner, FRptType, FVisibleInList) "
            "select FRptID, FRptName, FSysName, FOwner, FRptType, '0' from t_Rpt_Content");
        for (int id : chosen)
            main->Execute("update t_Rpt_Content_Mird set FVisibleInList='1' where FRptID=?", {id});
    }

    static forms::ScriptedInteraction& Script() { return forms::Script(); }
};

}  // namespace dashboardtest
