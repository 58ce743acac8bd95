// The suite's language setting.
#include "suite/language/LangInfo.h"

#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "win32/Registry.h"

namespace suite::language {

// The name is trimmed, lower-cased and has "_" turned into "-" first, so " zh_Hans_CN " becomes
// "zh-hans-cn" and matches the "zh-hans-" prefix, giving chs.
std::optional<std::string> LanguageCode(std::string_view name) {
    std::string n = vb::LCase(vb::Trim(name));
    for (char& c : n)
        if (c == '_') c = '-';
    if (n == "chs" || n == "zh" || n == "zh-cn" || n == "zh-sg" || n == "zh-hans" ||
        n.starts_with("zh-hans-"))
        return kSimplifiedChinese;
    if (n == "cht" || n == "zh-tw" || n == "zh-hk" || n == "zh-mo" || n == "zh-hant" ||
        n.starts_with("zh-hant-"))
        return kTraditionalChinese;
    if (n == "en" || n.starts_with("en-")) return kEnglish;
    return std::nullopt;
}

std::string CurrentLanguage() {
    auto stored = win32::ProcessRegistry().GetValue(kLanguageKey, kLanguageValue);
    // A missing value and one LanguageCode does not recognise both fall back to Simplified
    // Chinese; a stored locale name such as "en-US" reads as "en".
    return stored ? LanguageCode(*stored).value_or(kSimplifiedChinese) : kSimplifiedChinese;
}

LangInfo::LangInfo() {
    Property(
        "CurrentLanguage", [](com::Args&) { return vb::Variant(CurrentLanguage()); },
        [](com::Args&, const vb::Variant& v) {
            // Only the normalised code is stored, so writing "zh-TW" saves "cht"; an unknown name
            // is rejected before the registry is touched.
            auto code = LanguageCode(vb::CStr(v));
            if (!code)
                throw vb::Error(vb::ErrNum::InvalidPropertyValue, "QAVLangInfo.LangInfo",
                                "Unknown language \"" + vb::CStr(v) + "\" (chs, cht or en)");
            win32::ProcessRegistry().SetValue(kLanguageKey, kLanguageValue, *code);
        });
}

}  // namespace suite::language
