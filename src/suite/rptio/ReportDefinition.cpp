// Reading report definition files.
#include "suite/rptio/ReportDefinition.h"

#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "runtime/Strings.h"

namespace suite::rptio {
namespace {

constexpr std::uintmax_t kMaxFileSize = 1 << 20;

[[noreturn]] void Fail(int line, const std::string& what) {
    throw DefinitionError(line ? "第 " + std::to_string(line) + " 行: " + what : what);
}

// The whole value must be one integer inside lo..hi. Empty text, trailing characters ("12a"), a
// number outside int64 and anything out of range all fail with the key and the allowed range. For
// example, FRptType=3 fails against 1..2.
int64_t WholeNumber(int line, const std::string& key, const std::string& text, int64_t lo, int64_t hi) {
    int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < lo || n > hi)
        Fail(line,
             key + " 应为 " + std::to_string(lo) + " 到 " + std::to_string(hi) + " 之间的整数: " + text);
    return n;
}

}  // namespace

std::vector<ReportDefinition> ParseDefinitions(std::string_view text,
                                               const std::function<bool(std::string_view)>& knownClass) {
    // Skips a UTF-8 byte order mark so that the first line can still be a section header.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<ReportDefinition> reports;
    // seenKeys runs parallel to reports and holds one set of lower-cased keys per section.
    // sectionLines keeps each section's header line so the checks after parsing can point at it.
    std::vector<std::set<std::string>> seenKeys;
    std::vector<int> sectionLines;
    std::istringstream in{std::string(text)};
    int lineNo = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        std::string line = vb::Trim(raw);
        // getline splits only on '\n', so a CRLF file leaves a trailing '\r'. It is cut off and
        // the spaces before it are trimmed again.
        if (!line.empty() && line.back() == '\r') line = vb::Trim(line.substr(0, line.size() - 1));
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // Any line starting with '[' must be exactly [Report] after trimming. Each one opens a
        // new, empty definition that holds the defaults of ReportDefinition.
        if (line.front() == '[') {
            if (line != "[Report]") Fail(lineNo, "未知的段 " + line + "，只能是 [Report]");
            reports.emplace_back();
            seenKeys.emplace_back();
            sectionLines.push_back(lineNo);
            continue;
        }
        // The split is at the first '=', so a value may contain '='. For example,
        // "FClassParam=BillType=SEOrder" gives the key FClassParam and the value
        // "BillType=SEOrder".
        auto eq = line.find('=');
        if (eq == std::string::npos) Fail(lineNo, "应为 名称=值 的形式");
        if (reports.empty()) Fail(lineNo, "值必须写在 [Report] 段中");
        const std::string key = vb::Trim(line.substr(0, eq));
        const std::string value = vb::Trim(line.substr(eq + 1));
        // Keys are matched without regard to case and only once per section. The same key in
        // another section is fine.
        if (!seenKeys.back().insert(vb::LCase(key)).second) Fail(lineNo, key + " 重复");
        ReportDefinition& r = reports.back();
        const std::string k = vb::LCase(key);
        if (k == "frptid")
            r.id = static_cast<int32_t>(WholeNumber(lineNo, key, value, 1, 2147483647));
        else if (k == "frptname")
            r.name = value;
        else if (k == "frptname_cht")
            r.nameCht = value;
        else if (k == "frptname_en")
            r.nameEn = value;
        else if (k == "fsysname")
            r.sysName = value;
        else if (k == "fclassname")
            r.className = value;
        else if (k == "fsubfuncid")
            r.subFuncId = value;
        else if (k == "fclassparam")
            r.classParam = value;
        else if (k == "frpttype")
            r.type = static_cast<int16_t>(WholeNumber(lineNo, key, value, 1, 2));
        else if (k == "fdetailfuncid")
            r.detailFuncId = static_cast<int32_t>(WholeNumber(lineNo, key, value, 0, 2147483647));
        else if (k == "ffunctype")
            r.funcType = static_cast<int16_t>(WholeNumber(lineNo, key, value, 0, 1));
        else if (k == "fvisibleinlist")
            r.visible = std::to_string(WholeNumber(lineNo, key, value, 0, 1));
        else
            Fail(lineNo, "未知的项 " + key);
    }
    // Runs only after every line is read, so a file of nothing but comments fails here as a whole.
    if (reports.empty()) Fail(0, "文件中没有报表定义 ([Report] 段)");
    // These checks come after parsing, so keys may appear in any order within a section. Each
    // error points at the section's [Report] line.
    std::set<int32_t> ids;
    for (size_t i = 0; i < reports.size(); ++i) {
        const ReportDefinition& r = reports[i];
        const int line = sectionLines[i];
        // WholeNumber never lets FRptID be 0, so an id of 0 means the key was never given.
        if (r.id == 0) Fail(line, "报表缺少 FRptID");
        if (r.name.empty()) Fail(line, "报表缺少 FRptName");
        if (vb::Len(r.name) > 600) Fail(line, "FRptName 超过 600 个字符");
        if (r.className.empty()) Fail(line, "报表缺少 FClassName");
        if (!knownClass(r.className)) Fail(line, "本机没有报表组件 " + r.className);
        // FRptID must be unique across all sections of the file.
        if (!ids.insert(r.id).second) Fail(line, "FRptID " + std::to_string(r.id) + " 重复");
    }
    return reports;
}

std::vector<ReportDefinition> ReadDefinitions(const std::filesystem::path& file,
                                              const std::function<bool(std::string_view)>& knownClass) {
    std::error_code ec;
    // The error_code overloads report failures here as DefinitionError instead of throwing
    // filesystem_error.
    if (!std::filesystem::is_regular_file(file, ec)) Fail(0, "找不到文件 " + file.string());
    if (std::filesystem::file_size(file, ec) > kMaxFileSize) Fail(0, "文件太大，不是报表定义文件");
    // The file is opened in binary mode so its bytes reach the parser unchanged; the parser
    // handles CR and the byte order mark itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(0, "无法读取文件 " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return ParseDefinitions(text.str(), knownClass);
}

}  // namespace suite::rptio
