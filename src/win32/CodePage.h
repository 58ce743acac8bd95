// Texts in the process's ANSI code page (936 unless set otherwise), converted through iconv.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The iconv name of a Windows code page: "CP936", "CP1252", "UTF-8" for 65001.
std::string CodePageName(uint32_t codePage);
bool IsCodePageSupported(uint32_t codePage);

// UTF-8 to the code page's bytes and back. A character the code page lacks becomes "?" (its default
// character, as the window system substitutes it), and so does a malformed UTF-8 byte; bytes that are no
// character of the code page come back as U+FFFD. An unsupported code page is error 5.
std::string ToAnsi(std::string_view utf8);
std::string ToAnsi(std::string_view utf8, uint32_t codePage);
std::string FromAnsi(std::string_view bytes);
std::string FromAnsi(std::string_view bytes, uint32_t codePage);

// The code of each character in the ANSI code page: a single byte as it is, a double-byte character as its
// 16-bit code, lead byte high (in 936 "中" is 0xD6D0). A character without a code gives the code of "?".
std::vector<uint16_t> AnsiCodes(std::string_view utf8);
std::vector<uint16_t> AnsiCodes(std::string_view utf8, uint32_t codePage);

}  // namespace win32
