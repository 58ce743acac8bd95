// The favourites settings on the demo account set: removals are saved only with OK, and only the user's own.
#include "forms/FormsFixture.h"
#include "runtime/Conversion.h"
#include "suite/common/DemoAccountSet.h"
#include "suite/common/Session.h"
#include "suite/menustore/MenuStore.h"
#include "suite/zpl/Dictionary.h"

namespace {

// A single demo set is created once for all tests in the suite and deleted after them, so any
// change a test saves stays there for later tests.
class MenuStoreTest : public forms::test::FormsTest {
protected:
    static void SetUpTestSuite() { demo_ = new qavtest::DemoAccountSet(); }
    static void TearDownTestSuite() {
        delete demo_;
        demo_ = nullptr;
    }
    // where is spliced into the SQL as given; the result is the number of matching rows.
    static int32_t Count(const std::string& where) {
        auto db = common::OpenConnection(demo_->Set().connectionString);
        return vb::CLng(
            db->Execute("SELECT COUNT(*) AS n FROM t_UserMenuStore WHERE " + where)->Fields()[0].Value());
    }
    // Runs the settings for a user; the script decides what happens in the dialog.
    bool Run(int32_t userId, std::function<void(suite::menustore::frmMenuStore&)> script) {
        suite::menustore::Register();
        // The callback holds script by reference; that holds only because the dialog runs inside
        // this call.
        forms::Script().OnModal("frmMenuStore", [&](forms::Form& f) {
            script(dynamic_cast<suite::menustore::frmMenuStore&>(f));
        });
        // ShowSetting receives CnnStr and UserID in the dictionary and writes isSetting back into
        // it, which Run returns.
        auto dict = zpl::Dictionary::New();
        dict->Put("CnnStr", demo_->Set().connectionString);
        dict->Put("UserID", std::to_string(userId));
        vb::Variant arg{std::shared_ptr<com::Dispatch>(dict)};
        com::CreateObject("QAVMenuStore.MenuStore").call("ShowSetting", com::ByRef(arg));
        return vb::CBool(dict->Item("isSetting"));
    }
    static qavtest::DemoAccountSet* demo_;
};
qavtest::DemoAccountSet* MenuStoreTest::demo_ = nullptr;

// The user with the most favourites has at least two, so one can be deleted and one still remains.
TEST_F(MenuStoreTest, RemovalsAreSavedOnlyWithOk) {
    // The user with the most favourites.
    auto db = common::OpenConnection(demo_->Set().connectionString);
    auto rs =
        db->Execute("SELECT FUserID, COUNT(*) AS n FROM t_UserMenuStore GROUP BY FUserID ORDER BY n DESC");
    ASSERT_FALSE(rs->Eof());
    const int32_t user = vb::CLng(rs->Fields()["FUserID"].Value());
    const int32_t mine = Count("FUserID = " + std::to_string(user));
    const int32_t all = Count("1 = 1");
    ASSERT_GE(mine, 2);

    // Deleting and then cancelling returns false and leaves every row in the table.
    EXPECT_FALSE(Run(user, [&](auto& f) {
        EXPECT_EQ(f.Entries(), mine);
        f.fpList->SetActiveCell(1, 1);
        f.cmdDelete.Click();
        f.cmdCancel.Click();
    }));
    EXPECT_EQ(Count("1 = 1"), all);

    // OK without any change also returns false.
    EXPECT_FALSE(Run(user, [&](auto& f) { f.cmdOK.Click(); }));
    EXPECT_TRUE(Run(user, [&](auto& f) {
        f.fpList->SetActiveCell(1, 2);
        f.cmdDelete.Click();
        EXPECT_EQ(f.Entries(), mine - 1);
        f.cmdOK.Click();
    }));
    // A deletion saved with OK removes exactly one row, and it is that user's: both counts drop by
    // one.
    EXPECT_EQ(Count("FUserID = " + std::to_string(user)), mine - 1);
    EXPECT_EQ(Count("1 = 1"), all - 1);
}

}  // namespace
