// The login components' texts in the suite's language.
#pragma once

#include <string>
#include <string_view>

#include "suite/login/LoginSession.h"

namespace forms {
class Form;
}

namespace suite::login {

// The text through the suite's string resource loader; the text itself when it cannot be translated.
std::string Text(std::string_view text);
// The form's captions through the suite's form resource loader; a missing loader leaves them as designed.
void TranslateForm(forms::Form& form);
// A refusal in the suite's language: the reason translated, the underlying error's own text after it.
std::string FailureMessage(const LoginOutcome& outcome);
// A box of the login components, titled as the suite's boxes are.
int Box(std::string_view text, int style);

}  // namespace suite::login
