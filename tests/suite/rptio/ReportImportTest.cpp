// The report import: a checked file into the catalogue, what it says, and files it refuses.
#include "suite/rptio/clsMain.h"

#include <fstream>

#include "../rptcore/ReportSession.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"

namespace suite::rptio {
namespace {

using forms::Script;

// Each test gets its own registry holding the rptio classes, and the ranking ProgID stays
// registered for the fixture's lifetime. A report naming it passes the import's component check,
// while one naming an unregistered ProgID is refused.
class ReportImport : public qavtest::WindowSession {
protected:
    void SetUp() override {
        WindowSession::SetUp();
        Register(registry);
    }
    // Binary mode keeps LF and CRLF endings exactly as given, which kFile relies on. The temporary
    // stream closes at the end of the statement, before the path is typed into the dialog.
    std::string WriteFile(const char* name, const std::string& text) {
        auto path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Runs Import while the dialog is filled with each file in turn and 导入 clicked; the last file may be
    // empty, which cancels.
    com::Object RunImport(std::vector<std::string> files) {
        // The handler is queued before Import shows the form, and it keeps its own copy of the
        // paths. All paths are typed into the one form, so a refused file must leave the form open
        // for the next path.
        Script().OnModal("frmReportImport", [files](forms::Form& form) {
            auto& f = static_cast<frmReportImport&>(form);
            for (const auto& file : files) {
                if (file.empty()) {
                    f.cmdCancel.Click();
                    return;
                }
                f.txtFile.SetText(file);
                f.cmdOK.Click();
            }
        });
        // Version is set before Import, which receives the session's properties and the folder the
        // files are written to.
        com::Object import = registry.Create("QavBXReportInOrOut.clsMain");
        import.put("Version", vb::Integer(3));
        import.call("Import", Props(), folder.string());
        return import;
    }

    std::filesystem::path folder = std::filesystem::path(Demo().Set().databaseFile).parent_path();
    com::Registry registry;
    com::ScopedRegistration component{"QAVCustomRpt.Ranking", [] { return com::Object(); }};
};

constexpr const char* kFile =
    "; two reports\n"
    "[Report]\n"
    "FRptID=9100\n"
    "FRptName=客户回款排行\n"
    "FClassName=QAVCustomRpt.Ranking\n"
    "FSysName=应收款管理\n"
    "FClassParam=Template=Receipts\n"
    "\n"
    "[Report]\r\n"
    "FRptID=2167\r\n"
    "FRptName=销售毛利分析表\r\n"
    "FClassName=QAVCustomRpt.Ranking\r\n";

TEST_F(ReportImport, AddsNewReportsAndUpdatesKnownOnesInOneGo) {
    const double before = Number("SELECT COUNT(*) FROM t_Rpt_Content");
    Script().Answer(forms::vbOK, "新增 1 张，更新 1 张");
    auto import = RunImport({WriteFile("two.txt", kFile)});
    EXPECT_EQ(import.get("HasChanged"), vb::Variant(true));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM t_Rpt_Content"), before + 1);
    auto added = console->Execute(
        "SELECT FRptName, FClassParam, FVisibleInList, FRptType, FIndex FROM t_Rpt_Content WHERE FRptID = "
        "9100");
    ASSERT_EQ(added->RecordCount(), 1);
    EXPECT_EQ(added->Fields()["FRptName"].Value(), vb::Variant("客户回款排行"));
    EXPECT_EQ(added->Fields()["FClassParam"].Value(), vb::Variant("Template=Receipts"));
    EXPECT_EQ(vb::CStr(added->Fields()["FVisibleInList"].Value()), "1");
    // The new report gets the highest FIndex, so it goes to the end of the list.
    EXPECT_EQ(vb::CDbl(added->Fields()["FIndex"].Value()), Number("SELECT MAX(FIndex) FROM t_Rpt_Content"));
    EXPECT_EQ(Scalar("SELECT FRptName FROM t_Rpt_Content WHERE FRptID = 2167"),
              vb::Variant("销售毛利分析表"));

    // The same file again changes nothing.
    Script().Answer(forms::vbOK, "没有需要导入的内容");
    // 9100 now exists and 2167 already carries the file's name, so the run finds nothing to
    // import.
    EXPECT_EQ(RunImport({WriteFile("two.txt", kFile)}).get("HasChanged"), vb::Variant(false));
    ASSERT_EQ(Script().Boxes().size(), 2u);
    EXPECT_EQ(Script().Boxes()[0].icon, forms::vbInformation);
}

TEST_F(ReportImport, ARefusedFileImportsNothingAndTheUserMayCancel) {
    const double before = Number("SELECT COUNT(*) FROM t_Rpt_Content");
    const vb::Variant name = Scalar("SELECT FRptName FROM t_Rpt_Content WHERE FRptID = 2167");
    std::string bad = kFile;
    // 9101 keeps the first section a valid new report, which shows that it is not added either.
    bad.replace(bad.find("9100"), 4, "9101");
    bad.replace(bad.rfind("QAVCustomRpt.Ranking"), 20, "QAVNoSuch.Report");
    Script().Answer(forms::vbOK, "第 9 行: 本机没有报表组件 QAVNoSuch.Report");
    Script().Answer(forms::vbOK, "找不到文件");
    // The bad file comes first, then a path that does not exist, then the empty entry that
    // cancels. Each refusal answers one of the two queued boxes.
    auto import = RunImport({WriteFile("bad.txt", bad), (folder / "missing.txt").string(), ""});
    EXPECT_EQ(import.get("HasChanged"), vb::Variant(false));
    EXPECT_EQ(Number("SELECT COUNT(*) FROM t_Rpt_Content"), before);
    EXPECT_EQ(Scalar("SELECT FRptName FROM t_Rpt_Content WHERE FRptID = 2167"), name);
    ASSERT_EQ(Script().Boxes().size(), 2u);
    EXPECT_EQ(Script().Boxes()[0].icon, forms::vbExclamation);
}

// Each case must throw a DefinitionError whose text contains the fragment, so a fragment that
// stops early still matches. A missing FClassName and an FRptID repeated across sections are
// reported at the section's header line.
TEST(ReportDefinitions, RefuseWhatIsNoDefinition) {
    auto known = [](std::string_view progId) { return progId == "QAV.Known"; };
    const std::pair<const char*, const char*> cases[] = {
        {"", "没有报表定义"},
        {"FRptID=1\n", "第 1 行: 值必须写在 [Report] 段中"},
        {"[Reports]\n", "第 1 行: 未知的段"},
        {"[Report]\nFRptID=x\n", "第 2 行: FRptID 应为"},
        {"[Report]\nFRptID=0\n", "第 2 行: FRptID 应为"},
        {"[Report]\nFRptID=1\nFRptID=2\n", "第 3 行: FRptID 重复"},
        {"[Report]\nFRptID=1\nFRptName=A\n", "第 1 行: 报表缺少 FClassName"},
        {"[Report]\nFRptID=1\nFRptName=A\nFClassName=QAV.Known\nFRptType=3\n", "第 5 行: FRptType 应为"},
        {"[Report]\nFRptID=1\nFRptName=A\nFClassName=QAV.Known\nFColour=red\n", "第 5 行: 未知的项 FColour"},
        {"[Report]\nFRptID=1\nFRptName=A\nFClassName=QAV.Known\n[Report]\nFRptID=1\nFRptName=B\n"
         "FClassName=QAV.Known\n",
         "第 5 行: FRptID 1 重复"},
        {"just text\n", "第 1 行: 应为 名称=值 的形式"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseDefinitions(text, known);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const DefinitionError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // A leading UTF-8 byte-order mark, key names in another case and spaces around '=' are all
    // accepted. An FRptType that is left out comes back as 1.
    auto ok =
        ParseDefinitions("\xEF\xBB\xBF[Report]\nfrptid = 7\nFRptName = 甲\nFClassName=QAV.Known\n", known);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].id, 7);
    EXPECT_EQ(ok[0].name, "甲");
    EXPECT_EQ(ok[0].type, 1);
}

}  // namespace
}  // namespace suite::rptio
