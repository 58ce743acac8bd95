// Tests of the foundation library's global object and its registry object.
#include "suite/zpl/ZPLGlobal.h"

#include <gtest/gtest.h>

#include "com/Object.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"
#include "win32/Registry.h"
#include "win32/Settings.h"

namespace {

using vb::Variant;

TEST(ZPLGlobal, OneObjectPerProcessWithOneRegistryObject) {
    auto global = zpl::ZPLGlobal::Instance();
    // Instance gives the same object on every call until Reset.
    EXPECT_EQ(global, zpl::ZPLGlobal::Instance());
    com::Object late(global);
    EXPECT_EQ(com::Object(late.get("Registry")).ptr(), global->Registry());
    // Member names are matched without regard to case, and both spellings give the one registry
    // object.
    EXPECT_EQ(com::Object(late.get("registry")).ptr(), com::Object(late.get("Registry")).ptr());
    zpl::ZPLGlobal::Reset();
    // After Reset, Instance makes a new object.
    EXPECT_NE(zpl::ZPLGlobal::Instance(), global);
}

TEST(ZPLGlobal, FormatStringPutsEachArgumentInItsPlace) {
    std::vector<Variant> ten;
    // Ten arguments a1..a10 let %10 and %11 show whether the digits after % are read as one
    // number.
    for (int i = 1; i <= 10; ++i) ten.emplace_back("a" + std::to_string(i));
    struct Case {
        const char* text;
        std::vector<Variant> args;
        const char* expected;
    };
    // All digits after % form one number, so %10 is the tenth argument, not %1 followed by "0". A
    // number without a matching argument (%11, %3, %0, the twenty-digit one) stays as written. A
    // leading zero still counts, so %01 is %1. A % without digits is kept. Null and Empty
    // arguments become empty text.
    const std::vector<Case> cases = {
        {"%1年第%2期", {2026, 12}, "2026年第12期"},
        {"%2-%1-%2", {vb::Integer(1), "二"}, "二-1-二"},
        {"%10|%1|%11", ten, "a10|a1|%11"},
        {"%10 %1", {"x"}, "%10 x"},
        {"%3 and %0", {1, 2}, "%3 and %0"},
        {"%1 %2", {"%2", "y"}, "%2 y"},  // a replacement is not scanned again
        {"100% of %1%", {12.5}, "100% of 12.5%"},
        {"%%1%", {true}, "%True%"},
        {"%01", {"one"}, "one"},
        {"%99999999999999999999", {"x"}, "%99999999999999999999"},
        {"[%1][%2]", {vb::Null, Variant()}, "[][]"},
        {"", {1}, ""},
        {"no placeholders", {}, "no placeholders"},
    };
    for (const auto& c : cases) EXPECT_EQ(zpl::ZPLGlobal::FormatString(c.text, c.args), c.expected) << c.text;
}

TEST(ZPLGlobal, FormatStringLateBoundTakesAnArrayOrSeparateArguments) {
    com::Object global(zpl::ZPLGlobal::Instance());
    // An array as the only argument after the text is spread into the arguments, with the same
    // result as separate ones.
    EXPECT_EQ(global.call("FormatString", "%1年第%2期", vb::MakeArray({2026, vb::Integer(12)})),
              Variant("2026年第12期"));
    EXPECT_EQ(global.call("FormatString", "%2/%1", "a", "b"), Variant("b/a"));
    // With no arguments, the placeholder stays as written.
    EXPECT_EQ(global.call("FormatString", "%1"), Variant("%1"));
}

class ZPLRegistryTest : public ::testing::Test {
protected:
    ~ZPLRegistryTest() override { win32::ResetProcessRegistry(); }  // drops a read-only switch a test set
    qavtest::TempHome home;
    // The registry object is reached late-bound through the global's Registry property, as scripts
    // reach it.
    com::Object reg{com::Object(com::Object(zpl::ZPLGlobal::Instance()).get("Registry"))};
};

TEST_F(ZPLRegistryTest, SettingsRoundTripWithOptionalDefault) {
    // A missing setting reads "" without a default, and the default when one is given.
    EXPECT_EQ(reg.call("GetSetting", "GRN", "ToolBar", "ViewFlag"), Variant(""));
    EXPECT_EQ(reg.call("GetSetting", "GRN", "ToolBar", "ViewFlag", "1"), Variant("1"));
    reg.call("SaveSetting", "GRN", "ToolBar", "ViewFlag", -1);
    // The number -1 is stored and read back as the text "-1".
    EXPECT_EQ(reg.call("GetSetting", "GRN", "ToolBar", "ViewFlag", "1"), Variant("-1"));
    EXPECT_EQ(win32::GetSetting("GRN", "ToolBar", "ViewFlag"), "-1");  // the runtime's settings, same store
}

TEST_F(ZPLRegistryTest, SaveSettingRaisesWhenTheStoreCannotBeWritten) {
    win32::ProcessRegistry().SetReadOnly(true);
    // With the store read-only, SaveSetting raises PermissionDenied and writes nothing, as the
    // next read returning the default shows.
    EXPECT_EQ(qavtest::ErrorOf([&] { reg.call("SaveSetting", "GRN", "QAVLogin", "RegVoke", "1"); }).Number(),
              vb::ErrNum::PermissionDenied);
    EXPECT_EQ(reg.call("GetSetting", "GRN", "QAVLogin", "RegVoke", "none"), Variant("none"));
}

TEST_F(ZPLRegistryTest, ValuesByFullKeyPathWithTheCallersHolder) {
    const char* key = "HKEY_CURRENT_USER\\SoftWare\\HalVex\\HVReg\\PC-1\\5\\";
    // The number 5 is stored and read back as the text "5".
    reg.call("SetValue", key, "cDatabaseName", 5);
    reg.call("SetValue", "HKEY_CLASSES_ROOT\\QAVSvrmgr.clsAct\\Clsid", "", "{C1A55-1D}");

    Variant holder = "untouched";
    EXPECT_EQ(reg.call("GetValue", key, "cDatabaseName", com::ByRef(holder)), Variant(true));
    EXPECT_EQ(holder, Variant("5"));
    // HKCR stands for HKEY_CLASSES_ROOT, and key paths match without regard to case.
    EXPECT_EQ(reg.call("GetValue", "HKCR\\qavsvrmgr.clsact\\CLSID", "", com::ByRef(holder)), Variant(true));
    EXPECT_EQ(holder, Variant("{C1A55-1D}"));

    holder = "untouched";
    EXPECT_EQ(reg.call("GetValue", key, "MServer", com::ByRef(holder)), Variant(false));
    EXPECT_EQ(reg.call("GetValue", "HKCR\\AppID\\{C1A55-1D}", "RemoteServerName", com::ByRef(holder)),
              Variant(false));
    // Each failed GetValue returns False and leaves the holder as it was.
    EXPECT_EQ(holder, Variant("untouched"));

    std::string text;
    // The typed call also finds the value without the trailing backslash and under a value name in
    // another case.
    EXPECT_TRUE(zpl::ZPLGlobal::Instance()->Registry()->GetValue("HKCU\\SoftWare\\HalVex\\HVReg\\PC-1\\5",
                                                                 "CDATABASENAME", text));
    EXPECT_EQ(text, "5");
    EXPECT_EQ(qavtest::ErrorOf([&] { reg.call("SetValue", "SoftWare\\HalVex", "x", "1"); }).Number(),
              vb::ErrNum::InvalidProcedureCall);  // no root
}

}  // namespace
