// Base64 (RFC 4648) that refuses anything it cannot read exactly, for texts that arrive from outside.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace suite::ulm {

std::string Base64Encode(std::string_view bytes);

// The bytes, or nothing when the text is no Base64: a character outside the alphabet (blanks included), a
// length that cannot end a group, padding anywhere but at the end, or set bits left over after the last
// byte. Both the standard alphabet ("+/") and the URL-safe one ("-_") are read; the "=" padding may be left
// out.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace suite::ulm
