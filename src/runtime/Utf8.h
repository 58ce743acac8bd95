// UTF-8 texts as sequences of characters, so that positions and lengths count characters, never bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vb::utf8 {

// The characters of a text. A byte that is not part of a valid sequence becomes one character of its own
// (kept as U+DC80..U+DCFF), so that decoding and encoding give back the same bytes.
std::u32string Decode(std::string_view s);
std::string Encode(std::u32string_view chars);
void Append(std::string& out, char32_t c);

// True when every byte belongs to a valid sequence (no stray bytes): then a byte-wise match of one such text
// in another falls on character boundaries and is a character-wise match.
bool IsValid(std::string_view s);

// Number of characters, and the byte offset where character `index` (0-based) begins (s.size() past the end).
size_t Length(std::string_view s);
size_t ByteOffset(std::string_view s, size_t index);

}  // namespace vb::utf8
