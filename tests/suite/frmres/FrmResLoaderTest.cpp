// The form resource loader: captions and tool tips by control, blanks kept, nothing half done.
#include "suite/frmres/FrmResLoader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "suite/language/Loader.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"

namespace suite::frmres {
namespace {

// A form whose controls cover each case: a label with blanks round its caption, a button with a
// tool tip inside a frame, and a button whose caption has no catalogue line.
class Dialog final : public forms::Form {
public:
    Dialog() {
        SetName("frmRefresh");
        SetCaption("自动刷新设置");
        lblInfo.SetName("lblInfo");
        lblInfo.SetCaption("  刷新间隔 ");
        lblInfo.SetContainer(*this);
        fraBox.SetName("fraBox");
        fraBox.SetCaption("设置");
        fraBox.SetContainer(*this);
        cmdOK.SetName("cmdOK");
        cmdOK.SetCaption("确定");
        cmdOK.SetToolTipText("保存设置");
        cmdOK.SetContainer(fraBox);  // inside a container
        cmdUnknown.SetName("cmdUnknown");
        cmdUnknown.SetCaption("未收录");
        cmdUnknown.SetContainer(*this);
    }
    forms::Label lblInfo;
    forms::Frame fraBox;
    forms::CommandButton cmdOK, cmdUnknown;
};

class FrmResLoaderTest : public ::testing::Test {
protected:
    // Each test starts from a reset forms runtime and writes an English catalogue of tab-separated
    // lines into the temporary home; there is no cht catalogue there.
    FrmResLoaderTest() {
        forms::ResetRuntime();
        Register(registry_);
        std::ofstream(home_.path() / "M7Base.en.txt")
            << "自动刷新设置\tAuto Refresh\n刷新间隔\tInterval\n"
               "设置\tSettings\n确定\tOK\n保存设置\tSave the settings\n";
    }
    ~FrmResLoaderTest() override { forms::ResetRuntime(); }

    // Translates a form through a new loader object, pointing it at the temporary home and the
    // base name M7Base; the result lists the changes applied.
    vb::Variant Load(const vb::Variant& form, const char* code) {
        return registry_.Create("QAVFrmRes.FrmResLoader")
            .call("LoadFrmResStrings", form, code, home_.path().string(), "M7Base", vb::Variant(nullptr));
    }

    qavtest::TempHome home_;
    com::Registry registry_;
    // Lets the name M7ResLoader.Loader resolve to a language::Loader while the fixture lives.
    com::ScopedRegistration loader_{"M7ResLoader.Loader",
                                    [] { return com::Object(com::New<language::Loader>()); }};
};

TEST_F(FrmResLoaderTest, TranslatesEveryCaptionAndToolTipByControlKeepingBlanks) {
    Dialog dlg;
    dlg.Load();
    vb::Variant applied = Load(vb::Long(dlg.hWnd()), "en");
    EXPECT_EQ(dlg.Caption(), "Auto Refresh");
    // The catalogue line is for 刷新间隔 without blanks: the look-up uses the trimmed caption and the
    // blanks are put back around the translation.
    EXPECT_EQ(dlg.lblInfo.Caption(), "  Interval ");
    EXPECT_EQ(dlg.fraBox.Caption(), "Settings");
    EXPECT_EQ(dlg.cmdOK.Caption(), "OK");
    EXPECT_EQ(dlg.cmdOK.ToolTipText(), "Save the settings");
    EXPECT_EQ(dlg.cmdUnknown.Caption(), "未收录");  // not in the catalogue: as designed
    ASSERT_TRUE(vb::IsArray(applied));
    // Each change comes back as name.Property=value in this order, the form first; cmdUnknown,
    // left as designed, has no entry.
    EXPECT_EQ(applied.asArray().items,
              (std::vector<vb::Variant>{"frmRefresh.Caption=Auto Refresh", "lblInfo.Caption=  Interval ",
                                        "fraBox.Caption=Settings", "cmdOK.Caption=OK",
                                        "cmdOK.ToolTipText=Save the settings"}));
}

TEST_F(FrmResLoaderTest, SimplifiedChineseChangesNothing) {
    Dialog dlg;
    dlg.Load();
    EXPECT_TRUE(Load(vb::Long(dlg.hWnd()), "chs").asArray().items.empty());
    EXPECT_EQ(dlg.lblInfo.Caption(), "  刷新间隔 ");
}

TEST_F(FrmResLoaderTest, AMissingCatalogueLeavesTheFormUntouched) {
    Dialog dlg;
    dlg.Load();
    // With no cht catalogue the call fails with FileNotFound, and the captions checked after it
    // show that nothing was changed before the failure.
    EXPECT_EQ(qavtest::ErrorOf([&] { Load(vb::Long(dlg.hWnd()), "cht"); }).Number(),
              vb::ErrNum::FileNotFound);
    EXPECT_EQ(dlg.Caption(), "自动刷新设置");
    EXPECT_EQ(dlg.cmdOK.Caption(), "确定");
}

TEST_F(FrmResLoaderTest, SomethingThatIsNoFormIsRefused) {
    // A string is no window handle and gives TypeMismatch; a Long that is no loaded form's handle
    // gives InvalidProcedureCall.
    EXPECT_EQ(qavtest::ErrorOf([&] { Load("frmRefresh", "en"); }).Number(), vb::ErrNum::TypeMismatch);
    EXPECT_EQ(qavtest::ErrorOf([&] { Load(vb::Long(987654), "en"); }).Number(),
              vb::ErrNum::InvalidProcedureCall);
}

}  // namespace
}  // namespace suite::frmres
