// Report definition files: the reports of a catalogue as text, one [Report] section each.
//
//   ; comment
//   [Report]
//   FRptID=9002            whole number 1 .. 2147483647, once per file          (required)
//   FRptName=客户销售排行    up to 600 characters                                 (required)
//   FClassName=QAVCustomRpt.Report   ProgID of the report's component          (required)
//   FRptName_Cht=, FRptName_EN=, FSysName=, FSubFuncID=, FClassParam=          texts (optional)
//   FRptType=1             1 or 2 (default 1)
//   FDetailFuncID=0        whole number (default 0)
//   FFuncType=1            0 or 1 (default 1)
//   FVisibleInList=1       0 or 1 (default 1)
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace suite::rptio {

struct ReportDefinition {
    int32_t id = 0;
    std::string name, nameCht, nameEn, sysName, subFuncId, classParam;
    std::string className;
    int16_t type = 1;
    int32_t detailFuncId = 0;
    int16_t funcType = 1;
    std::string visible = "1";
};

// A file that is no report definition file; the message names the line and what is wrong with it.
class DefinitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the text of a file. knownClass tells whether a ProgID names a component this installation has.
std::vector<ReportDefinition> ParseDefinitions(std::string_view text,
                                               const std::function<bool(std::string_view)>& knownClass);
// Reads a file (at most 1 MB).
std::vector<ReportDefinition> ReadDefinitions(const std::filesystem::path& file,
                                              const std::function<bool(std::string_view)>& knownClass);

}  // namespace suite::rptio
