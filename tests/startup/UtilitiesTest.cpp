// Component creation, the two connections and the shared utilities.
#include <stdexcept>

#include "controls/Spread.h"
#include "forms/Types.h"
#include "startup/MdlMain.h"
#include "startup/StartupFixture.h"
#include "startup/WaitCursor.h"
#include "startup/modFunction.h"
#include "support/ErrorOf.h"

namespace startuptest {
namespace {

using modFunction::NzValue;

class UtilitiesTest : public StartupTest {
protected:
    // An account database with the inventory and receivables settings, published as the session's.
    void MakeAccountDatabase(const std::string& rows) {
        auto file = home_.path() / "acct.db";
        // The settings table holds category, key and value texts. The rows argument is raw SQL
        // appended after the CREATE, so an empty string gives an empty table.
        adotest::MakeDatabase(
            file, "CREATE TABLE t_SystemProfile (FCategory TEXT, FKey TEXT, FValue TEXT);" + rows);
        // The published context has only a braced ConnectString and a user name, which is enough
        // for OpenMainConnection to find the account database.
        suite::propsmgr::PropertyTable::Process().Set(
            4242, "PropsString",
            "ConnectString={" + adotest::AccountConnection(file) + "};UserName=Administrator;");
    }
};

TEST_F(UtilitiesTest, CreateObjAddsTheProgIdToTheDescriptionAndKeepsNumberAndSource) {
    qavtest::FakeComponent broken("QAVBroken.Thing");
    broken.FailsToCreate(vb::Error(vb::ErrNum::ObjectError + 4, "QAVBroken", "组件初始化失败"));

    // Nothing in this fixture registers QAVLogMsg.Log, so creation fails with CantCreateObject.
    // The description is the standard text for that number followed by " - " and the ProgID.
    vb::Error missing = qavtest::ErrorOf([] { MdlMain::CreateObj("QAVLogMsg.Log"); });
    EXPECT_EQ(missing.Number(), vb::ErrNum::CantCreateObject);
    EXPECT_EQ(missing.Description(),
              vb::Error(vb::ErrNum::CantCreateObject).Description() + " - QAVLogMsg.Log");

    // A component's own error keeps its number and source; only its description gains the " -
    // ProgID" suffix.
    EXPECT_EQ(qavtest::ErrorOf([] { MdlMain::CreateObj("QAVBroken.Thing"); }),
              vb::Error(vb::ErrNum::ObjectError + 4, "QAVBroken", "组件初始化失败 - QAVBroken.Thing"));
    // With the second argument false, a failure gives false instead of raising. A registered class
    // such as ZPL.Dictionary gives true.
    EXPECT_FALSE(MdlMain::CreateObj("QAVBroken.Thing", false));
    EXPECT_TRUE(MdlMain::CreateObj("ZPL.Dictionary"));

    // A component whose creation fails with an error of its own kind still names itself.
    com::ScopedRegistration odd("QAVOdd.Thing",
                                []() -> com::Object { throw std::runtime_error("磁盘已满"); });
    // An exception that is no vb::Error becomes CantCreateObject with an empty source, and its
    // what() text takes the ProgID suffix.
    EXPECT_EQ(qavtest::ErrorOf([] { MdlMain::CreateObj("QAVOdd.Thing"); }),
              vb::Error(vb::ErrNum::CantCreateObject, "", "磁盘已满 - QAVOdd.Thing"));
}

// Part 0 is the text after "ConnectString={" up to the next brace of either kind. A brace inside
// the path therefore cuts it short ("/a{b}.db" gives "Data Source=/a"), and no ConnectString at
// all gives "".
TEST_F(UtilitiesTest, ConnectionStringIsTheBracedTextOfThePropsString) {
    struct Case {
        const char* props;
        const char* expected;
    };
    for (const Case& c : {
             Case{"ConnectString={Provider=SQLOLEDB.1;Data Source=/a/b.db;Initial Catalog=AIS};UserName=x;",
                  "Provider=SQLOLEDB.1;Data Source=/a/b.db;Initial Catalog=AIS"},
             Case{"ConnectString={Data Source=/a{b}.db;Initial Catalog=AIS};", "Data Source=/a"},
             Case{"UserName=x;", ""},
         }) {
        EXPECT_EQ(modFunction::GetPropPart(c.props, 0), c.expected) << c.props;
    }
    // Items are counted from zero. An index past the last item, or an empty input, gives "" rather
    // than an error.
    EXPECT_EQ(modFunction::SplitItem("a;b", ";", 0), "a");
    EXPECT_EQ(modFunction::SplitItem("a;b", ";", 1), "b");
    EXPECT_EQ(modFunction::SplitItem("a;b", ";", 3), "");
    EXPECT_EQ(modFunction::SplitItem("", ";", 0), "");
}

// Null, Empty and "" are replaced, by "" when no default is given. Zero, false and a lone space
// are values and pass through unchanged.
TEST_F(UtilitiesTest, NzValueReplacesOnlyNullAndTheEmptyText) {
    EXPECT_EQ(NzValue(0), vb::Variant(0));
    EXPECT_EQ(NzValue(vb::Null, 0), vb::Variant(0));
    EXPECT_EQ(NzValue(""), vb::Variant(""));
    EXPECT_EQ(NzValue(vb::Null), vb::Variant(""));
    EXPECT_EQ(NzValue("", "无"), vb::Variant("无"));
    EXPECT_EQ(NzValue(vb::Variant(), 5), vb::Variant(5));
    EXPECT_EQ(NzValue(" ", "无"), vb::Variant(" "));
    EXPECT_EQ(NzValue(false, 1), vb::Variant(false));
}

TEST_F(UtilitiesTest, RecordBecomesADictionaryOfTrimmedTexts) {
    auto rs = ado::Recordset::FromRows(
        {{"FName", ado::adVarWChar},
         {"FPrice", ado::adDouble},
         {"FDate", ado::adDate},
         {"fname", ado::adVarWChar}},
        {{vb::Null, 12.50, vb::DateSerial(2026, 1, 31), " 后者 "}, {"第二行", 1.0, vb::Null, vb::Null}});

    // Fields become keys in field order, and names are matched without regard to case. The first
    // spelling of a name is kept with the last field's value. Each value is turned into trimmed
    // text: doubles in shortest form ("12.5") and dates as year-month-day.
    auto dict = modFunction::RecordToDictionary(*rs);
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->Keys(), (std::vector<std::string>{"FName", "FPrice", "FDate"}));
    EXPECT_EQ(dict->Get("FName"), vb::Variant("后者"));  // the later field of the same name wins
    EXPECT_EQ(dict->Get("FPrice"), vb::Variant("12.5"));
    EXPECT_EQ(dict->Get("FDate"), vb::Variant("2026-01-31"));
    // Reading the record leaves the cursor on the first row.
    EXPECT_EQ(rs->AbsolutePosition(), 1);

    rs->MoveNext();
    rs->MoveNext();
    // Two moves from the first of two rows reach EOF, where no dictionary is made.
    EXPECT_FALSE(modFunction::RecordToDictionary(*rs));
}

TEST_F(UtilitiesTest, ConnectionsOpenWithClientCursorsOrReportFailure) {
    // The local database file does not exist yet, so opening fails.
    EXPECT_FALSE(modFunction::OpenLocalDatabase());
    MakeLocalFile();
    ASSERT_TRUE(modFunction::OpenLocalDatabase());
    // The local connection is kept in process state with client-side cursors, and its source is
    // the data file beside the program.
    auto local = startup::Process().g_cnLocal;
    EXPECT_EQ(local->CursorLocation(), ado::adUseClient);
    EXPECT_EQ(local->DataSource(), (forms::App().Path() / "QAV_Mird.dat").string());

    // This fixture publishes no PropsString until MakeAccountDatabase runs, so there is no connect
    // string to open.
    EXPECT_FALSE(modFunction::OpenMainConnection());  // no login context yet
    MakeAccountDatabase("");
    ASSERT_TRUE(modFunction::OpenMainConnection());
    auto main = startup::Process().g_cnMain;
    EXPECT_EQ(main->State(), ado::adStateOpen);

    // Closing works on the shared connection object itself, which stays in g_cnMain in the closed
    // state. Closing again or passing null does not raise.
    modFunction::CloseConnection(main);
    EXPECT_EQ(startup::Process().g_cnMain->State(), ado::adStateClosed);
    modFunction::CloseConnection(main);  // closing twice is harmless
    modFunction::CloseConnection(nullptr);

    // A failed opening leaves no connection of the earlier login in place.
    ASSERT_TRUE(modFunction::OpenMainConnection());
    main = startup::Process().g_cnMain;
    suite::propsmgr::PropertyTable::Process().Remove(4242, "PropsString");
    EXPECT_FALSE(modFunction::OpenMainConnection());
    EXPECT_NE(startup::Process().g_cnMain, main);
    EXPECT_NE(startup::Process().g_cnMain->State(), ado::adStateOpen);
}

TEST_F(UtilitiesTest, ReceivablesCountAsOpenAfterStartOnlyOutsideTheStartPeriodAndWhenNotClosed) {
    struct Case {
        const char* current;  // CurrentYear, CurrentPeriod
        const char* closed;
        bool expected;
    };
    // Each current text closes the CurrentYear row and adds a CurrentPeriod row inside the INSERT.
    // With the start at year 2026 period 1, only a later period or year counts, and an ARAP Closed
    // value of "1" makes it false.
    for (const Case& c : {Case{"'2026'),('IC','CurrentPeriod','1'", "0", false},
                          Case{"'2026'),('IC','CurrentPeriod','3'", "0", true},
                          Case{"'2026'),('IC','CurrentPeriod','3'", "1", false},
                          Case{"'2027'),('IC','CurrentPeriod','1'", "0", true}}) {
        SCOPED_TRACE(c.current);
        // Removing the file gives each case a database that holds only its own rows.
        std::filesystem::remove(home_.path() / "acct.db");
        MakeAccountDatabase(
            "INSERT INTO t_SystemProfile VALUES ('IC','StartYear','2026'),('IC','StartPeriod','1'),"
            "('IC','CurrentYear'," +
            std::string(c.current) + "),('ARAP','Closed','" + c.closed + "');");
        ASSERT_TRUE(modFunction::OpenMainConnection());
        EXPECT_EQ(modFunction::IsArApOpenAfterStart(), c.expected);
    }
    // None of these cases shows a message box; only missing settings do.
    EXPECT_TRUE(Script().Boxes().empty());
}

TEST_F(UtilitiesTest, MissingSettingRowIsReportedInACriticalBox) {
    // Only StartYear is present, so reading the start or current period fails.
    MakeAccountDatabase("INSERT INTO t_SystemProfile VALUES ('IC','StartYear','2026');");
    ASSERT_TRUE(modFunction::OpenMainConnection());
    Script().Answer(forms::vbOK);
    EXPECT_FALSE(modFunction::IsArApOpenAfterStart());
    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0],
              (forms::MessageBoxRecord{"系统在获取系统启用期间时发生错误！", forms::vbOKOnly,
                                       forms::vbCritical, "翎川提示", forms::vbOK}));
}

// The check passes the session's context to QAVMSystem.System. A raised error or a failed creation
// both give false, and neither shows a box.
TEST_F(UtilitiesTest, ArApInitialisedAsksTheSystemComponentAndIsFalseOnAnyError) {
    suite::propsmgr::PropertyTable::Process().Set(4242, "PropsString", kPropsString);
    qavtest::FakeComponent system("QAVMSystem.System");
    system->Returns("ArApInitialized", true);
    EXPECT_TRUE(modFunction::IsArApInitialized());
    EXPECT_EQ(system->CallsTo("ArApInitialized").at(0).args, std::vector<vb::Variant>{kPropsString});

    system->Raises("ArApInitialized", vb::Error(vb::ErrNum::ObjectError + 1));
    EXPECT_FALSE(modFunction::IsArApInitialized());
    system.FailsToCreate(vb::Error(vb::ErrNum::CantCreateObject));
    EXPECT_FALSE(modFunction::IsArApInitialized());
    EXPECT_TRUE(Script().Boxes().empty());
}

// Wait cursors nest: the hourglass stays until the outermost one is destroyed, and the default
// pointer then returns.
TEST_F(UtilitiesTest, NestedWaitCursorsShowTheHourglassUntilTheOutermostGoes) {
    EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
    {
        WaitCursor outer;
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbHourglass);
        {
            WaitCursor inner;
            EXPECT_EQ(forms::Screen().MousePointer(), forms::vbHourglass);
        }
        EXPECT_EQ(forms::Screen().MousePointer(), forms::vbHourglass);
    }
    EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);
}

TEST_F(UtilitiesTest, MessagesShowTheTextAsReceivedUnderTheUntranslatedTitle) {
    Script().Answer(forms::vbOK);
    Script().Answer(forms::vbOK);
    // The text is shown exactly as given, leading spaces included. ShowMessage uses the critical
    // icon and ShowInfo the information icon, under the same title.
    modFunction::ShowMessage("  出错了", false);
    modFunction::ShowInfo("已保存");
    ASSERT_EQ(Script().Boxes().size(), 2u);
    EXPECT_EQ(Script().Boxes()[0].prompt, "  出错了");
    EXPECT_EQ(Script().Boxes()[0].icon, forms::vbCritical);
    EXPECT_EQ(Script().Boxes()[1].icon, forms::vbInformation);
    EXPECT_EQ(Script().Boxes()[1].title, "翎川提示");
}

TEST_F(UtilitiesTest, HelpWindowsAreClosedAndOthersStay) {
    auto make = [](const char* title) {
        win32::WindowDesc d;
        d.title = title;
        return win32::Windows().Create(d);
    };
    // Help windows are matched by the help title anywhere in their caption, so the index window
    // with a prefix and suffix is closed too.
    win32::HWND help1 = make("翎川QAV蓝版联机帮助_米德报表");
    win32::HWND other = make("记事本");
    win32::HWND help2 = make("索引 - 翎川QAV蓝版联机帮助_米德报表 - 主题");
    // A window with an empty title must neither match nor stop the sweep.
    make("");

    // With these arguments every help window is closed, the other windows stay open, and the call
    // returns true.
    EXPECT_TRUE(modFunction::CloseHelpWindows(0, false));
    EXPECT_FALSE(win32::IsWindow(help1));
    EXPECT_FALSE(win32::IsWindow(help2));
    EXPECT_TRUE(win32::IsWindow(other));
}

TEST_F(UtilitiesTest, WebLinksOpenTheConfiguredSitesAtTheirRoot) {
    std::vector<std::vector<std::string>> opened;
    win32::System().launcher = [&](const std::vector<std::string>& argv) {
        opened.push_back(argv);
        return true;
    };
    // With no setting stored, nothing is launched.
    modFunction::OpenWebLink(0);
    EXPECT_TRUE(opened.empty());

    win32::ProcessRegistry().SetValue(modFunction::kWebKey, modFunction::kProductSiteValue,
                                      " https://product.test");
    win32::ProcessRegistry().SetValue(modFunction::kWebKey, modFunction::kServiceSiteValue,
                                      "HTTP://service.test:8080/help/index.html?x=1");
    // Index 0 opens the product site and 1 the service site. Surrounding spaces are trimmed, the
    // scheme is lower-cased, any path and query are dropped and the root slash is added, and the
    // port is kept. The result is handed to xdg-open.
    modFunction::OpenWebLink(0);
    modFunction::OpenWebLink(1);
    EXPECT_EQ(opened, (std::vector<std::vector<std::string>>{{"xdg-open", "https://product.test/"},
                                                             {"xdg-open", "http://service.test:8080/"}}));

    // A setting that is no web address never reaches the shell.
    opened.clear();
    // Only http or https addresses with a non-empty host free of spaces are launched. Other
    // schemes, plain paths and malformed hosts are dropped without a message.
    for (const char* setting :
         {"/usr/bin/xterm", "file:///etc/passwd", "javascript://x", "https:///path", "https://host name/"}) {
        win32::ProcessRegistry().SetValue(modFunction::kWebKey, modFunction::kProductSiteValue, setting);
        modFunction::OpenWebLink(0);
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(UtilitiesTest, GridGetsTheStandardLook) {
    controls::Spread grid;
    grid.SetMaxCols(3);
    // The standard look fixes column moving, operation mode 3, selection and grid colours, user
    // resizing, a header row height of 22 and the header text "序号" in the corner cell.
    modFunction::InitSpreadGrid(grid);
    EXPECT_FALSE(grid.AllowColMove);
    EXPECT_EQ(grid.OperationMode, 3);
    EXPECT_EQ(grid.SelBackColor, win32::RGB(234, 235, 255));
    EXPECT_EQ(grid.GridColor, win32::RGB(162, 162, 162));
    EXPECT_EQ(grid.UserResize, 1);
    EXPECT_EQ(grid.RowHeight(0), 22);
    EXPECT_EQ(grid.GetText(0, 0), "序号");
}

}  // namespace
}  // namespace startuptest
