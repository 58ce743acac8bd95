// The voucher editors.
#include "suite/voucher/VoucherEdit.h"

#include <cmath>

#include "runtime/Conversion.h"
#include "runtime/Format.h"

namespace suite::voucher {

VoucherEdit::VoucherEdit(std::string caption)
    : caption_(std::move(caption)), grid_(com::New<controls::Spread>()) {
    grid_->SetMaxCols(4);
    // Row 0 holds the headers, rows 1 to kVoucherLines the lines, and the row after them (9 with
    // eight lines) the totals that UpdateTotals writes and Balanced reads.
    grid_->SetMaxRows(kVoucherLines + 1);
    const char* headers[] = {"摘要", "会计科目", "借方金额", "贷方金额"};
    for (int32_t c = 0; c < 4; ++c) grid_->SetText(c + 1, 0, headers[c]);
    grid_->SetText(1, kVoucherLines + 1, "合计");
    grid_->SetNumberFormat("#,##0.00");
    // Fills the totals row with zeros; proxy_ is still empty here, so no status text is sent yet.
    UpdateTotals();
    Method("Show", [this](com::Args& a) {
        // The proxy is kept for later status updates, and the UpdateTotals after it sends the
        // first status text through it.
        proxy_ = com::Object(a[0]);
        proxy_.put("Caption", caption_);
        UpdateTotals();
        return vb::Variant(true);
    });
    Method("NotifyMessage", [this](com::Args& a) {
        // Notices are joined with ";" and no separator comes before the first; only the first
        // argument is kept.
        notices_ += (notices_.empty() ? "" : ";") + vb::CStr(a[0]);
        return vb::Variant();
    });
    Method("SetLine", [this](com::Args& a) {
        SetLine(vb::CLng(a[0]), vb::CStr(a[1]), vb::CStr(a[2]), vb::CDbl(a[3]), vb::CDbl(a[4]));
        return vb::Variant();
    });
    Property("Balanced", [this](com::Args&) { return vb::Variant(Balanced()); });
    Property("Grid", [this](com::Args&) { return vb::Variant(std::shared_ptr<com::Dispatch>(grid_)); });
    Property("Notices", [this](com::Args&) { return vb::Variant(notices_); });
}

void VoucherEdit::SetLine(int32_t row, const std::string& summary, const std::string& account, double debit,
                          double credit) {
    // Row 0 is the header and the row after kVoucherLines is the totals row, so only line rows can
    // be set.
    if (row < 1 || row > kVoucherLines) throw vb::Error(vb::ErrNum::SubscriptOutOfRange, "VoucherEdit");
    grid_->SetText(1, row, summary);
    grid_->SetText(2, row, account);
    grid_->SetText(3, row, debit);
    grid_->SetText(4, row, credit);
    // Totals are summed again from every line row after each change, not adjusted by the
    // difference.
    UpdateTotals();
}

namespace {

// A grid text back as a number ("1,500.00" as the grid shows it, "" as 0).
double Amount(const std::string& text) {
    // Drops the thousands separators the number format adds, so "1,500.00" reads back as 1500 and
    // not as 1.
    std::string plain;
    for (char c : text)
        if (c != ',') plain += c;
    return vb::Val(vb::Variant(plain));
}

}  // namespace

bool VoucherEdit::Balanced() const {
    // The two totals must agree within half a cent, so rounding of the formatted cells does not
    // make a balanced voucher look unbalanced.
    return std::fabs(Amount(grid_->GetText(3, kVoucherLines + 1)) -
                     Amount(grid_->GetText(4, kVoucherLines + 1))) < 0.005;
}

void VoucherEdit::UpdateTotals() {
    double debit = 0, credit = 0;
    for (int32_t row = 1; row <= kVoucherLines; ++row) {
        debit += Amount(grid_->GetText(3, row));
        credit += Amount(grid_->GetText(4, row));
    }
    grid_->SetText(3, kVoucherLines + 1, debit);
    grid_->SetText(4, kVoucherLines + 1, credit);
    // Before Show there is no proxy and the totals only go to the grid; the status ends with an
    // imbalance notice when Balanced is false.
    if (proxy_)
        proxy_.put("StatusString", "借方合计 " + vb::Format(debit, "#,##0.00") + "  贷方合计 " +
                                       vb::Format(credit, "#,##0.00") + (Balanced() ? "" : "  借贷不平衡"));
}

void VoucherEdit::Sited(forms::ControlExtender& extender) {
    extender_ = &extender;
    if (forms::Element* container = extender.Container()) {
        // Without a container the grid is left unplaced, and Resized then does not move it either.
        grid_->SetContainer(*container);
        grid_->Move(extender.Left(), extender.Top(), extender.Width(), extender.Height());
    }
}

void VoucherEdit::Resized(double width, double height) {
    // Keeps the extender's left and top and takes only the new size.
    if (extender_ && grid_->Container()) grid_->Move(extender_->Left(), extender_->Top(), width, height);
}

void Register(com::Registry& registry) {
    // Both names build the same control and differ only in the caption that Show passes to the
    // proxy.
    registry.Register("VoucherEditLib.VoucherEdit",
                      [] { return com::Object(com::New<VoucherEdit>("记账凭证")); });
    registry.Register("VchCheck.VoucherEdit", [] { return com::Object(com::New<VoucherEdit>("凭证审核")); });
}

}  // namespace suite::voucher
