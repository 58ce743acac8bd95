// The main window's design: the main menu with its bands and tool IDs, and the status bar's five panels.
#include <array>
#include <vector>

#include "forms/Types.h"
#include "shell/MDIMain.h"

namespace {

// One tool of a band. subBand names the band that opens from this tool and must match a BandDesign
// name. The four tools named Arrange share that name and differ only in id and in tagNumber, 0 to
// 3; every other tool keeps tagNumber 0.
struct ToolDesign {
    const char* name;
    int32_t id;
    const char* caption;
    const char* subBand = "";
    int32_t tagNumber = 0;
};

// One band of the main toolbar. type is BandMenuBar for the top menu row and BandPopup for a
// drop-down.
struct BandDesign {
    const char* name;
    const char* caption;
    int32_t type;
    std::vector<ToolDesign> tools;
};

// Bands are linked only through names. For example, the menu bar's tool mnuConfigs opens band
// mnuSet. The first three tools of mnuSet open mnBillDetail, mnBookDetail and mnReportDetail,
// which this design leaves without tools.
std::vector<BandDesign> MainMenu() {
    using controls::BandMenuBar;
    using controls::BandPopup;
    return {
        {"Menu",
         "主菜单",
         BandMenuBar,
         {{"mnuSystem", 901, "系统(&S)", "mnuSystem"},
          {"mnuConfigs", 902, "收藏(&A)", "mnuSet"},
          {"mnuWindow", 903, "窗口(&W)", "mnuWindow"},
          {"mnuHelp", 904, "帮助(&H)", "mnuHelp"}}},
        {"mnuSystem",
         "系统(&S)",
         BandPopup,
         {{"ChangeSystem", 944, "重新登录"},
          {"RefreshA", 946, "自动刷新设置"},
          {"mnuDataTransfer", 951, "报表导入"},
          {"KillTaskByUserID", 950, "报表设置"},
          {"Quit", 907, "退出系统(&X)"}}},
        {"mnuWindow",
         "窗口(&W)",
         BandPopup,
         {{"Arrange", 911, "层叠(&C)", "", 0},
          {"Arrange", 910, "水平平铺(&H)", "", 1},
          {"Arrange", 909, "垂直平铺(&V)", "", 2},
          {"Arrange", 908, "重排图标(&A)", "", 3}}},
        {"mnuHelp",
         "帮助(&H)",
         BandPopup,
         {{"miHContents", 913, "帮助手册(&C)"},
          {"Accumulation", 947, "日积月累(&T)"},
          {"QavLink", 948, "QAV网站(&K)"},
          {"Qav_OnLine", 949, "在线服务(&O)"},
          {"About", 20059, "关于(&A)"}}},
        {"mnuSet",
         "收藏夹设置",
         BandPopup,
         {{"mnBills", 952, "单据(&B)", "mnBillDetail"},
          {"mnuBooks", 953, "序时簿(&L)", "mnBookDetail"},
          {"mnuReports", 954, "报表(&R)", "mnReportDetail"},
          {"mnSetDetail", 955, "收藏夹定制(&S)..."}}},
        {"mnBillDetail", "收藏夹所有单据", BandPopup, {}},
        {"mnBookDetail", "收藏夹所有序时簿", BandPopup, {}},
        {"mnReportDetail", "收藏夹所有报表", BandPopup, {}},
    };
}

// One status bar panel. key names the panel in the Panels collection, and width goes straight to
// SetWidth.
struct PanelDesign {
    const char* key;
    const char* text;
    const char* toolTip;
    double width;
};

// The panels are added left to right in this order. The period panel starts with no text and no
// tooltip.
constexpr std::array<PanelDesign, 5> kPanels{{{"Status", "就绪", "状态", 3600},
                                              {"Dbname", "公司", "当前账套公司名", 3000},
                                              {"Company", "帐套", "当前账套名", 2400},
                                              {"period", "", "", 2400},
                                              {"User", "", "用户名称", 1500}}};

}  // namespace

// Builds the toolbar docked at the top, then a bottom strip that holds the status bar.
void MDIMain::Design() {
    SetName("MDIMain");
    Move(0, 0, 12000, 9000);

    Bar = com::New<controls::ActiveBar>();
    Bar->SetName("Bar");
    Bar->SetContainer(*this);
    Bar->SetAlign(forms::vbAlignTop);
    // Each band is added under its design name, and its tools follow in listed order with their
    // caption, sub-band and tag copied across.
    for (const auto& design : MainMenu()) {
        auto band = Bar->Bands().Add(design.name);
        band->Caption = design.caption;
        band->Type = design.type;
        for (const auto& t : design.tools) {
            auto tool = band->Tools().Add(t.id, t.name);
            tool->Caption = t.caption;
            tool->SubBand = t.subBand;
            tool->TagNumber = t.tagNumber;
        }
    }
    // These two tools go into the bar's own tool collection, not into any band.
    Bar->Tools().Add(956, "ShowCaption")->Caption = "标准显示";
    Bar->Tools().Add(957, "MenuCheck")->Caption = "MenuCheck";
    // Lays the bar out once, after every band and tool is in place.
    Bar->RecalcLayout();

    // Picsb is a member, not made here. It is docked at the bottom with a fixed height so the
    // status bar has a container.
    Picsb.SetName("Picsb");
    Picsb.SetContainer(*this);
    Picsb.SetAlign(forms::vbAlignBottom);
    Picsb.SetHeight(330);

    // The status bar's container is Picsb, not the form.
    sb = com::New<controls::StatusBar>();
    sb->SetName("sb");
    sb->SetContainer(Picsb);
    for (const auto& p : kPanels) {
        auto panel = sb->Panels().Add(p.key, p.text);
        panel->SetToolTipText(p.toolTip);
        panel->SetWidth(p.width);
    }
}
