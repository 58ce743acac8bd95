// The language setting, the string resource loader and the shipped catalogues.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "forms/Picture.h"
#include "runtime/Strings.h"
#include "runtime/Utf8.h"
#include "suite/language/LangInfo.h"
#include "suite/language/Loader.h"
#include "support/ErrorOf.h"
#include "support/TempHome.h"
#include "win32/Registry.h"

namespace suite::language {
namespace {

using vb::Variant;

// Four parent_path steps go from this file up to the project root, e.g. from
// tests/suite/language/LanguageTest.cpp to the root, whose resources folder is taken.
std::filesystem::path Resources() {
    // ctest names the folder; a test run by hand finds it beside the sources.
    const char* root = std::getenv("QAV_RESOURCES");
    return root ? std::filesystem::path(root)
                : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
                      "resources";
}

// Every text the console passes through its translation, as the console writes it (blanks around a text are
// taken off before the look-up).
const char* const kConsoleTexts[] = {
    "QAV米德报表主控台",
    "翎川QAV蓝版米德报表",
    "翎川提示",
    "组件正在调用服务器......",
    "程序组件正在调用服务器，请稍候......",
    "注册表权限不够，请参考安装目录的帮助文件进行权限配置。",
    "ParamDecoder组件没有注册!",
    "离线数据自动同步参数设置",
    "%1年第%2期",
    "出纳管理：%1年第%2期",
    "系统在获取系统启用期间时发生错误！",
    "就绪",
    "正在装载",
    "自定义;工具栏;命令;工具栏(&A):;新建(&N);重命名(&R);删除(&D);重新设置(&S);类别(&C):;命令(D):;描述;",
    "关闭(&E);新建工具栏;工具栏名称(&N):;确定(&O);取消(&C);重命名工具栏;是否真要删除“%s”工具栏？;",
    "翎川企业级财务软件;该工具栏名已经存在，请输入其他名称。;",
    "宋体",
    "查看",
    "无法进入账套不同的系统中!",
    "科目",
    "币别",
    "凭证字",
    "计量单位",
    "结算方式",
    "全部核算项目",
    "辅助资料",
    "客户",
    "部门",
    "业务员",
    "人民币",
    "美元",
    "港币",
};

// Points the forms runtime at the shipped resources and registers the language components; each
// test gets its own temporary home.
class Language : public ::testing::Test {
protected:
    Language() {
        forms::SetResourceDir(Resources());
        Register(registry_);
    }
    // Each call makes a fresh loader with an empty ResDirectory and the base name M7Base, setting
    // the language last.
    com::Object NewLoader(const char* language) const {
        com::Object loader = registry_.Create("M7ResLoader.Loader");
        loader.put("ResDirectory", "");
        loader.put("ResFileBaseName", "M7Base");
        loader.put("LanguageID", language);
        return loader;
    }
    // Binary mode writes the bytes as given, so CRLF line ends and a byte order mark reach the
    // file unchanged.
    static void WriteFile(const std::filesystem::path& file, std::string_view text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    qavtest::TempHome home_;
    com::Registry registry_;
};

TEST_F(Language, TheSuitesLanguageComesFromTheUsersSetting) {
    com::Object info = registry_.Create("QAVLangInfo.LangInfo");
    EXPECT_EQ(info.get("CurrentLanguage"), Variant("chs"));  // nothing chosen yet
    // Stored value and the code it must read as: case is ignored, Traditional regions map to cht,
    // English variants to en, and anything else, empty included, to chs.
    const std::pair<const char*, const char*> stored[] = {
        {"cht", "cht"},  {"EN", "en"},     {"zh_TW", "cht"}, {"zh-Hant-HK", "cht"},
        {"en-US", "en"}, {"zh-CN", "chs"}, {"fr", "chs"},    {"", "chs"},
    };
    // Each value is written straight into the registry and read back through the same object, so
    // the setting is read afresh on every get.
    for (auto [value, code] : stored) {
        win32::ProcessRegistry().SetValue(kLanguageKey, kLanguageValue, value);
        EXPECT_EQ(info.get("CurrentLanguage"), Variant(code)) << value;
    }
    // Setting normalises the value before storing it, zh-HK becoming cht; an unknown language is
    // refused and the stored cht stays.
    info.put("CurrentLanguage", "zh-HK");
    EXPECT_EQ(win32::ProcessRegistry().GetValue(kLanguageKey, kLanguageValue), "cht");
    EXPECT_EQ(qavtest::ErrorOf([&] { info.put("CurrentLanguage", "klingon"); }).Number(),
              vb::ErrNum::InvalidPropertyValue);
    EXPECT_EQ(info.get("CurrentLanguage"), Variant("cht"));
}

TEST_F(Language, TextsComeBackInTheLoadersLanguage) {
    // Language, text handed in, text expected: chs and texts without a catalogue line come back
    // unchanged, and an empty text stays empty.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"chs", "  就绪 ", "  就绪 "},  // byte for byte, blanks and all
        {"chs", "无人知晓的文字", "无人知晓的文字"},
        {"en", "就绪", "Ready"},
        {"en", "%1年第%2期", "Year %1, Period %2"},
        {"cht", "翎川提示", "翎川提示"},
        {"cht", "就绪", "就緒"},
        {"cht", "注册表权限不够，请参考安装目录的帮助文件进行权限配置。",
         "註冊表權限不夠，請參考安裝目錄的幫助文件進行權限配置。"},
        {"en", "无人知晓的文字", "无人知晓的文字"},  // not in the catalogue: unchanged
        {"cht", "", ""},
    };
    for (auto [language, text, expected] : cases)
        EXPECT_EQ(NewLoader(language).call("LoadString", text), Variant(expected)) << language << " " << text;
}

// The loader keeps no language of its own: the same object answers in Chinese, then in English
// once the setting says en.
TEST_F(Language, AnEmptyLanguageFollowsTheSuitesSetting) {
    com::Object loader = NewLoader("");
    EXPECT_EQ(loader.call("LoadString", "查看"), Variant("查看"));
    win32::ProcessRegistry().SetValue(kLanguageKey, kLanguageValue, "en");
    EXPECT_EQ(loader.call("LoadString", "查看"), Variant("View"));
}

TEST_F(Language, BothCataloguesCoverEveryConsoleTextAndKeepItsShape) {
    // Each translation must split into as many ;-separated parts as its text and carry the same
    // placeholders, e.g. %1年第%2期 and Year %1, Period %2 both give {%1, %2}.
    auto parts = [](std::string_view s) { return vb::Split(s, ";").items.size(); };
    // Searching again from one past each hit counts every occurrence, so a text with %s twice must
    // keep it twice.
    auto placeholders = [](std::string_view s) {
        std::multiset<std::string> found;
        for (const char* p : {"%1", "%2", "%s"})
            for (size_t at = s.find(p); at != std::string_view::npos; at = s.find(p, at + 1)) found.insert(p);
        return found;
    };
    for (const char* code : {"en", "cht"}) {
        Catalogue catalogue = Catalogue::Read(Catalogue::FileFor(Resources() / "lang", "M7Base", code));
        for (const char* text : kConsoleTexts) {
            const std::string* translation = catalogue.Find(text);
            ASSERT_NE(translation, nullptr) << code << ": " << text;
            EXPECT_EQ(parts(*translation), parts(text)) << code << ": " << *translation;
            EXPECT_EQ(placeholders(*translation), placeholders(text)) << code << ": " << *translation;
        }
    }
}

TEST_F(Language, TheTraditionalCatalogueIsTheCharacterTableAppliedToTheEnglishCataloguesTexts) {
    // A text added to the English catalogue without running scripts/make-cht-catalogue shows up here.
    std::map<std::u32string, std::u32string> table;
    // Each line of the table is a source and its replacement, separated by a tab, with # lines
    // skipped; look-ups below are made one character at a time.
    std::ifstream in(Resources() / "lang" / "s2t.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        table[vb::utf8::Decode(line.substr(0, tab))] = vb::utf8::Decode(line.substr(tab + 1));
    }
    std::ifstream en(Resources() / "lang" / "M7Base.en.txt");
    Catalogue cht = Catalogue::Read(Resources() / "lang" / "M7Base.cht.txt");
    size_t texts = 0;
    for (std::string line; std::getline(en, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::string text = line.substr(0, line.find('\t'));
        std::u32string converted;
        // Every character of the English line's source text is replaced through the table or kept,
        // e.g. 就绪 becomes 就緒 as the cht case above expects.
        for (char32_t c : vb::utf8::Decode(text)) {
            auto it = table.find(std::u32string(1, c));
            converted += it == table.end() ? std::u32string(1, c) : it->second;
        }
        const std::string* translation = cht.Find(text);
        ASSERT_NE(translation, nullptr) << text;
        EXPECT_EQ(*translation, vb::utf8::Encode(converted)) << text;
        ++texts;
    }
    // Equal counts mean the Traditional catalogue holds no line the English one lacks.
    EXPECT_EQ(cht.Size(), texts);
}

TEST_F(Language, AMissingOrBrokenCatalogueFailsTheLookUpNotTheSetUp) {
    com::Object loader = NewLoader("en");
    // The failure must come at LoadString, not when ResDirectory is set; the temporary home has no
    // catalogue yet.
    loader.put("ResDirectory", home_.path().string());
    EXPECT_EQ(qavtest::ErrorOf([&] { loader.call("LoadString", "就绪"); }).Number(),
              vb::ErrNum::FileNotFound);

    const std::pair<const char*, const char*> broken[] = {
        {"就绪 Ready\n", ":1: expected"},
        {"# note\n就绪\tReady\tagain\n", ":2: expected"},
        {"就绪\t\n", ":1: empty"},
        {"就绪\tReady\n就绪\tReady again\n", ":2: the text is given twice"},
        {"就绪\tRe\\ady\n", ":1: unknown escape"},
        {"\xE5\xB0\tReady\n", ":1: not UTF-8"},
    };
    for (auto [text, where] : broken) {
        WriteFile(home_.path() / "M7Base.en.txt", text);
        // Unload drops the catalogue read before, so each broken content is read anew.
        loader.call("Unload");
        vb::Error e = qavtest::ErrorOf([&] { loader.call("LoadString", "就绪"); });
        EXPECT_EQ(e.Number(), kBadCatalogue) << text;
        EXPECT_NE(e.Description().find(std::string("M7Base.en.txt") + where), std::string::npos)
            << e.Description();
    }

    WriteFile(home_.path() / "M7Base.en.txt", "\xEF\xBB\xBF就绪\tRe\\tady\r\n\r\n查看\tView\\\\All\r\n");
    loader.call("Unload");
    EXPECT_EQ(loader.call("LoadString", "就绪"), Variant("Re\tady"));
    EXPECT_EQ(loader.call("LoadString", "查看"), Variant("View\\All"));
    WriteFile(home_.path() / "M7Base.en.txt", "就绪\tReady\n");
    EXPECT_EQ(loader.call("LoadString", "就绪"), Variant("Re\tady"));  // read once ...
    loader.call("Unload");
    EXPECT_EQ(loader.call("LoadString", "就绪"), Variant("Ready"));  // ... until unloaded
}

TEST_F(Language, NamesThatWouldReachOutsideTheFolderAreRefused) {
    com::Object loader = NewLoader("en");
    // Base names that could climb out of the folder or into another, one with a dot, and the empty
    // name are each refused.
    for (const char* name : {"../M7Base", "M7Base/x", "M7.Base", ""})
        EXPECT_EQ(qavtest::ErrorOf([&] { loader.put("ResFileBaseName", name); }).Number(),
                  vb::ErrNum::InvalidPropertyValue)
            << name;
    EXPECT_EQ(qavtest::ErrorOf([&] { loader.put("LanguageID", "../../x"); }).Number(),
              vb::ErrNum::InvalidPropertyValue);
    EXPECT_EQ(loader.get("ResFileBaseName"), Variant("M7Base"));
    // The language code is trimmed and lower-cased and its region dropped: " EN-gb " is stored as
    // en.
    loader.put("LanguageID", " EN-gb ");
    EXPECT_EQ(loader.get("LanguageID"), Variant("en"));
}

}  // namespace
}  // namespace suite::language
