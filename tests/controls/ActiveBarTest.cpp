// The toolbar and menu control: the main menu built by name, insert positions, layout data, events and keys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "com/Object.h"
#include "controls/ActiveBar.h"
#include "controls/ChangeLog.h"
#include "support/ErrorOf.h"
#include "win32/System.h"

namespace controls {
namespace {

using vb::Variant;

struct ToolRow {
    const char* name;
    const char* caption;
    int32_t id;
    // Empty means the tool opens no band.
    const char* subBand = "";
    // Tells apart the four Arrange tools, which share a name.
    int32_t tagNumber = 0;
};
struct BandRow {
    const char* name;
    const char* caption;
    int32_t type;
    std::vector<ToolRow> tools;
};

// The main window's menu as its design gives it.
const std::vector<BandRow> kMainMenu = {
    {"Menu",
     "主菜单",
     BandMenuBar,
     {{"mnuSystem", "系统(&S)", 901, "mnuSystem"},
      {"mnuConfigs", "收藏(&A)", 902, "mnuSet"},
      {"mnuWindow", "窗口(&W)", 903, "mnuWindow"},
      {"mnuHelp", "帮助(&H)", 904, "mnuHelp"}}},
    {"mnuSystem",
     "系统(&S)",
     BandPopup,
     {{"ChangeSystem", "重新登录", 944},
      {"RefreshA", "自动刷新设置", 946},
      {"mnuDataTransfer", "报表导入", 951},
      {"KillTaskByUserID", "报表设置", 950},
      {"Quit", "退出系统(&X)", 907}}},
    {"mnuWindow",
     "窗口(&W)",
     BandPopup,
     {{"Arrange", "层叠(&C)", 911, "", 0},
      {"Arrange", "水平平铺(&H)", 910, "", 1},
      {"Arrange", "垂直平铺(&V)", 909, "", 2},
      {"Arrange", "重排图标(&A)", 908, "", 3}}},
    {"mnuHelp",
     "帮助(&H)",
     BandPopup,
     {{"miHContents", "帮助手册(&C)", 913},
      {"Accumulation", "日积月累(&T)", 947},
      {"QavLink", "QAV网站(&K)", 948},
      {"Qav_OnLine", "在线服务(&O)", 949},
      {"About", "关于(&A)", 20059}}},
    {"mnuSet",
     "收藏夹设置",
     BandPopup,
     {{"mnBills", "单据(&B)", 952, "mnBillDetail"},
      {"mnuBooks", "序时簿(&L)", 953, "mnBookDetail"},
      {"mnuReports", "报表(&R)", 954, "mnReportDetail"},
      {"mnSetDetail", "收藏夹定制(&S)...", 955}}},
    {"mnBillDetail", "收藏夹所有单据", BandPopup, {}},
    {"mnBookDetail", "收藏夹所有序时簿", BandPopup, {}},
    {"mnReportDetail", "收藏夹所有报表", BandPopup, {}},
};

// Built by member name, as a suite component that is handed the control builds on it.
void BuildByName(const com::Object& bar, const std::vector<BandRow>& design) {
    // Uses only late-bound calls, so the control's collections are reached through get and call
    // alone.
    com::Object bands(bar.get("Bands"));
    for (const auto& row : design) {
        com::Object band(bands.call("Add", row.name));
        band.put("Caption", row.caption);
        // Type is put as a 16-bit Integer.
        band.put("Type", vb::Integer(static_cast<int16_t>(row.type)));
        com::Object tools(band.get("Tools"));
        for (const auto& t : row.tools) {
            // Tools.Add takes the id first and then the name.
            com::Object tool(tools.call("Add", t.id, t.name));
            tool.put("Caption", t.caption);
            tool.put("SubBand", t.subBand);
            tool.put("TagNumber", t.tagNumber);
        }
    }
    // The bar's own Tools collection is a library separate from every band's tools.
    com::Object library(bar.get("Tools"));
    com::Object(library.call("Add", 956, "ShowCaption")).put("Caption", "标准显示");
    library.call("Add", 957, "MenuCheck");
}

std::shared_ptr<ActiveBar> MainBar() {
    auto bar = com::New<ActiveBar>();
    BuildByName(bar, kMainMenu);
    return bar;
}

std::vector<std::string> Names(const Tools& tools) {
    std::vector<std::string> names;
    for (const auto& t : tools) names.push_back(t->Name);
    return names;
}

// Builds the eight bands of kMainMenu and then reads them back through the typed interface.
TEST(ActiveBar, MainMenuBuiltByNameKeepsBandsToolsAndIds) {
    auto bar = MainBar();
    ASSERT_EQ(bar->Bands().Count(), 8);
    EXPECT_EQ(bar->Bands().Item(0)->Type, BandMenuBar);
    EXPECT_EQ(bar->Bands().Item("MNUSET")->Caption, "收藏夹设置");

    // The main window's lookup of its own tools: ID as decimal text to name, over every band.
    std::map<std::string, std::string> byId;
    for (const auto& band : bar->Bands())
        for (const auto& tool : band->Tools()) byId[std::to_string(tool->ID)] = tool->Name;
    const std::map<std::string, std::string> expected = {{"901", "mnuSystem"},
                                                         {"902", "mnuConfigs"},
                                                         {"903", "mnuWindow"},
                                                         {"904", "mnuHelp"},
                                                         {"907", "Quit"},
                                                         {"908", "Arrange"},
                                                         {"909", "Arrange"},
                                                         {"910", "Arrange"},
                                                         {"911", "Arrange"},
                                                         {"913", "miHContents"},
                                                         {"944", "ChangeSystem"},
                                                         {"946", "RefreshA"},
                                                         {"947", "Accumulation"},
                                                         {"948", "QavLink"},
                                                         {"949", "Qav_OnLine"},
                                                         {"950", "KillTaskByUserID"},
                                                         {"951", "mnuDataTransfer"},
                                                         {"952", "mnBills"},
                                                         {"953", "mnuBooks"},
                                                         {"954", "mnuReports"},
                                                         {"955", "mnSetDetail"},
                                                         {"20059", "About"}};
    EXPECT_EQ(byId, expected);

    auto& window = bar->Bands().Item("mnuWindow")->Tools();
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(window.Item(i)->TagNumber, i);
        // The window tools run from 911 down to 908; for example, i = 2 gives tag 2 and id 909.
        EXPECT_EQ(window.Item(i)->ID, 911 - i);
    }
    // Collections read with an argument give their item, as a component writes Bar.Bands("Menu").
    com::Object obj = bar;
    // A get with an argument on a collection answers the item with that name.
    EXPECT_EQ(com::Object(obj.get("Bands", "mnuHelp")).get("Caption"), Variant("帮助(&H)"));
    EXPECT_EQ(com::Object(obj.get("Tools", "ShowCaption")).get("ID"), Variant(956));
    // The library holds tools that no band shows.
    EXPECT_EQ(bar->Tools().Item("ShowCaption")->Caption, "标准显示");
    EXPECT_TRUE(bar->Tools().Find("MenuCheck"));
    EXPECT_FALSE(bar->Bands().Item("mnuHelp")->Tools().Find("ShowCaption"));
}

TEST(ActiveBar, MissingBandsAndToolsAreClearErrors) {
    auto bar = MainBar();
    com::Object obj = bar;
    EXPECT_EQ(qavtest::ErrorOf([&] { bar->Bands().Item("mnuFile"); }).Number(),
              vb::ErrNum::SubscriptOutOfRange);
    // Eight bands with zero-based positions make 8 one past the end.
    EXPECT_EQ(qavtest::ErrorOf([&] { bar->Bands().Item(8); }).Number(), vb::ErrNum::SubscriptOutOfRange);
    // Band names are matched without regard to case, so "MENU" clashes with "Menu".
    EXPECT_EQ(qavtest::ErrorOf([&] { bar->Bands().Add("MENU"); }).Number(), vb::ErrNum::DuplicateKey);
    EXPECT_EQ(qavtest::ErrorOf([&] { com::Object(obj.get("Bands")).call("Remove", "nope"); }).Number(),
              vb::ErrNum::SubscriptOutOfRange);
    EXPECT_EQ(qavtest::ErrorOf([&] { bar->Bands().Item("mnuHelp")->Tools().Item("Quit"); }).Number(),
              vb::ErrNum::SubscriptOutOfRange);
    EXPECT_EQ(qavtest::ErrorOf([&] { bar->OpenPopup("mnuFile"); }).Number(), vb::ErrNum::SubscriptOutOfRange);
}

TEST(ActiveBar, InsertPositionsAreZeroBasedAndMinusOneAppends) {
    struct Case {
        int32_t position;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, {"new", "a", "b", "c"}},
        {1, {"a", "new", "b", "c"}},
        {3, {"a", "b", "c", "new"}},
        {-1, {"a", "b", "c", "new"}},
    };
    Tool source;
    source.Name = "new";
    source.Style = ToolStyleLeadCaption;
    for (const auto& c : cases) {
        Tools tools;
        for (const char* n : {"a", "b", "c"}) tools.Add(1, n);
        // Insert adds a copy of source and returns that copy.
        auto copy = tools.Insert(c.position, source);
        EXPECT_EQ(Names(tools), c.expected) << "position " << c.position;
        EXPECT_EQ(copy->Style, ToolStyleLeadCaption);
    }

    Tools tools;
    tools.Add(1, "a");
    // With one tool, only -1, 0 and 1 are valid positions, so -2 and 2 fall out of range.
    for (int32_t bad : {-2, 2})
        EXPECT_EQ(qavtest::ErrorOf([&] { tools.Insert(bad, source); }).Number(),
                  vb::ErrNum::SubscriptOutOfRange)
            << bad;
    // The band holds its own copy: changing it leaves the tool it came from alone.
    tools.Insert(-1, source)->Style = ToolStyleStandard;
    EXPECT_EQ(source.Style, ToolStyleLeadCaption);

    // The same by member name.
    com::Object byName = com::New<Tools>();
    byName.call("Add", 1, "a");
    // Passes a clone wrapped in a Variant, as a late-bound caller would.
    byName.call("Insert", 0, Variant(source.Clone()));
    EXPECT_EQ(Variant(com::Object(byName.item(0)).get("Name")), Variant("new"));
    // Removing position 0 takes away "new" and leaves "a".
    byName.call("Remove", 0);
    EXPECT_EQ(byName.get("Count"), Variant(1));
}

TEST(ActiveBar, LayoutDataCopiesABandWithItsToolsUnderAName) {
    auto child = com::New<ActiveBar>();
    auto edit = child->Bands().Add("mnuEdit");
    edit->Caption = "编辑(&E)";
    edit->Type = BandPopup;
    auto copyTool = edit->Tools().Add(3001, "Copy");
    copyTool->Caption = "复制(&C)";
    copyTool->Tag = "copy";
    copyTool->TagNumber = 5;
    copyTool->Style = ToolStyleTrailCaption;
    copyTool->BeginGroup = true;
    edit->Tools().Add(3002, "Paste")->SubBand = "mnuPaste";

    auto bar = MainBar();
    // The layout data comes back as an object that SetLayoutData accepts in turn.
    com::Object data(com::Object(child).call("GetLayoutData", "mnuEdit"));
    com::Object(bar).call("SetLayoutData", "mnuEdit", Variant(data));

    // The name mnuEdit was new to the main bar, so its band was appended as the ninth, at position
    // 8.
    ASSERT_EQ(bar->Bands().Count(), 9);
    auto copied = bar->Bands().Item(8);
    EXPECT_EQ(copied->Name, "mnuEdit");
    EXPECT_EQ(copied->Caption, "编辑(&E)");
    EXPECT_EQ(copied->Type, BandPopup);
    ASSERT_EQ(copied->Tools().Count(), 2);
    auto tool = copied->Tools().Item(0);
    EXPECT_EQ(tool->ID, 3001);
    EXPECT_EQ(tool->Caption, "复制(&C)");
    EXPECT_EQ(tool->Tag, "copy");
    EXPECT_EQ(tool->TagNumber, 5);
    EXPECT_EQ(tool->Style, ToolStyleTrailCaption);
    EXPECT_TRUE(tool->BeginGroup);
    EXPECT_EQ(copied->Tools().Item(1)->SubBand, "mnuPaste");

    // A copy: the child's band and the main band go their own ways.
    tool->Caption = "changed";
    EXPECT_EQ(copyTool->Caption, "复制(&C)");
    // The bands are different objects, so a change to one leaves the other as it was.
    EXPECT_NE(copied, edit);

    // Received under a name the control already has, it takes that band's place.
    bar->SetLayoutData("mnuHelp", *child->GetLayoutData("mnuEdit"));
    // Replacing a band keeps the count at 9 and keeps its position: mnuHelp stays at 3, after
    // Menu, mnuSystem and mnuWindow.
    EXPECT_EQ(bar->Bands().Count(), 9);
    EXPECT_EQ(bar->Bands().Item(3)->Name, "mnuHelp");
    EXPECT_EQ(Names(bar->Bands().Item(3)->Tools()), (std::vector<std::string>{"Copy", "Paste"}));

    EXPECT_EQ(qavtest::ErrorOf([&] { child->GetLayoutData("mnuView"); }).Number(),
              vb::ErrNum::SubscriptOutOfRange);
    // Layout data that is not an object raises TypeMismatch.
    EXPECT_EQ(qavtest::ErrorOf([&] { com::Object(bar).call("SetLayoutData", "x", "text"); }).Number(),
              vb::ErrNum::TypeMismatch);
}

TEST(ActiveBar, ClickBandOpenAndCancelAction) {
    auto bar = MainBar();
    std::vector<std::string> clicks, opened;
    bar->Click.connect([&](const std::shared_ptr<Tool>& t) { clicks.push_back(t->Name); });
    bar->BandOpen.connect([&](std::shared_ptr<Band>& band) {
        opened.push_back(band->Name);
        // The window list is built as its band opens.
        if (band->Name == "mnuWindow") band->Tools().Add(400, "MDIChild")->BeginGroup = true;
    });

    auto menu = bar->Bands().Item("Menu");
    // A tool with a SubBand opens that band and raises BandOpen, not Click.
    bar->ClickTool(menu->Tools().Item("mnuWindow"));
    EXPECT_EQ(opened, std::vector<std::string>{"mnuWindow"});
    ASSERT_TRUE(bar->OpenBand());
    // MDIChild was added after the four Arrange tools, at position 4.
    EXPECT_EQ(bar->OpenBand()->Tools().Item(4)->Name, "MDIChild");
    EXPECT_TRUE(clicks.empty());

    // Position 1 is the second Arrange tool; clicking it raises Click and closes the menus.
    bar->ClickTool(bar->OpenBand()->Tools().Item(1));
    EXPECT_EQ(clicks, std::vector<std::string>{"Arrange"});
    EXPECT_FALSE(bar->MenuActive());
    EXPECT_FALSE(bar->OpenBand());

    // An entry whose band is gone, and a disabled tool, do nothing.
    bar->Bands().Remove("mnBillDetail");
    bar->ClickTool(bar->Bands().Item("mnuSet")->Tools().Item("mnBills"));
    EXPECT_FALSE(bar->OpenBand());
    auto quit = bar->Bands().Item("mnuSystem")->Tools().Item("Quit");
    quit->Enabled = false;
    bar->ClickTool(quit);
    // Neither the entry without its band nor the disabled Quit raised Click.
    EXPECT_EQ(clicks.size(), 1u);

    // A handler may put another band in place of the one opening.
    auto replacement = std::make_shared<Band>();
    replacement->Name = "mapped";
    // The handler receives the band by reference and puts another one in its place.
    auto mapping = bar->BandOpen.connect([&](std::shared_ptr<Band>& band) { band = replacement; });
    bar->OpenPopup("mnuHelp");
    EXPECT_EQ(bar->OpenBand(), replacement);
    mapping.disconnect();

    // Cancelling: a handler may keep the menus open; otherwise they close.
    bool allow = false;
    // The handler's ReturnBool decides whether cancelling goes ahead; false keeps the menus open.
    bar->CancelAction.connect([&](bool& ReturnBool) { ReturnBool = allow; });
    bar->CancelMenu();
    EXPECT_TRUE(bar->MenuActive());
    allow = true;
    bar->CancelMenu();
    EXPECT_FALSE(bar->MenuActive());
}

// One key press through dispatch id 98 on a fresh main menu.
struct KeyCase {
    const char* what;
    // Sent by reference and expected back as 0 when the key is taken.
    int keyCode;
    int shift;
    bool taken;
    bool menuActive;
    // The name of the band expected open after the key, or empty for none.
    const char* openBand;  // "" for none
};

TEST(ActiveBar, KeyDownByDispatchIdOpensMenus) {
    const KeyCase cases[] = {
        {"F10", KeyF10, 0, true, true, ""},
        {"Alt alone", KeyMenu, ShiftAlt, true, true, ""},
        {"Alt alone as code 0", 0, ShiftAlt, true, true, ""},
        {"Alt+W", 'W', ShiftAlt, true, true, "mnuWindow"},
        {"Alt+S", 'S', ShiftAlt, true, true, "mnuSystem"},
        {"Alt+Q has no entry", 'Q', ShiftAlt, false, false, ""},
        {"Shift+F10", KeyF10, 1, false, false, ""},
        {"Ctrl+Alt+F", 'F', 6, false, false, ""},
        {"a plain letter", 'S', 0, false, false, ""},
        {"F1", 112, 0, false, false, ""},
    };
    for (const auto& c : cases) {
        // A fresh bar for each case, so no menu state carries over.
        auto bar = MainBar();
        Variant keyCode = vb::Integer(static_cast<int16_t>(c.keyCode));
        Variant shift = vb::Integer(static_cast<int16_t>(c.shift));
        // Both values go by reference because the handler may change keyCode.
        Variant taken = com::Object(bar).callById(DispIdKeyDown, com::ByRef(keyCode), com::ByRef(shift));
        EXPECT_EQ(taken, Variant(c.taken)) << c.what;
        // A taken key comes back as 0; a key not taken comes back unchanged.
        EXPECT_EQ(keyCode, vb::Integer(static_cast<int16_t>(c.taken ? 0 : c.keyCode))) << c.what;
        EXPECT_EQ(bar->MenuActive(), c.menuActive) << c.what;
        EXPECT_EQ(bar->OpenBand() ? bar->OpenBand()->Name : "", c.openBand) << c.what;
    }
}

TEST(ActiveBar, KeysWalkTheMenusAndKeyUpTakesTheRelease) {
    auto bar = MainBar();
    std::vector<std::string> clicks;
    bar->Click.connect([&](const std::shared_ptr<Tool>& t) { clicks.push_back(t->Name); });
    com::Object obj = bar;
    auto down = [&](int code, int shift) {
        Variant k = code, s = shift;
        return obj.callById(DispIdKeyDown, com::ByRef(k), com::ByRef(s)).asBool();
    };
    auto up = [&](int code, int shift) {
        Variant k = code, s = shift;
        return obj.callById(DispIdKeyUp, com::ByRef(k), com::ByRef(s)).asBool();
    };

    // Nothing is active, so the release is not taken.
    EXPECT_FALSE(up(KeyMenu, ShiftAlt));  // nothing active: the window may use it
    EXPECT_TRUE(down(KeyMenu, ShiftAlt));
    // The release of the Alt that opened the menu is taken.
    EXPECT_TRUE(up(KeyMenu, ShiftAlt));
    // With the menu bar active, a plain letter picks the entry whose accelerator it is.
    EXPECT_TRUE(down('H', 0));  // the menu bar's "帮助(&H)"
    EXPECT_EQ(bar->OpenBand()->Name, "mnuHelp");
    EXPECT_FALSE(down('Z', 0));  // no such entry: nothing changes
    EXPECT_EQ(bar->OpenBand()->Name, "mnuHelp");
    // Inside the open band, the letter clicks the matching tool, and clicking closes the menus.
    EXPECT_TRUE(down('A', 0));  // "关于(&A)"
    EXPECT_EQ(clicks, std::vector<std::string>{"About"});
    EXPECT_FALSE(bar->MenuActive());

    EXPECT_TRUE(down(KeyF10, 0));
    EXPECT_TRUE(down(KeyEscape, 0));
    EXPECT_FALSE(bar->MenuActive());
    EXPECT_TRUE(down(KeyF10, 0));
    // A second F10 closes the menus that the first opened.
    EXPECT_TRUE(down(KeyF10, 0));  // F10 again leaves
    EXPECT_FALSE(bar->MenuActive());
    // An F10 release is not taken.
    EXPECT_FALSE(up(KeyF10, 0));
}

TEST(ActiveBar, AcceleratorSkipsDoubledAmpersands) {
    struct Case {
        const char* caption;
        char expected;
    };
    // "&&" stands for a literal ampersand and is skipped; in "A&&&B" the pair is skipped and the
    // third & marks B; a trailing & marks nothing; the letter comes back upper-case, as "&file"
    // gives 'F'.
    const Case cases[] = {{"系统(&S)", 'S'}, {"&file", 'F'}, {"A&&B", 0},
                          {"A&&&B", 'B'},    {"none", 0},    {"end&", 0}};
    for (const auto& c : cases) {
        Tool tool;
        tool.Caption = c.caption;
        EXPECT_EQ(tool.Accelerator(), c.expected) << c.caption;
    }
}

TEST(ActiveBar, RecalcLayoutSizesTheDockedBands) {
    // Resets the system facts first so that the sizes below do not depend on earlier tests.
    win32::ResetSystemFacts();
    auto bar = MainBar();
    auto toolbar = bar->Bands().Add("bndTool");
    toolbar->Flags = BandFlagStandardSize;
    auto button = toolbar->Tools().Add(1, "Save");
    bar->RecalcLayout();
    // (20 + 16 + 8) * 15 = 660.
    EXPECT_EQ(bar->Height(), (20 + 16 + 8) * 15);

    // The caption mode: buttons with captions below their pictures, the band sized to them.
    toolbar->Flags = (toolbar->Flags & ~BandFlagStandardSize) | BandFlagToolSizes;
    button->DisplaySize = ToolSizePictureAndCaption;
    // Records the bar's change notifications so the test can check that RecalcLayout reported
    // "Layout".
    test::ChangeLog log(*bar);
    bar->RecalcLayout();
    // Caption mode makes the toolbar's term 34 instead of 16: (20 + 34 + 8) * 15 = 930.
    EXPECT_EQ(bar->Height(), (20 + 34 + 8) * 15);
    EXPECT_TRUE(log.Saw("Layout"));

    // A hosted control's menu bar that the main window shows takes no room in its own window.
    bar->Bands().Item("Menu")->Visible = false;
    bar->RecalcLayout();
    // Hiding the Menu band drops the 20 term: (34 + 8) * 15 = 630.
    EXPECT_EQ(bar->Height(), (34 + 8) * 15);
}

}  // namespace
}  // namespace controls
