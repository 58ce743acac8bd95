// The product title.
#pragma once

#include <string>

namespace modDefine {

inline constexpr const char* kDefaultProductTitle = "翎川QAV蓝版米德报表";

// The default title, or the industry variant's name when one is installed.
std::string GetProductTitle();

}  // namespace modDefine
