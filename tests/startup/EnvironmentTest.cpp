// The base-scheme INI: editions, OEM builds, industry variants and their errors; the process dictionary, the
// screen scale and the client-cache processes.
#include <cstdlib>
#include <fstream>

#include "startup/QAVPublic.h"
#include "startup/StartupFixture.h"
#include "startup/modDefine.h"
#include "win32/Gdi.h"

namespace startuptest {
namespace {

class EnvironmentTest : public StartupTest {
protected:
    // The system directory points under the test's home, so the common folder is
    // "<home>/system/Common/".
    EnvironmentTest() { setenv(QAVPublic::kSystemDirVariable, (home_.path() / "system").c_str(), 1); }
    ~EnvironmentTest() override { unsetenv(QAVPublic::kSystemDirVariable); }

    void WriteIni(const std::string& text) {
        // Creates the Common folder first so the INI can be written on a fresh home.
        std::filesystem::create_directories(home_.path() / "system" / "Common");
        std::ofstream(home_.path() / "system" / "Common" / QAVPublic::kBaseSchemeIni) << text;
    }
};

TEST_F(EnvironmentTest, WithoutTheIniTheDefaultsApply) {
    EXPECT_EQ(QAVPublic::GetCommonDir(), (home_.path() / "system").string() + "/Common/");
    EXPECT_EQ(QAVPublic::QAV_GetAppType(), 0);
    auto edition = QAVPublic::GetEditionInfo();
    // Without an INI the edition is type 0 with its default name, no OEM, no icon and industry 0,
    // and no box is shown.
    EXPECT_EQ(edition.AppName, "翎川QAV蓝版");
    EXPECT_FALSE(edition.OEM);
    EXPECT_EQ(edition.IconPath, "");
    EXPECT_EQ(QAVPublic::QAV_HangYeType(), 0);
    EXPECT_EQ(modDefine::GetProductTitle(), "翎川QAV蓝版米德报表");
    EXPECT_TRUE(Script().Boxes().empty());
}

TEST_F(EnvironmentTest, EditionNamesFollowTheTable) {
    struct Case {
        int32_t appType;
        const char* name;
    };
    for (const Case& c :
         {Case{0, "翎川QAV蓝版"}, Case{1, "翎川QAV橙版"}, Case{2, "翎川QAV灰版"}, Case{3, "Version Unknown"},
          Case{11, "翎川QAV蓝版-一型"}, Case{12, "翎川QAV蓝版-二型"}}) {
        // The process state is reset before each case because the edition is read only once per
        // process, as the next test shows.
        startup::ResetProcess();
        WriteIni("[Version]\nAppType=" + std::to_string(c.appType) + "\n");
        EXPECT_EQ(QAVPublic::QAV_GetAppType(), c.appType);
        EXPECT_EQ(QAVPublic::GetEditionInfo().AppName, c.name);
    }
}

TEST_F(EnvironmentTest, OemBuildNamesItselfAndTakesItsIconFromTheCommonFolder) {
    // An OEM build takes its quoted AppName without the quotes and its icon from bmp/QAV.ico in
    // the common folder; a HangYeType of "7.9x" reads as 8.
    WriteIni("[Version]\nAppType=1\nOEM=1\nAppName=\"伙伴财务\"\nHangYeType=7.9x\n");
    EXPECT_EQ(QAVPublic::QAV_GetAppType(), 1);
    auto edition = QAVPublic::GetEditionInfo();
    EXPECT_TRUE(edition.OEM);
    EXPECT_EQ(edition.AppName, "伙伴财务");
    EXPECT_EQ(edition.IconPath, QAVPublic::GetCommonDir() + "bmp/QAV.ico");
    EXPECT_EQ(QAVPublic::QAV_HangYeType(), 8);
}

TEST_F(EnvironmentTest, EditionIsReadOnceForTheProcess) {
    WriteIni("[Version]\nAppType=2\n");
    EXPECT_EQ(QAVPublic::QAV_GetAppType(), 2);
    // A changed INI has no effect once the edition has been read.
    WriteIni("[Version]\nAppType=11\n");
    EXPECT_EQ(QAVPublic::QAV_GetAppType(), 2);
}

TEST_F(EnvironmentTest, UnreadableValueShowsWhereAndReadsAgainNextTime) {
    // An unreadable OEM value shows an information box titled "错误" with location and detail, and
    // the app type falls back to 0.
    WriteIni("[Version]\nOEM=x\n");
    Script().Answer(forms::vbOK);
    EXPECT_EQ(QAVPublic::QAV_GetAppType(), 0);
    ASSERT_EQ(Script().Boxes().size(), 1u);
    const auto& box = Script().Boxes()[0];
    EXPECT_TRUE(box.prompt.starts_with("位于：QAV_GetAppType\r\n明细：")) << box.prompt;
    EXPECT_EQ(box.icon, forms::vbInformation);
    EXPECT_EQ(box.title, "错误");

    // A failed read is not kept, so the next call reads the INI again and returns 2.
    WriteIni("[Version]\nAppType=2\nOEM=0\n");
    EXPECT_EQ(QAVPublic::QAV_GetAppType(), 2);
}

TEST_F(EnvironmentTest, IndustryVariantTitlesTheProduct) {
    // The industry name is trimmed of surrounding spaces and becomes the product title; without a
    // name the title is empty.
    WriteIni("[industry]\nindustryID=3\nindustryName=   餐饮米德报表  \nDemo=1\n");
    int16_t id = 0, demo = 0;
    std::string name;
    QAVPublic::QAV_industryType(id, name, demo);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(name, "餐饮米德报表");
    EXPECT_EQ(demo, 1);
    EXPECT_EQ(modDefine::GetProductTitle(), "餐饮米德报表");

    WriteIni("[industry]\nindustryID=3\n");
    EXPECT_EQ(modDefine::GetProductTitle(), "");
}

TEST_F(EnvironmentTest, IndustryValueThatOverflowsKeepsTheCallersValuesAfterIt) {
    // 99999 does not fit the 16-bit Demo, so the error is reported after id and name were set and
    // the caller's demo of -7 is left as it was.
    WriteIni("[industry]\nindustryID=5\nindustryName=行业\nDemo=99999\n");
    Script().Answer(forms::vbOK, "位于：QAV_industryType");
    int16_t id = 0, demo = -7;
    std::string name = "调用者";
    QAVPublic::QAV_industryType(id, name, demo);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(name, "行业");
    EXPECT_EQ(demo, -7);
}

TEST_F(EnvironmentTest, ProcessDictionaryLivesOnTheDesktopWindowUnderTheProcessId) {
    // The dictionary is hung on the desktop window under the process id, so a write through that
    // handle shows up in Process().processDictionary.
    QAVPublic::PublishProcessDictionary();
    auto published = win32::Windows().GetPropObject(win32::GetDesktopWindow(), "4242");
    ASSERT_TRUE(published);
    published.put("", "Shared", 1);
    EXPECT_EQ(startup::Process().processDictionary->Count(), 1);
    published.reset();

    auto dict = startup::Process().processDictionary;
    // Release empties the dictionary and removes the window property; a second release does
    // nothing.
    QAVPublic::ReleaseProcessDictionary();
    EXPECT_EQ(dict->Count(), 0);
    EXPECT_FALSE(win32::Windows().GetPropObject(win32::GetDesktopWindow(), "4242"));
    QAVPublic::ReleaseProcessDictionary();  // twice is harmless
}

TEST_F(EnvironmentTest, ScreenScaleIs96OverTheResolutionOfTheDeviceContext) {
    win32::WindowDesc desc;
    win32::HWND window = win32::Windows().Create(desc);
    win32::HDC hdc = win32::GetDC(window);
    EXPECT_DOUBLE_EQ(QAVPublic::GetDpiScale(hdc, true), 1.0);
    win32::System().dpi = 120;
    // The scale is 96 over the resolution: at 120 it is 96 / 120 = 0.8, and this call also stores
    // it in Process().dpiScale.
    EXPECT_DOUBLE_EQ(QAVPublic::GetDpiScale(hdc, false), 0.8);
    EXPECT_DOUBLE_EQ(startup::Process().dpiScale, 0.8);
    win32::ReleaseDC(window, hdc);
    // A context already released: the screen's resolution, never a division by nothing.
    EXPECT_DOUBLE_EQ(QAVPublic::GetDpiScale(hdc, true), 0.8);
}

TEST_F(EnvironmentTest, ClientCacheProcessesAreEndedAndOthersLeftAlone) {
    // Names match M7ClientCache.exe regardless of case, so 101 and 103 are ended and 102 is left
    // alone; the failure to end 101 does not stop 103.
    win32::System().processSource = [] {
        return std::vector<win32::ProcessInfo>{
            {101, "M7ClientCache.exe", ""}, {102, "qav-console", ""}, {103, "m7clientcache.EXE", ""}};
    };
    std::vector<uint32_t> ended;
    win32::System().terminator = [&](uint32_t pid) {
        ended.push_back(pid);
        return pid != 101;
    };
    QAVPublic::KillClientCacheProcesses();
    EXPECT_EQ(ended, (std::vector<uint32_t>{101, 103}));

    // An error while listing processes is swallowed, and the call returns without ending anything.
    win32::System().processSource = []() -> std::vector<win32::ProcessInfo> {
        throw vb::Error(vb::ErrNum::PermissionDenied);
    };
    EXPECT_NO_THROW(QAVPublic::KillClientCacheProcesses());
}

}  // namespace
}  // namespace startuptest
