// The suite's language: which of its languages the user has chosen, kept in the registry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/Dispatch.h"

namespace suite::language {

// The language codes of the suite.
inline constexpr const char* kSimplifiedChinese = "chs";
inline constexpr const char* kTraditionalChinese = "cht";
inline constexpr const char* kEnglish = "en";

// The user's choice; a missing or unknown value means Simplified Chinese, the language the texts are written
// in.
inline constexpr const char* kLanguageKey = "HKEY_CURRENT_USER\\Software\\Halvex\\GRN\\QAVLangInfo";
inline constexpr const char* kLanguageValue = "CurrentLanguage";

// The suite's code for a language name as people and other programs write it: "chs", "cht", "en" in any
// case, or a locale name ("zh-CN", "zh_Hans", "zh-TW", "zh-HK", "zh-Hant", "en-US", ...). Nothing when the
// name is none of these.
std::optional<std::string> LanguageCode(std::string_view name);

// The language the suite is set to ("chs", "cht" or "en").
std::string CurrentLanguage();

// "QAVLangInfo.LangInfo". Late-bound members:
//   CurrentLanguage  "chs", "cht" or "en"; writing it (a code or a locale name) stores the user's choice,
//                    anything else is error 380
class LangInfo final : public com::Dispatch {
public:
    LangInfo();
    std::string ClassName() const override { return "LangInfo"; }
};

}  // namespace suite::language
