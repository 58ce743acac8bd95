// Translation of the console's texts, written in Simplified Chinese, into the suite's language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/Object.h"

namespace forms {
class Form;
}

namespace mdlLanguage {

// Language ids: 1 Simplified Chinese (the texts as written), 2 English, 3 Traditional Chinese.
inline constexpr int32_t kChs = 1;
inline constexpr int32_t kEn = 2;
inline constexpr int32_t kCht = 3;

// The text in the current language. Never raises, and leaves an error being handled untouched.
std::string LoadText(std::string_view text);
// The translation itself; an empty code means the current language. The mode is not used.
std::string TranslateText(std::string_view text, int32_t mode, std::string_view code);

// A fresh string resource loader in the given language, or the suite's language when code is empty.
com::Object InitLanguage(std::string_view code);
// Applies the form's translated captions; the texts the loader reports, each ended by CR LF, or an error's
// description. The form must be loaded (it is named to the loader by its window).
std::string LoadFormResStrings(forms::Form& form, com::Object& obj);

int32_t GetLanguageID();
std::string GetLanguageCode();
int32_t GetLangInfoLanguage();
com::Object GetResLoader(std::string_view code);
com::Object GetFrmResLoader();

}  // namespace mdlLanguage
