// "QAVCashFlow.Statement": the cash-flow statement as a business function the console runs.
#pragma once

#include <string>

#include "com/Registry.h"
#include "suite/bizapi/BizConsole.h"

namespace suite::cashflow {

// GetSubSysID "gl"; GetSubSysPeriod the ledger's current period ("2025年第6期", empty when it cannot be
// read); InitSubSys nothing; RunFunc(dct, service) opens the statement of this month up to today in a report
// window captioned dct("FFuncName") (or "现金流量表"), computed on the account set of this process's login.
class CashFlowStatement final : public bizapi::BizConsoleBase {
public:
    std::string ClassName() const override { return "Statement"; }

    std::string GetSubSysID() override { return "gl"; }
    std::string GetSubSysPeriod() override;
    void RunFunc(const com::Object& dct, const com::Object& mainService) override;
    void InitSubSys() override {}
};

// Registers "QAVCashFlow.Statement".
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::cashflow
