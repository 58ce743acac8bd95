// The status bar: panels by key and by position, panel clicks, and what outlives the control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/Object.h"
#include "controls/ChangeLog.h"
#include "controls/StatusBar.h"
#include "support/ErrorOf.h"

namespace controls {
namespace {

using vb::Variant;

// The main window's five panels as designed.
std::shared_ptr<StatusBar> MainStatusBar() {
    // Panels are added in array order, so each key's 1-based position follows its row: Status is
    // 1, Dbname 2, Company 3, period 4 and User 5.
    auto sb = com::New<StatusBar>();
    struct Row {
        const char* key;
        const char* text;
        const char* tip;
    };
    const Row rows[] = {{"Status", "就绪", "状态"},
                        {"Dbname", "公司", "当前账套公司名"},
                        {"Company", "帐套", "当前账套名"},
                        {"period", "", ""},
                        {"User", "", "用户名称"}};
    // Add returns the new panel, so its tooltip is set straight on it; the period row adds a panel
    // with empty text and an empty tip.
    for (const auto& r : rows) sb->Panels().Add(r.key, r.text)->SetToolTipText(r.tip);
    return sb;
}

TEST(StatusBar, PanelsByKeyAndByPositionAreTheSame) {
    auto sb = MainStatusBar();
    // The collection is reached late-bound through the control's Panels property, while the checks
    // below also use the typed Panels(), so a write on one path has to show on the other.
    com::Object panels(com::Object(sb).get("Panels"));
    EXPECT_EQ(panels.get("Count"), Variant(5));

    const char* keys[] = {"Status", "Dbname", "Company", "period", "User"};
    // Positions are 1-based: the loop runs 1 to 5 and reads the key array at i - 1.
    for (int32_t i = 1; i <= 5; ++i) {
        auto byKey = sb->Panels().Item(keys[i - 1]);
        EXPECT_EQ(byKey, sb->Panels().Item(i));
        EXPECT_EQ(byKey->Index(), i);
        EXPECT_EQ(byKey->Key(), keys[i - 1]);
    }
    // A component writes the panels by key, the main window reads them by position.
    com::Object(panels.item("PERIOD")).put("Text", "采购管理：2026年第1期");
    // The late-bound lookup by "PERIOD" reached the panel added as "period", so key lookup ignores
    // case, and that panel sits at position 4.
    EXPECT_EQ(sb->Panels().Item(4)->Text(), "采购管理：2026年第1期");
    EXPECT_EQ(com::Object(panels.item(3)).get("ToolTipText"), Variant("当前账套名"));
    EXPECT_EQ(com::Object(panels.item(1)).get("Text"), Variant("就绪"));
}

TEST(StatusBar, BadPanelsAreClearErrors) {
    auto sb = MainStatusBar();
    // Positions 0 and 6 lie just outside 1..5, and an unknown or empty key matches no panel; each
    // raises SubscriptOutOfRange, and streaming the Variant names the failing case.
    for (const Variant& missing : {Variant(0), Variant(6), Variant("Nope"), Variant("")})
        EXPECT_EQ(qavtest::ErrorOf([&] { sb->Panels().ItemOf(missing); }).Number(),
                  vb::ErrNum::SubscriptOutOfRange)
            << missing;
    // Keys compare without regard to case, so "user" collides with the existing "User"; the next
    // call asks to insert at position 7 while only 5 panels exist.
    EXPECT_EQ(qavtest::ErrorOf([&] { sb->Panels().Add("user"); }).Number(), vb::ErrNum::DuplicateKey);
    EXPECT_EQ(qavtest::ErrorOf([&] { sb->Panels().Add("x", "", 7); }).Number(),
              vb::ErrNum::SubscriptOutOfRange);
    EXPECT_EQ(qavtest::ErrorOf([&] { sb->Panels().Item(1)->SetAlignment(3); }).Number(),
              vb::ErrNum::InvalidPropertyValue);
    // None of the rejected calls changed the collection, so the count is still 5.
    EXPECT_EQ(sb->Panels().Count(), 5);
}

TEST(StatusBar, InsertAndRemoveRenumberThePanels) {
    auto sb = MainStatusBar();
    com::Object panels(com::Object(sb).get("Panels"));
    // The late-bound Add takes the position first, then key and text, so Extra goes in at 2 and
    // Dbname moves from 2 to 3.
    panels.call("Add", 2, "Extra", "x");
    EXPECT_EQ(sb->Panels().Item("Dbname")->Index(), 3);
    // Removal by key also ignores case, so "extra" removes Extra and Dbname returns to 2.
    panels.call("Remove", "extra");
    EXPECT_EQ(sb->Panels().Item("Dbname")->Index(), 2);
    auto user = sb->Panels().Item("User");
    // The User panel is still held here after its removal; its Index drops to 0 and the pointer
    // stays usable.
    sb->Panels().Remove(5);
    EXPECT_EQ(user->Index(), 0);
    EXPECT_EQ(sb->Panels().Count(), 4);
}

TEST(StatusBar, PanelClickAndChangeNotices) {
    auto sb = MainStatusBar();
    std::vector<std::string> clicked;
    // The handler records keys in firing order.
    sb->PanelClick.connect([&](const std::shared_ptr<Panel>& p) { clicked.push_back(p->Key()); });
    // Created after the panels are built, so only the changes made below can reach the log.
    test::ChangeLog log(*sb);

    // ClickPanel takes a position or a key; both fire PanelClick with the matching panel.
    sb->ClickPanel(5);
    sb->ClickPanel("Status");
    EXPECT_EQ(clicked, (std::vector<std::string>{"User", "Status"}));

    sb->Panels().Item("Status")->SetText("正在装载 x...");
    // One text change on a panel shows as a single "Text" notice from the control.
    EXPECT_EQ(log.changes, std::vector<std::string>{"Text"});
}

TEST(StatusBar, PanelsHeldAfterTheControlIsGoneStayUsable) {
    auto sb = MainStatusBar();
    com::Object panels(com::Object(sb).get("Panels"));
    auto status = sb->Panels().Item(1);
    // Dropping the test's reference to the control; the collection and the panel held here must
    // keep working without it.
    sb.reset();
    status->SetText("still here");
    // vb::Missing leaves the position out, so Late is appended and the count goes from 5 to 6.
    panels.call("Add", vb::Missing, "Late");
    EXPECT_EQ(panels.get("Count"), Variant(6));
    EXPECT_EQ(status->Text(), "still here");
}

}  // namespace
}  // namespace controls
