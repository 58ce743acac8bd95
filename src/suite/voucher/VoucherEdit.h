// The suite's voucher editors, "VoucherEditLib.VoucherEdit" (entry) and "VchCheck.VoucherEdit" (review):
// sub-application controls showing one voucher's lines with their debit and credit totals.
#pragma once

#include <memory>
#include <string>

#include "com/Registry.h"
#include "controls/Spread.h"
#include "forms/Hosting.h"

namespace suite::voucher {

// Lines of a new voucher.
inline constexpr int32_t kVoucherLines = 8;

// Late-bound members: Show(proxy[, extra]) -> True (caption and status through the proxy), NotifyMessage
// (notice[, Cancel, UnloadMode]), SetLine(row, summary, account, debit, credit), Balanced, Grid, Notices.
// The status text tells the totals and whether they balance; the last row of the grid holds the totals.
class VoucherEdit final : public com::Dispatch, public forms::HostedControl {
public:
    explicit VoucherEdit(std::string caption);
    std::string ClassName() const override { return "VoucherEdit"; }

    void SetLine(int32_t row, const std::string& summary, const std::string& account, double debit,
                 double credit);
    bool Balanced() const;
    controls::Spread& Grid() { return *grid_; }

    void Sited(forms::ControlExtender& extender) override;
    void Resized(double width, double height) override;

private:
    void UpdateTotals();
    std::string caption_;
    com::Object proxy_;
    std::shared_ptr<controls::Spread> grid_;
    forms::ControlExtender* extender_ = nullptr;
    std::string notices_;
};

void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::voucher
