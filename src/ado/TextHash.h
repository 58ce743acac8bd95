// Hashing of texts kept as std::string keys and looked up by a string_view, without a copy of the text.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace ado::detail {

// For unordered maps keyed by a text with std::equal_to<> as their equality: a report's text runs to
// kilobytes and is looked up on every statement.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}  // namespace ado::detail
