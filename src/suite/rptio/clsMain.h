// "QavBXReportInOrOut.clsMain": imports report definition files into the account set's report catalogue.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/Registry.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "suite/rptio/ReportDefinition.h"

namespace suite::rptio {

// The dialog that asks for the file; it reads and checks the file before it closes.
class frmReportImport final : public forms::Form {
public:
    explicit frmReportImport(const std::string& startFolder);

    // The reports of the chosen file once 导入 succeeded; nothing after 取消 or the close box.
    const std::optional<std::vector<ReportDefinition>>& Reports() const { return reports_; }

    forms::Label lblFile;
    forms::TextBox txtFile;
    forms::CommandButton cmdOK, cmdCancel;

private:
    void cmdOK_Click();

    std::optional<std::vector<ReportDefinition>> reports_;
};

// Late-bound members:
//   Version                     the caller's version of the import (kept; every version imports the same way)
//   Import(propsString[, folder])  asks for a report definition file (starting in folder), checks it, and
//                               writes its reports into t_Rpt_Content of the login context's account set in
//                               one transaction: a new FRptID is added at the end of the catalogue, a known
//                               one is updated. A file that fails the checks imports nothing and says why;
//                               the user may choose another file or cancel. Tells the user what was imported.
//   HasChanged                  True when the last Import added or changed a report
class clsMain final : public com::Dispatch {
public:
    clsMain();
    std::string ClassName() const override { return "clsMain"; }

    void Import(std::string_view propsString, const std::string& folder);
    bool HasChanged() const { return hasChanged_; }

private:
    int16_t version_ = 1;
    bool hasChanged_ = false;
};

// Registers "QavBXReportInOrOut.clsMain".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::rptio
