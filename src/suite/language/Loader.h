// The suite's string resource loader: a Simplified-Chinese text in, the same text in the chosen language out.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "com/Dispatch.h"
#include "com/Registry.h"
#include "suite/language/Catalogue.h"

namespace suite::language {

// "M7ResLoader.Loader". Late-bound members:
//   ResDirectory     the folder of the catalogues; empty (the default) is "lang" in the program's resources
//                    ($QAV_RESOURCES, else "resources" in the program folder)
//   ResFileBaseName  the catalogue's base name, "M7Base" by default
//   LanguageID       the language code ("chs", "cht", "en"; a locale name is taken as its code); empty (the
//                    default) is the suite's current language
//   LoadString(text) the text in that language. Under "chs" the text itself; a text the catalogue lacks comes
//                    back unchanged. A catalogue that is missing or unreadable is an error (53 or
//                    kBadCatalogue), raised by LoadString and never by setting the properties.
//   Unload           forgets the catalogues read so far (a changed file is read again on the next LoadString)
class Loader final : public com::Dispatch {
public:
    Loader();
    std::string ClassName() const override { return "Loader"; }

    std::string LoadString(std::string_view text);
    void Unload() noexcept { catalogues_.clear(); }

    std::string resDirectory;
    std::string resFileBaseName = "M7Base";
    std::string languageId;

private:
    const Catalogue& CatalogueFor(const std::string& code);
    std::map<std::filesystem::path, Catalogue> catalogues_;  // by file, read on first need
};

// Registers "QAVLangInfo.LangInfo" and "M7ResLoader.Loader".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::language
