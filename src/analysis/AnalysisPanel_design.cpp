// The analysis panel's and the information board's controls with their design values, and their events.
#include "analysis/AnalysisPanel.h"

#include <initializer_list>

#include "forms/Picture.h"
#include "runtime/Error.h"
#include "win32/Types.h"

namespace analysis {

namespace {

// Set by the constructor once the panel is fully built, and cleared by the destructor only while
// it still points at that panel. Current() returns it, and frmRefresh falls back to it when it was
// given no dashboard.
AnalysisPanel* g_current = nullptr;

// The colour of the bold titles: the header title, the five tab captions and the three board
// titles.
constexpr uint32_t kTitleColour = win32::RGB(74, 93, 143);
// The back colour of the five tabs and of the three board panels; the transparent labels on them
// show it through.
constexpr uint32_t kPaleBlue = win32::RGB(228, 242, 255);

// Entry i is the caption of tab i, that is lblWork(i) inside picWork(i).
constexpr std::array<const char*, 5> kTabCaptions = {"销售毛利分析", "收款付款分析", "库存状况分析",
                                                     "订单执行分析", "呆滞/短缺物料分析"};
constexpr std::array<const char*, 3> kBoardTitles = {"今日交易", "今日订单执行", "今日库存"};
// Entry k labels board panel k. The last one names both amount and quantity because grid 2 has a
// quantity row and an amount row for each block.
constexpr std::array<const char*, 3> kBoardUnits = {"金额:元", "数量:基本", "金额:元 数量:基本"};

// Gives every label of the panel, the board and the conditions one font and size. Only the colour
// and the boldness vary. The transparent back style lets the container's colour show behind the
// caption.
void Title(forms::Label& label, std::string caption, uint32_t colour, bool bold) {
    label.SetFontName("宋体");
    label.SetFontSize(9);
    label.SetFontBold(bold);
    label.SetForeColor(colour);
    label.SetBackStyle(forms::vbTransparent);
    label.SetCaption(std::move(caption));
}

// A design picture of the program's own; a missing resource leaves the control without one.
template <class C>
void DesignPicture(C& control, const char* name) {
    // The header band and all three board bands use the same DASH_TITLEBAND resource, loaded as a
    // bitmap by name.
    vb::Step([&] { control.SetPicture(forms::LoadResPicture(name, forms::vbResBitmap)); });
}

// A grid of figures under captions of its own: no column letters, no row numbers.
void FigureGrid(controls::Spread& grid, int32_t rows, int32_t cols) {
    // The unit is set before anything else, so the grid's sizes are in twips like every Move value
    // here.
    grid.SetUnitType(controls::UnitTwips);
    grid.SetMaxRows(rows);
    grid.SetMaxCols(cols);
    // Cells show thousands separators and two decimals; for example 1234.5 shows as 1,234.50.
    grid.SetNumberFormat("#,##0.00");
    grid.SetDisplayRowHeaders(false);
    grid.SetDisplayColHeaders(false);
}

}  // namespace

// Returns the last panel constructed that has not been destroyed, or null.
AnalysisPanel* AnalysisPanel::Current() {
    return g_current;
}

AnalysisPanel::AnalysisPanel(forms::Form& form, forms::PictureBox& picMid, forms::PictureBox& picFx,
                             AnalysisHost& host)
    : form_(form), picMid_(picMid), picFx_(picFx), host_(host) {
    // The design is built before the events are wired, and the panel is published only after both,
    // so Current() never returns a half-built panel.
    BuildDesign();
    WireEvents();
    g_current = this;
}

AnalysisPanel::~AnalysisPanel() {
    // If a newer panel was constructed before this older one is destroyed, the newer one stays
    // current.
    if (g_current == this) g_current = nullptr;
}

void AnalysisPanel::BuildDesign() {
    // The header strip of the analysis panel with its title and the query button.
    imgHx.SetName("imgHx");
    imgHx.SetContainer(picFx_);
    imgHx.SetStretch(true);
    DesignPicture(imgHx, "DASH_TITLEBAND");
    // With stretch on, the bitmap is scaled to fill this 9000 × 395 strip.
    imgHx.Move(10, 0, 9000, 395);

    lblJYFX.SetName("lblJYFX");
    lblJYFX.SetContainer(picFx_);
    Title(lblJYFX, "经营分析", kTitleColour, true);
    lblJYFX.Move(90, 107, 780, 180);

    imgSearch.SetName("imgSearch");
    imgSearch.SetContainer(picFx_);
    imgSearch.SetTag("Name=CX;Status=2;");
    DesignPicture(imgSearch, "BTN_CX_2");
    // Only the top, width and height are fixed here. The left is 0, like that of the condition
    // labels and lists below.
    imgSearch.Move(0, 40, 945, 315);

    // The three conditions: caption and list each.
    struct Condition {
        forms::Label& label;
        const char* labelName;
        const char* caption;
        double labelWidth, labelHeight;
        forms::ComboBox& list;
        const char* listName;
        double listWidth;
    };
    // Each entry holds references to the member controls, so the loop sets up the real labels and
    // lists.
    const Condition conditions[] = {{lblSJ, "lblSJ", "时间", 405, 255, cboSJ, "cboSJ", 1095},
                                    {lblDJ, "lblDJ", "单据", 360, 180, cboDJ, "cboDJ", 915},
                                    {lblDX, "lblDX", "对象", 360, 180, cboDX, "cboDX", 975}};
    for (const auto& c : conditions) {
        c.label.SetName(c.labelName);
        c.label.SetContainer(picFx_);
        Title(c.label, c.caption, forms::vbWindowText, false);
        c.label.Move(0, 107, c.labelWidth, c.labelHeight);
        c.list.SetName(c.listName);
        c.list.SetContainer(picFx_);
        // Style 2 is a drop-down list: the user can only pick an entry and cannot type text.
        c.list.SetStyle(2);
        c.list.Move(0, 47, c.listWidth, 300);
    }

    // The five tabs down the panel's left, each with its caption.
    for (int i = 0; i < static_cast<int>(kTabCaptions.size()); ++i) {
        auto& tab = picWork.Design(i);
        tab.SetContainer(picFx_);
        tab.SetBackColor(kPaleBlue);
        // Each tab is 345 high at a pitch of 360, leaving a 15-twip gap. Tab 4's top is 545 + 4 ×
        // 360 = 1985.
        tab.Move(60, 545 + i * 360.0, 2070, 345);
        auto& caption = lblWork.Design(i);
        // The caption lives inside its tab, so the position (90, 82) is counted from the tab's
        // corner.
        caption.SetContainer(tab);
        Title(caption, kTabCaptions[static_cast<size_t>(i)], kTitleColour, true);
        caption.SetAutoSize(true);
        caption.Move(90, 82);
    }

    // The result area: the empty-data caption behind the chart and the order-execution grid.
    picNopic.SetName("picNopic");
    picNopic.SetContainer(picFx_);
    picNopic.SetBackColor(forms::vbWindowBackground);
    // Placed just right of the tabs (60 + 2070 = 2130) and level with the first tab's top.
    picNopic.Move(2145, 545, 6000, 4000);

    lblNoData.SetName("lblNoData");
    lblNoData.SetContainer(picNopic);
    Title(lblNoData, "无显示数据", win32::RGB(90, 138, 205), false);
    // Centred in picNopic: 2550 + 900 / 2 = 3000, half of 6000, and 1910 + 180 / 2 = 2000, half of
    // 4000.
    lblNoData.Move(2550, 1910, 900, 180);

    MSChart.SetName("MSChart");
    MSChart.SetContainer(picNopic);
    MSChart.SetToolTipText("双击放大");
    // Leaves a 120 margin on every side of picNopic: 120 + 5760 + 120 = 6000 and 120 + 3760 + 120
    // = 4000.
    MSChart.Move(120, 120, 5760, 3760);

    fpSpread.SetName("fpSpread");
    fpSpread.SetContainer(picNopic);
    FigureGrid(fpSpread, 6, 3);
    // The arguments are column then row. Rows 1 to 3 hold purchases: the caption in row 1, three
    // column headings in row 2, and the figures in row 3, columns 1 to 3. Sales repeat this layout
    // in rows 4 to 6.
    fpSpread.SetText(1, 1, "采购(数量:基本)");
    fpSpread.SetText(1, 2, "签订");
    fpSpread.SetText(2, 2, "入库");
    fpSpread.SetText(3, 2, "未入库");
    fpSpread.SetText(1, 4, "销售(数量:基本)");
    fpSpread.SetText(1, 5, "签订");
    fpSpread.SetText(2, 5, "出库");
    fpSpread.SetText(3, 5, "未出库");
    fpSpread.Move(0, 0, 6000, 1695);
    // Hidden at design. It shares picNopic with the chart at its top-left corner.
    fpSpread.SetVisible(false);

    // The information board: three panels, each with a title band, a title, a unit text and a grid.
    for (int i = 0; i < static_cast<int>(kBoardTitles.size()); ++i) {
        const auto k = static_cast<size_t>(i);
        auto& panel = picTx.Design(i);
        panel.SetContainer(picMid_);
        panel.SetBackColor(kPaleBlue);
        // Panels are 3180 wide at a pitch of 3300, so their lefts are 150, 3450 and 6750, with 120
        // between them.
        panel.Move(150 + i * 3300.0, 150, 3180, 2920);

        auto& band = img.Design(i);
        band.SetContainer(panel);
        band.SetStretch(true);
        DesignPicture(band, "DASH_TITLEBAND");
        // The band spans 15 to 3165 of the 3180-wide panel.
        band.Move(15, 0, 3150, 345);

        auto& title = lblTx.Design(i);
        title.SetContainer(panel);
        Title(title, kBoardTitles[k], kTitleColour, true);
        title.SetAutoSize(true);
        title.Move(90, 82);

        auto& unit = lblXt.Design(i);
        unit.SetContainer(panel);
        Title(unit, kBoardUnits[k], forms::vbWindowText, false);
        unit.SetAlignment(forms::vbRightJustify);
        unit.SetAutoSize(true);
        // The unit text is right-justified and sized to its text, starting at left 1800 on the
        // title's baseline row.
        unit.Move(1800, 82);

        auto& grid = fpGrid.Design(i);
        grid.SetContainer(panel);
        // Sits below the band with a 120 margin: 120 + 2940 + 120 = 3180 across, and 465 + 2335 =
        // 2800, leaving 120 below it within the panel's 2920.
        grid.Move(120, 465, 2940, 2335);
    }
    // Design texts: the captions of the rows in column 1 (a separator row and the title rows stay blank).
    struct Caption {
        int32_t row;
        const char* text;
    };
    // Writes each caption into column 1 of the given row.
    const auto captions = [](controls::Spread& grid, std::initializer_list<Caption> rows) {
        for (const auto& c : rows) grid.SetText(1, c.row, c.text);
    };
    // Rows 1–2 are receipts and rows 4–5 payments. Row 3 separates them, and column 2 takes the
    // figures.
    FigureGrid(fpGrid[0], 5, 2);
    captions(fpGrid[0], {{1, "实收金额"}, {2, "期末余额"}, {4, "实付金额"}, {5, "期末余额"}});
    // Rows 2–4 and 7–9 take the purchase and sale figures in column 2. Rows 1 and 6 are block
    // titles, and row 5 is the separator.
    FigureGrid(fpGrid[1], 9, 2);
    captions(fpGrid[1], {{1, "采购"},
                         {2, "签订"},
                         {3, "入库"},
                         {4, "未入库"},
                         {6, "销售"},
                         {7, "签订"},
                         {8, "出库"},
                         {9, "未出库"}});
    auto& g2 = fpGrid[2];
    FigureGrid(g2, 9, 3);
    const std::pair<int32_t, const char*> blocks[] = {
        {1, "外购入库"}, {3, "入库合计"}, {6, "销售出库"}, {8, "出库合计"}};
    // Each block uses two rows. For example, block 3 puts its caption and "数量" in row 3 and "金额"
    // in row 4. Column 3 takes the figures, and row 5 stays blank between the in and out blocks.
    for (const auto& [row, caption] : blocks) {
        g2.SetText(1, row, caption);
        g2.SetText(2, row, "数量");
        g2.SetText(2, row + 1, "金额");
    }

    imgEx.SetName("imgEx");
    imgEx.SetContainer(picTx[0]);
    imgEx.SetStretch(true);
    DesignPicture(imgEx, "DASH_EX");
    // Covers the area from 1670 to 2800 of the first panel, with the same left and width as its
    // grid.
    imgEx.Move(120, 1670, 2940, 1130);

    // The one-second timer of the automatic refresh, off until the setting is read.
    tmrRefresh.SetName("tmrRefresh");
    // The timer belongs to the form rather than to either picture box.
    tmrRefresh.SetContainer(form_);
    tmrRefresh.SetInterval(1000);
    // Stays off until LoadRefreshSetting or the refresh dialog turns it on.
    tmrRefresh.SetEnabled(false);
}

void AnalysisPanel::WireEvents() {
    // The control arrays pass the element's index, which is narrowed to int16_t for the handlers.
    lblWork.OnClick = [this](int i) { lblWork_Click(static_cast<int16_t>(i)); };
    picWork.OnClick = [this](int i) { picWork_Click(static_cast<int16_t>(i)); };
    imgSearch.OnClick = [this] { imgSearch_Click(); };
    cboSJ.OnClick = [this] { cboSJ_Click(); };
    cboDJ.OnClick = [this] { cboDJ_Click(); };
    cboDX.OnClick = [this] { cboDX_Click(); };
    MSChart.OnDblClick = [this] { MSChart_DblClick(); };
    picNopic.OnDblClick = [this] { picNopic_DblClick(); };
    // The grid's double click arrives through a signal carrying the column and then the row.
    fpSpread.DblClick.connect([this](int32_t col, int32_t row) { fpSpread_DblClick(col, row); });
    tmrRefresh.OnTimer = [this] { tmrRefresh_Timer(); };
}

}  // namespace analysis
