// The product title, from the industry variant of the base-scheme INI.
#include "startup/modDefine.h"

#include "startup/QAVPublic.h"

namespace modDefine {

std::string GetProductTitle() {
    int16_t industryID = 0;
    std::string industryName;
    int16_t demo = 0;
    QAVPublic::QAV_industryType(industryID, industryName, demo);
    if (industryID == 0) return kDefaultProductTitle;
    if (!industryName.empty() && industryName.back() == '\0') industryName.pop_back();
    return industryName;
}

}  // namespace modDefine
