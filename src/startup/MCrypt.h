// The keyless, reversible scrambling of the password the suite's components read back from the registry.
#pragma once

#include <string>
#include <string_view>

namespace MCrypt {

// Each character's ANSI code page code in hexadecimal, the characters taken alternately from the end and the
// start; applied twice. An error is reported to the suite and gives "".
std::string EncryptString(std::string_view text);

}  // namespace MCrypt
