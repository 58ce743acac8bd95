// Keeping passwords out of texts that are written down: whatever a caller hands over, no secret reaches a
// file.
#pragma once

#include <string>
#include <string_view>

namespace suite::log {

// The text with the value of every password item replaced by "***": a name holding "password", "passwd" or
// "pwd" (any case), "密码" or "口令", then "=" or ":" (also full-width; blanks around it allowed), then the
// value up to the next
// ";", "&", line break or the end. "Password=abc;User=x" becomes "Password=***;User=x"; "PWD : a b" becomes
// "PWD : ***". An empty value stays empty.
std::string MaskSecrets(std::string_view text);

}  // namespace suite::log
