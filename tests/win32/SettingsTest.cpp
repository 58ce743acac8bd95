// Tests of the per-user settings.
#include "win32/Settings.h"

#include <gtest/gtest.h>

#include "runtime/Error.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"
#include "win32/Registry.h"

namespace {

class SettingsTest : public ::testing::Test {
protected:
    ~SettingsTest() override { win32::ResetProcessRegistry(); }  // drops a read-only switch a test set
    // Each test gets a temporary home, so the process store starts on a file of its own.
    qavtest::TempHome home;
};

TEST_F(SettingsTest, MissingSettingGivesTheDefault) {
    // Without a fourth argument, the default is "".
    EXPECT_EQ(win32::GetSetting("QAV", "QAVMIRD", "REFRESH"), "");
    EXPECT_EQ(win32::GetSetting("QAV", "QAVMIRD", "REFRESH", "0"), "0");
}

TEST_F(SettingsTest, SavedSettingOutlivesTheProcessStore) {
    // Settings go under HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>,
    // with the setting's name as the value name.
    win32::SaveSetting("QAV", "QAVMIRD", "REFRESH", "5");
    win32::SaveSetting("GRN", "ToolBar", "ViewFlag", "-1");
    // Resetting the process store before reading shows the values come from the file, and the
    // reads below match app, section and key without regard to case.
    win32::ResetProcessRegistry();
    EXPECT_EQ(win32::GetSetting("qav", "qavmird", "refresh", "0"), "5");
    EXPECT_EQ(win32::GetSetting("GRN", "ToolBar", "ViewFlag"), "-1");
    EXPECT_EQ(win32::GetSetting("GRN", "QAVMIRD", "REFRESH", "0"), "0");  // another application's section
    EXPECT_EQ(win32::ProcessRegistry().GetValue(
                  "HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\QAV\\QAVMIRD", "REFRESH"),
              "5");
}

TEST_F(SettingsTest, NamesThatCannotBeASettingAreInvalid) {
    struct Case {
        const char *app, *section, *key;
    };
    // An empty part, or a backslash in the app or section name, is invalid, because a backslash
    // there would change the key path, as "..\..\HVReg" would.
    for (Case c : {Case{"", "S", "K"}, Case{"A", "", "K"}, Case{"A", "S", ""}, Case{"A\\B", "S", "K"},
                   Case{"A", "..\\..\\HVReg", "K"}}) {
        EXPECT_EQ(qavtest::ErrorOf([&] { win32::SaveSetting(c.app, c.section, c.key, "1"); }).Number(),
                  vb::ErrNum::InvalidProcedureCall)
            << c.app << " / " << c.section << " / " << c.key;
        EXPECT_EQ(qavtest::ErrorOf([&] { win32::GetSetting(c.app, c.section, c.key); }).Number(),
                  vb::ErrNum::InvalidProcedureCall);
    }
    // A backslash is allowed in the key because it is only a value name; this read raises nothing
    // and gives the default.
    EXPECT_EQ(win32::GetSetting("A", "S", "key\\with\\backslashes", "ok"),
              "ok");  // a value name may hold "\"
}

TEST_F(SettingsTest, SettingThatCannotBeWrittenRaisesAndKeepsTheOldValue) {
    // When a write is refused it raises PermissionDenied, and the value saved before is what
    // GetSetting still reads.
    win32::SaveSetting("GRN", "QAVLogin", "RegVoke", "1");
    win32::ProcessRegistry().SetReadOnly(true);
    EXPECT_EQ(qavtest::ErrorOf([] { win32::SaveSetting("GRN", "QAVLogin", "RegVoke", "2"); }).Number(),
              vb::ErrNum::PermissionDenied);
    EXPECT_EQ(win32::GetSetting("GRN", "QAVLogin", "RegVoke"), "1");
}

}  // namespace
