// The voucher editors total their lines and tell through the proxy whether debit and credit balance.
#include "forms/FormsFixture.h"
#include "suite/voucher/VoucherEdit.h"
#include "support/FakeComponent.h"

namespace {

class VoucherEditTest : public forms::test::FormsTest {};

TEST_F(VoucherEditTest, TotalsAndBalance) {
    suite::voucher::Register();
    qavtest::FakeComponent proxy("Test.Proxy");
    // Both ProgIDs run the same steps against the one fake proxy, which keeps what the previous
    // editor wrote.
    for (const char* progId : {"VoucherEditLib.VoucherEdit", "VchCheck.VoucherEdit"}) {
        com::Object editor = com::CreateObject(progId);
        // The editor writes StatusString and Caption on the proxy, and the fake keeps them as
        // plain properties for ValueOf.
        EXPECT_EQ(editor.call("Show", proxy.object()), vb::Variant(true));
        editor.call("SetLine", 1, "提现", "1001 库存现金", 500.0, 0.0);
        // One debit line of 500 against no credit shows both totals and the imbalance.
        EXPECT_EQ(proxy->ValueOf("StatusString"), vb::Variant("借方合计 500.00  贷方合计 0.00  借贷不平衡"));
        EXPECT_EQ(editor.get("Balanced"), vb::Variant(false));
        editor.call("SetLine", 2, "提现", "1002 银行存款", 0.0, 500.0);
        EXPECT_EQ(editor.get("Balanced"), vb::Variant(true));
        EXPECT_EQ(proxy->ValueOf("StatusString"), vb::Variant("借方合计 500.00  贷方合计 500.00"));
    }
    // Caption holds what the last editor, VchCheck.VoucherEdit, wrote.
    EXPECT_EQ(proxy->ValueOf("Caption"), vb::Variant("凭证审核"));
}

}  // namespace
