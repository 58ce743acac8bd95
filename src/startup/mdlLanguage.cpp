// Language choice, the two resource loaders, and text translation.
#include "startup/mdlLanguage.h"

#include <exception>
#include <utility>

#include "com/Registry.h"
#include "forms/Form.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/ProcessState.h"

namespace mdlLanguage {
namespace {

// The language is not set here; each caller sets it on the new loader.
com::Object NewResLoader() {
    com::Object loader = com::CreateObject("M7ResLoader.Loader");
    loader.put("ResDirectory", "");
    loader.put("ResFileBaseName", "M7Base");
    return loader;
}

// Any code other than "cht" or "en", the empty one included, maps to Simplified Chinese.
int32_t IdOfCode(std::string_view code) {
    if (code == "cht") return kCht;
    if (code == "en") return kEn;
    return kChs;
}

// The inverse of IdOfCode for the three known ids; any other id, 0 included, gives "chs".
std::string CodeOfId(int32_t id) {
    switch (id) {
        case kEn:
            return "en";
        case kCht:
            return "cht";
        default:
            return "chs";
    }
}

// Only spaces count; tabs and line breaks stay part of the text to translate.
size_t LeadingBlanks(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && s[n] == ' ') ++n;
    return n;
}

size_t TrailingBlanks(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && s[s.size() - 1 - n] == ' ') ++n;
    return n;
}

}  // namespace

int32_t GetLangInfoLanguage() {
    std::string language;
    // Only the exact values "cht" and "en" are recognised; any other value, an empty one included,
    // yields Simplified Chinese.
    vb::Step([&] { language = vb::CStr(com::CreateObject("QAVLangInfo.LangInfo").get("CurrentLanguage")); });
    if (language == "cht") return kCht;
    if (language == "en") return kEn;
    return kChs;
}

int32_t GetLanguageID() {
    auto& state = startup::Process();
    // 0 means "not yet known", and GetLangInfoLanguage never returns 0, so the component is asked
    // at most once until InitLanguage or ResetProcess changes the id.
    if (state.languageId == 0) state.languageId = GetLangInfoLanguage();
    return state.languageId;
}

std::string GetLanguageCode() {
    return CodeOfId(GetLanguageID());
}

com::Object InitLanguage(std::string_view code) {
    auto& state = startup::Process();
    if (state.resLoader) {
        // The old loader leaves the state before Unload is called. The form loader is dropped as
        // well and is made again on its next use.
        com::Object old = std::exchange(state.resLoader, nullptr);
        old.call("Unload");
        state.frmResLoader.reset();
    }
    com::Object loader = NewResLoader();
    std::string language(code);
    // An empty code asks the language component again instead of using the kept id. The stored id
    // then follows the code set, for example "en" stores 2.
    if (language.empty()) language = CodeOfId(GetLangInfoLanguage());
    loader.put("LanguageID", language);
    state.languageId = IdOfCode(language);
    state.resLoader = loader;
    return loader;
}

com::Object GetResLoader(std::string_view code) {
    auto& state = startup::Process();
    if (!state.resLoader) state.resLoader = NewResLoader();
    // The shared loader's language is rewritten on every call, because callers may each pass a
    // different code.
    state.resLoader.put("LanguageID", code.empty() ? GetLanguageCode() : std::string(code));
    return state.resLoader;
}

com::Object GetFrmResLoader() {
    auto& state = startup::Process();
    if (!state.frmResLoader) state.frmResLoader = com::CreateObject("QAVFrmRes.FrmResLoader");
    return state.frmResLoader;
}

std::string TranslateText(std::string_view text, int32_t /*mode*/, std::string_view code) {
    // Nothing here may throw: callers translate their messages inside their own error handlers.
    if (code == "chs" || (code.empty() && GetLanguageID() == kChs)) return std::string(text);
    // Leading and trailing spaces are cut before the lookup and put back after it, so "  Save " is
    // looked up as "Save" and returned with two spaces before it and one after.
    size_t before = LeadingBlanks(text);
    // A text that is empty or made only of spaces comes back unchanged, without a lookup.
    if (before == text.size()) return std::string(text);
    size_t after = TrailingBlanks(text);
    std::string_view trimmed = text.substr(before, text.size() - before - after);
    try {
        std::string result = vb::CStr(GetResLoader(code).call("LoadString", std::string(trimmed)));
        return std::string(before, ' ') + result + std::string(after, ' ');
    } catch (const vb::Error&) {
    } catch (const std::exception&) {
    }
    // If the loader fails, the original text comes back, spaces included.
    return std::string(text);
}

std::string LoadFormResStrings(forms::Form& form, com::Object& obj) {
    try {
        // The loader is named the form by its window handle, narrowed to 32 bits, together with
        // the current language and the M7Base resource files.
        vb::Variant applied = GetFrmResLoader().call("LoadFrmResStrings", static_cast<int32_t>(form.hWnd()),
                                                     GetLanguageCode(), "", "M7Base", obj);
        std::string joined;
        // Each item is followed by CR LF, so the items "a" and "b" give "a\r\nb\r\n", and no items
        // give "".
        for (const vb::Variant& line : applied.asArray().items) joined += vb::CStr(line) + "\r\n";
        return joined;
    } catch (const vb::Error& e) {
        // An error comes back as text in place of the list, so callers cannot tell it from the
        // reported lines by its type.
        return e.Description();
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string LoadText(std::string_view text) {
    return TranslateText(text, 0, "");
}

}  // namespace mdlLanguage
