// Tests of the INI reader.
#include "win32/Ini.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary home folder, and Write puts the file there. Tests that read
// more than one file pass a name so the files stay apart.
class IniTest : public ::testing::Test {
protected:
    // Binary mode writes the bytes exactly as given, so "\r\n" endings and bytes that are not
    // UTF-8 reach the reader unchanged. The stream is a temporary, so it is flushed and closed at
    // the end of the statement, before the caller opens the file.
    fs::path Write(std::string_view bytes, const char* name = "QAVBaseScheme.ini") {
        fs::path file = home.path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    qavtest::TempHome home;
};

TEST_F(IniTest, ReadsValuesWithTheProfileReadersRules) {
    fs::path file = Write(
        "orphan=before any section\r\n"
        "; a comment=not a key\r\n"
        "[Version]\r\n"
        "AppType=11\r\n"
        "  OEM  =   1   \r\n"
        "AppName=\"  quoted name  \"\r\n"
        "Single='x'\r\n"
        "Unmatched=\"abc\r\n"
        "Lone=\"\r\n"
        "Mixed=\"abc'\r\n"
        "Formula=a=b\r\n"
        "Inline=1 ; stays\r\n"
        "Empty=\r\n"
        "NoValue\r\n"
        "appType=2\r\n"
        "[ industry ]\r\n"
        "industryID=3\r\n"
        "industryName=\t 米德行业 \t\r\n"
        "[Broken\r\n"
        "Demo=1\r\n"
        "[VERSION]\r\n"
        "HangYeType=7\r\n");
    // One IniFile is built and queried for every case, while GetPrivateProfileString gets the path
    // each time; the loop checks that both readers give the same answer.
    win32::IniFile ini(file);
    struct Case {
        const char *section, *key, *expected;
    };
    // The cases trace the rules. Blanks around key and value are cut, and lookups trim and ignore
    // case too. A matched pair of double or single quotes is removed and the blanks inside are
    // kept, while an unmatched or mixed quote stays literal. Only the first "=" splits the line,
    // and an inline ";" belongs to the value. A line without "=" is no key. Duplicate keys and
    // sections keep their first occurrence. Lines before any section belong to the "" section.
    for (Case c : {
             Case{"Version", "AppType", "11"},  // the first of two keys of one name
             Case{"version", "apptype", "11"},
             Case{"Version", "OEM", "1"},
             Case{"Version", " oem ", "1"},
             Case{"Version", "AppName", "  quoted name  "},
             Case{"Version", "Single", "x"},
             Case{"Version", "Unmatched", "\"abc"},
             Case{"Version", "Lone", "\""},
             Case{"Version", "Mixed", "\"abc'"},
             Case{"Version", "Formula", "a=b"},
             Case{"Version", "Inline", "1 ; stays"},
             Case{"Version", "Empty", ""},
             Case{"Version", "NoValue", "<default>"},
             Case{"Version", "; a comment", "<default>"},
             Case{"Version", "HangYeType", "<default>"},  // only the first section of a name counts
             Case{"Version", "Missing", "<default>"},
             Case{"INDUSTRY", "industryName", "米德行业"},
             Case{"industry", "Demo", "1"},  // a section line without "]" starts no section
             Case{"Missing", "AppType", "<default>"},
             Case{"", "orphan", "before any section"},
         }) {
        // The section and key are streamed into the failure message so a failing case can be found
        // in the table.
        EXPECT_EQ(ini.GetString(c.section, c.key, "<default>"), c.expected) << c.section << " / " << c.key;
        EXPECT_EQ(win32::GetPrivateProfileString(c.section, c.key, "<default>", file), c.expected);
    }
    // Find tells an absent key from a present empty one: "NoValue" has no "=" and so is absent,
    // while "Empty=" is a key whose value is "".
    EXPECT_FALSE(ini.Find("Version", "NoValue"));
    EXPECT_EQ(ini.Find("Version", "Empty"), "");
}

// A missing path and a folder with an INI name both count as no file. The default then comes back
// with trailing blanks and tabs cut and leading ones kept, so "  name \t " gives "  name".
TEST_F(IniTest, MissingFileGivesTheDefaultWithoutTrailingBlanks) {
    fs::create_directory(home.path() / "folder.ini");
    for (const fs::path& file : {home.path() / "none.ini", home.path() / "folder.ini"}) {
        EXPECT_EQ(win32::GetPrivateProfileString("Version", "AppType", "0", file), "0");
        EXPECT_EQ(win32::GetPrivateProfileString("Version", "AppName", "  name \t ", file), "  name");
        EXPECT_EQ(win32::GetPrivateProfileString("Version", "AppName", "", file), "");
    }
}

// The result fits a buffer counted in characters with one place held back, so a size of 255 gives
// 254 characters, sizes 1 and 0 give "", and the default size gives 255. Each Chinese character is
// 3 UTF-8 bytes, so 255 of them are 765 bytes and none is split. The quotes are removed before the
// cut, so the quoted value still gives 255 letters. The default value is cut the same way, while
// Find returns all 300.
TEST_F(IniTest, ValuesAreCutToTheBufferInCharacters) {
    std::string ascii(300, 'a');
    std::string chinese;
    for (int i = 0; i < 300; ++i) chinese += "账";
    fs::path file = Write("[S]\nascii=" + ascii + "\nchinese=" + chinese + "\nquoted=\"" + ascii + "\"\n");
    win32::IniFile ini(file);
    EXPECT_EQ(ini.GetString("S", "ascii", ""), std::string(255, 'a'));
    EXPECT_EQ(ini.GetString("S", "ascii", "", 255), std::string(254, 'a'));
    EXPECT_EQ(ini.GetString("S", "quoted", ""), std::string(255, 'a'));
    EXPECT_EQ(ini.GetString("S", "chinese", ""), chinese.substr(0, 255 * 3));
    EXPECT_EQ(ini.GetString("S", "missing", ascii), std::string(255, 'a'));
    EXPECT_EQ(ini.GetString("S", "ascii", "", 1), "");
    EXPECT_EQ(ini.GetString("S", "ascii", "", 0), "");
    EXPECT_EQ(ini.Find("S", "ascii"), ascii);
}

// Plain UTF-8, UTF-8 after a byte order mark and code page 936 bytes must all come back as the
// same UTF-8 text.
TEST_F(IniTest, DecodesTheEncodingsTheSuiteWrote) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // "[industry]" / "industryName=中文" in each encoding.
    for (const Case& c : {
             Case{"utf8.ini", "[industry]\nindustryName=中文\n"},
             Case{"bom.ini", "\xEF\xBB\xBF[industry]\nindustryName=中文\n"},
             Case{"gbk.ini", "[industry]\r\nindustryName=\xD6\xD0\xCE\xC4\r\n"},
         })
        EXPECT_EQ(win32::GetPrivateProfileString("industry", "industryName", "", Write(c.bytes, c.name)),
                  "中文")
            << c.name;
    // A byte that is not code page 936 either does not take the rest of the file with it.
    fs::path broken = Write("[industry]\nindustryName=\xD6\xD0\xFF\nindustryID=3\n", "broken.ini");
    // "\xD6\xD0" still decodes to the first character, and the stray "\xFF" becomes one substitute
    // character instead of failing the line.
    EXPECT_EQ(win32::GetPrivateProfileString("industry", "industryName", "", broken), "中\xEF\xBF\xBD");
    // The key on the next line still reads, so a bad byte only spoils its own value.
    EXPECT_EQ(win32::GetPrivateProfileString("industry", "industryID", "0", broken), "3");
}

}  // namespace
