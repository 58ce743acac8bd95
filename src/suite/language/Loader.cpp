// The string resource loader and the registration of the language library.
#include "suite/language/Loader.h"

#include "forms/Picture.h"
#include "runtime/Conversion.h"
#include "suite/language/LangInfo.h"

namespace suite::language {

namespace {

// Base names and language codes become part of a file name: a plain name, never a path.
std::string PlainName(const vb::Variant& v, std::string_view what) {
    // Only ASCII letters, digits, "-" and "_" pass, so no separator or dot can steer the file
    // path; an empty name passes here and is left to the caller.
    std::string name = vb::CStr(v);
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            throw vb::Error(vb::ErrNum::InvalidPropertyValue, "M7ResLoader.Loader",
                            "Not a valid " + std::string(what) + ": \"" + name + "\"");
    return name;
}

}  // namespace

Loader::Loader() {
    Property(
        "ResDirectory", [this](com::Args&) { return vb::Variant(resDirectory); },
        [this](com::Args&, const vb::Variant& v) { resDirectory = vb::CStr(v); });
    Property(
        "ResFileBaseName", [this](com::Args&) { return vb::Variant(resFileBaseName); },
        [this](com::Args&, const vb::Variant& v) {
            std::string name = PlainName(v, "resource file base name");
            if (name.empty())
                throw vb::Error(vb::ErrNum::InvalidPropertyValue, "M7ResLoader.Loader",
                                "The resource file base name is empty");
            resFileBaseName = std::move(name);
        });
    Property(
        "LanguageID", [this](com::Args&) { return vb::Variant(languageId); },
        [this](com::Args&, const vb::Variant& v) {
            auto code = LanguageCode(vb::CStr(v));
            // A recognised name is stored as its code, so "en-US" becomes "en"; any other plain
            // name is kept as typed and later names its own catalogue file, and an empty value
            // means the current language.
            languageId = code ? *code : PlainName(v, "language code");
        });
    Method("LoadString", [this](com::Args& a) {
        // A call without the text raises the wrong-argument-count error.
        if (!a.given(0)) throw vb::Error(vb::ErrNum::WrongArgumentCount);
        return vb::Variant(LoadString(vb::CStr(a[0])));
    });
    Method("Unload", [this](com::Args&) {
        Unload();
        return vb::Variant();
    });
}

std::string Loader::LoadString(std::string_view text) {
    // The language is resolved at each call, so with an empty LanguageID a change of the stored
    // setting takes effect on the next LoadString.
    std::string code = languageId.empty() ? CurrentLanguage() : languageId;
    // Simplified Chinese and empty texts return before any catalogue is looked up, so no file is
    // needed for them.
    if (code == kSimplifiedChinese || text.empty()) return std::string(text);
    const std::string* translation = CatalogueFor(code).Find(text);
    return translation ? *translation : std::string(text);
}

const Catalogue& Loader::CatalogueFor(const std::string& code) {
    // The path is worked out per call, so changing ResDirectory or ResFileBaseName makes the next
    // call use the new file.
    std::filesystem::path folder =
        resDirectory.empty() ? forms::ResourceDir() / "lang" : std::filesystem::path(resDirectory);
    std::filesystem::path file = Catalogue::FileFor(folder, resFileBaseName, code);
    auto it = catalogues_.find(file);
    // Read runs before emplace, so a missing or bad file throws without being cached and is tried
    // again next call; a good catalogue stays cached by its full path until Unload.
    if (it == catalogues_.end()) it = catalogues_.emplace(file, Catalogue::Read(file)).first;
    return it->second;
}

void Register(com::Registry& registry) {
    registry.Register<LangInfo>("QAVLangInfo.LangInfo");
    registry.Register<Loader>("M7ResLoader.Loader");
}

}  // namespace suite::language
