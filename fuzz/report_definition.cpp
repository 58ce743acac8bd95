// The report definition import on any text: it either refuses the file with a message or gives reports
// that keep the file format's rules.
#include <cstddef>
#include <cstdint>
#include <set>

#include "fuzz/FuzzSupport.h"
#include "runtime/Strings.h"
#include "suite/rptio/ReportDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto known = [](std::string_view progId) { return progId.starts_with("QAV"); };
    std::vector<suite::rptio::ReportDefinition> reports;
    try {
        reports = suite::rptio::ParseDefinitions(qavfuzz::AsText(data, size), known);
    } catch (const suite::rptio::DefinitionError& e) {
        if (!*e.what()) qavfuzz::Fail("a refusal without a message");
        return 0;
    }
    std::set<int32_t> ids;
    for (const auto& r : reports) {
        if (r.id < 1 || !ids.insert(r.id).second) qavfuzz::Fail("a report id out of range or twice");
        if (r.name.empty() || vb::Len(r.name) > 600) qavfuzz::Fail("a report name empty or too long");
        if (!known(r.className)) qavfuzz::Fail("a report of an unknown component");
        if ((r.type != 1 && r.type != 2) || (r.funcType != 0 && r.funcType != 1) ||
            (r.visible != "0" && r.visible != "1"))
            qavfuzz::Fail("a report setting out of its range");
    }
    return 0;
}
