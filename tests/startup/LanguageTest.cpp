// Translation: the language of the suite, blanks around a text, failures of the loader, a pending error.
#include "forms/Form.h"
#include "runtime/Conversion.h"
#include "startup/StartupFixture.h"
#include "startup/mdlLanguage.h"

namespace startuptest {
namespace {

class LanguageTest : public StartupTest {
protected:
    // The catalogue knows only two texts; LoadString returns any other text unchanged, and Unload
    // is scripted so the loader can be released.
    LanguageTest() {
        // A small English catalogue; any other text is not in it and comes back as given.
        loader_->Runs("LoadString", [](com::Args& a) -> vb::Variant {
            std::string text = vb::CStr(a[0]);
            if (text == "翎川提示") return "Halvex Prompt";
            if (text == "就绪") return "Ready";
            return text;
        });
        loader_->Returns("Unload", vb::Variant());
    }
    // Sets the value the language component reports as CurrentLanguage.
    void SetLanguage(const char* code) { langInfo_->Returns("CurrentLanguage", code); }

    // Each fake is registered under its prog id for the life of the fixture and counts how many
    // objects were created from it.
    qavtest::FakeComponent langInfo_{"QAVLangInfo.LangInfo"};
    qavtest::FakeComponent loader_{"M7ResLoader.Loader"};
};

TEST_F(LanguageTest, SimplifiedChineseComesBackByteForByteWithoutTheLoader) {
    SetLanguage("chs");
    // Empty, blank and tab-padded texts also come back unchanged.
    for (const char* text : {"翎川提示", "  就绪 ", "", "   ", "\t制表\t"})
        EXPECT_EQ(mdlLanguage::LoadText(text), text);
    EXPECT_EQ(loader_.Created(), 0);
    // Five lookups create the language component only once, so the language is cached.
    EXPECT_EQ(langInfo_.Created(), 1);  // asked once for the process
}

TEST_F(LanguageTest, TranslationKeepsTheBlanksAroundTheText) {
    SetLanguage("en");
    struct Case {
        const char* text;
        const char* expected;
    };
    // Untranslated, empty and blank-only texts come back exactly as given.
    for (const Case& c : {Case{"翎川提示", "Halvex Prompt"}, Case{"  就绪 ", "  Ready "},
                          Case{"没有译文", "没有译文"}, Case{"", ""}, Case{"    ", "    "}}) {
        EXPECT_EQ(mdlLanguage::LoadText(c.text), c.expected) << c.text;
    }
    // Blank texts never reach the loader; the loader hears the text without its blanks.
    auto calls = loader_->CallsTo("LoadString");
    // Three calls: the two catalogue texts and the untranslated one; the empty and blank texts
    // were skipped.
    ASSERT_EQ(calls.size(), 3u);
    // The second call received the trimmed text; the blanks were restored around "Ready" (two in
    // front, one behind).
    EXPECT_EQ(calls[1].args[0], vb::Variant("就绪"));
    EXPECT_EQ(loader_->ValueOf("LanguageID"), vb::Variant("en"));
    EXPECT_EQ(loader_->ValueOf("ResFileBaseName"), vb::Variant("M7Base"));
}

TEST_F(LanguageTest, MissingLanguageComponentMeansSimplifiedChinese) {
    // With no language component registered, the language falls back to the simplified code and
    // texts pass through untouched.
    com::Registry::Process().Unregister("QAVLangInfo.LangInfo");
    EXPECT_EQ(mdlLanguage::GetLanguageID(), mdlLanguage::kChs);
    EXPECT_EQ(mdlLanguage::LoadText(" 就绪"), " 就绪");
}

TEST_F(LanguageTest, FailingLoaderGivesTheTextAsWrittenAndLeavesTheCallersErrorAlone) {
    SetLanguage("cht");
    loader_->Raises("LoadString",
                    vb::Error(vb::ErrNum::FileNotFound, "M7ResLoader.Loader", "找不到资源文件"));
    const vb::Error callers(vb::ErrNum::InvalidProcedureCall, "HvMainNew.MDIMain", "调用者的错误", "help.chm",
                            77);
    // The caller's error is thrown and is still being handled while LoadText runs against a loader
    // that raises.
    try {
        throw callers;
    } catch (const vb::Error&) {
        EXPECT_EQ(mdlLanguage::LoadText(" 翎川提示  "), " 翎川提示  ");
        try {
            // Rethrows the error being handled, which must still equal the caller's error in every
            // field, including help file and context 77.
            throw;
        } catch (const vb::Error& pending) {
            EXPECT_EQ(pending, callers);
        }
    }
}

TEST_F(LanguageTest, InitLanguageMakesAFreshLoaderInTheSuitesLanguage) {
    SetLanguage("cht");
    // An empty code takes the suite's language.
    com::Object first = mdlLanguage::InitLanguage("");
    EXPECT_EQ(loader_->ValueOf("LanguageID"), vb::Variant("cht"));
    EXPECT_EQ(mdlLanguage::GetLanguageID(), mdlLanguage::kCht);
    // No loader existed yet, so nothing was unloaded.
    EXPECT_TRUE(loader_->CallsTo("Unload").empty());

    mdlLanguage::InitLanguage("en");
    EXPECT_EQ(loader_->CallsTo("Unload").size(), 1u);  // the old loader is let go first
    EXPECT_EQ(mdlLanguage::GetLanguageCode(), "en");
    EXPECT_EQ(loader_.Created(), 2);

    // An unknown code falls back to the simplified ID.
    mdlLanguage::InitLanguage("xx");
    EXPECT_EQ(mdlLanguage::GetLanguageID(), mdlLanguage::kChs);
}

TEST_F(LanguageTest, FormResourcesAreAppliedThroughTheFormLoader) {
    SetLanguage("en");
    qavtest::FakeComponent frmRes("QAVFrmRes.FrmResLoader");
    // The form loader returns two lines; LoadFormResStrings joins them with a CRLF after each, the
    // last one included.
    frmRes->Returns("LoadFrmResStrings", vb::MakeArray({"Form.Caption=Main", "lblWork(0).Caption=Ready"}));
    auto form = forms::New<forms::Form>();
    form->Load();
    com::Object extra;

    EXPECT_EQ(mdlLanguage::LoadFormResStrings(*form, extra),
              "Form.Caption=Main\r\nlblWork(0).Caption=Ready\r\n");
    const qavtest::Call call = frmRes->CallsTo("LoadFrmResStrings").at(0);
    // Arguments: the form handle as a 32-bit integer, the language code and, at index 3, the
    // resource base name; index 2 is not checked.
    EXPECT_EQ(call.args[0], vb::Variant(static_cast<int32_t>(form->hWnd())));
    EXPECT_EQ(call.args[1], vb::Variant("en"));
    EXPECT_EQ(call.args[3], vb::Variant("M7Base"));

    frmRes->Raises("LoadFrmResStrings", vb::Error(vb::ErrNum::FileNotFound, "QAVFrmRes", "找不到窗体资源"));
    // On failure the error's description is returned in place of the strings.
    EXPECT_EQ(mdlLanguage::LoadFormResStrings(*form, extra), "找不到窗体资源");
    form->Unload();
}

}  // namespace
}  // namespace startuptest
