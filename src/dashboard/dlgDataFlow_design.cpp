// The dashboard's controls with their design values, its own menus, and the wiring of its events.
#include <array>
#include <initializer_list>
#include <vector>

#include "dashboard/dlgDataFlow.h"
#include "forms/Picture.h"
#include "runtime/Error.h"
#include "startup/ProcessState.h"

namespace {

// The same values the link and paint code use for titles and resting links.
constexpr uint32_t kTitleColour = win32::RGB(74, 93, 143);
constexpr uint32_t kLinkColour = win32::RGB(19, 35, 122);

// Design captions for lblLeft 0 to 5; FillLeftLinks replaces them with recordset captions.
constexpr std::array<const char*, 6> kLeftCaptions = {"供应商",       "客户", "采购价格资料",
                                                      "销售价格资料", "物料", "会计科目"};
// Design captions for lblBottom 0 to 3. Place 0 stays the cash-flow link, and ShowStatementLinks
// rewrites places 1 to 3.
constexpr std::array<const char*, 4> kBottomCaptions = {"现金流量表", "资产负债表", "利润表", "现金流量表"};

// Every label shares the font, size and transparent back; the container is set only when given.
// With autoSize false, the size comes from a later Move.
void Text(forms::Label& label, const char* name, const char* caption, uint32_t colour, bool bold,
          bool autoSize, forms::Element* container = nullptr) {
    label.SetName(name);
    if (container) label.SetContainer(*container);
    label.SetFontName("宋体");
    label.SetFontSize(9);
    label.SetFontBold(bold);
    label.SetForeColor(colour);
    label.SetBackStyle(forms::vbTransparent);
    label.SetCaption(caption);
    label.SetAutoSize(autoSize);
}

// A design picture of the program's own resources; without it the control stays empty.
template <class C>
void Picture(C& control, const char* resource) {
    vb::Step([&] { control.SetPicture(forms::LoadResPicture(resource, forms::vbResBitmap)); });
}

// An image at its design place: Left and Top, and Width and Height where given.
void Img(forms::Image& image, const char* name, forms::Element& container, const char* resource, bool stretch,
         std::initializer_list<double> place) {
    // With two values the image is only moved; its size is not set here.
    image.SetName(name);
    image.SetContainer(container);
    image.SetStretch(stretch);
    Picture(image, resource);
    const std::vector<double> v(place);
    if (v.size() == 4)
        image.Move(v[0], v[1], v[2], v[3]);
    else
        image.Move(v[0], v[1]);
}

void Pane(forms::PictureBox& pane, const char* name, forms::Element& container) {
    pane.SetName(name);
    pane.SetContainer(container);
    pane.SetBackColor(forms::vbWindowBackground);
}

}  // namespace

dlgDataFlow::dlgDataFlow() {
    // Design creates the controls before the panel is built from picMid and picFx. WireEvents
    // comes last because it hooks the panel's picTx and imgSearch.
    Design();
    m_panel = std::make_unique<analysis::AnalysisPanel>(*this, picMid, picFx, *this);
    WireEvents();
}

dlgDataFlow::~dlgDataFlow() = default;

void dlgDataFlow::Design() {
    SetName("dlgDataFlow");
    SetCaption("主界面");
    SetMDIChild(true);
    SetKeyPreview(true);
    SetWindowState(forms::vbMaximized);
    Move(0, 0, 15360, 9000);

    // Created before DesignBar fills its tools and bands.
    Bar = std::make_shared<controls::ActiveBar>();
    DesignBar();

    // picBack holds every other pane.
    Pane(picBack, "picBack", *this);
    picBack.Move(0, 0, 9000, 6000);
    // Back to front, as the panes lie over each other at design.
    Pane(picRight, "picRight", picBack);
    Pane(picFx, "picFx", picBack);
    picFx.SetBackColor(win32::RGB(228, 242, 255));
    Pane(picMid, "picMid", picBack);
    Pane(picLeft, "picLeft", picBack);
    Pane(picHead, "picHead", picBack);
    Pane(picTop, "picTop", picBack);
    // Small design sizes: the first layout pass changes every pane's size, so each arranges its contents.
    picRight.Move(9000, 1335, 1800, 3000);
    picFx.Move(3060, 3600, 4500, 2400);
    picMid.Move(2910, 1335, 4800, 2000);
    picLeft.Move(0, 1335, 1800, 3000);
    picHead.Move(0, 930, 9000, 300);
    picTop.Move(0, 0, 9000, 600);

    // Banner.
    Img(imgLogo, "imgLogo", picTop, "DASH_LOGO", false, {0, 0});
    Img(imgScreth, "imgScreth", picTop, "DASH_SCRETH", true, {5880, 0, 7935, 930});
    Img(imgHalvex, "imgHalvex", picTop, "DASH_HALVEX", false, {13815, 0, 1545, 930});

    // Head bar.
    Img(imgHead, "imgHead", picHead, "DASH_HEAD", true, {0, 0, 2910, 405});
    Text(lblLeftTitle, "lblLeftTitle", "常用资料", kTitleColour, true, true, &picHead);
    Img(imgLine, "imgLine", picHead, "DASH_LINE", true, {2910, 0, 30, 405});
    Img(imgXXKB, "imgXXKB", picHead, "DASH_XXKB", true, {2910, 0, 12450, 405});
    Text(lblXXKB, "lblXXKB", "信息看板", kTitleColour, true, true, &picHead);
    Img(imgList, "imgList", picHead, "DASH_LINE", true, {12660, 0, 30, 405});
    Text(lblRefresh, "lblRefresh", "刷新", kTitleColour, false, true, &picHead);
    Img(imgRefresh, "imgRefresh", picHead, "DASH_REFRESH", true, {0, 0, 240, 240});
    Text(lblCYBB, "lblCYBB", "常用报表", kTitleColour, true, true, &picHead);

    // Left panel: master-data links, the financial-analysis band and its statement links.
    Img(imgLeftBack, "imgLeftBack", picLeft, "DASH_LEFTBACK", true, {0, 0, 2910, 8505});
    Img(imgLeftLine, "imgLeftLine", picLeft, "DASH_LEFTLINE", true, {2895, 0, 15, 2865});
    // Rows 340 twips apart from top 120, each label 30 below its icon. For example, row 2 has its
    // icon at 800 and its label at 830.
    DesignLinkRows(imgLeft, lblLeft, "imgLeft", "lblLeft", kLeftCaptions.data(), kLeftCaptions.size(), 120,
                   1665);
    Img(imgSep, "imgSep", picLeft, "DASH_SEP", false, {320, 2260, 2595, 405});
    Text(lblCWFX, "lblCWFX", "财务分析", kTitleColour, true, true, &picLeft);
    // The statement links start at 2785, so place 3's icon sits at 2785 + 3 × 340 = 3805.
    DesignLinkRows(imgBottom, lblBottom, "imgBottom", "lblBottom", kBottomCaptions.data(),
                   kBottomCaptions.size(), 2785, 1755);
    Img(imgPic, "imgPic", picLeft, "DASH_PIC", true, {0, 3525, 2910, 4140});

    // Right panel: the report list, its buttons and two small line pictures.
    imgSet.SetName("imgSet");
    imgSet.SetContainer(picRight);
    // Starts as Status=2; the picture-button focus handlers rewrite this key.
    imgSet.SetTag("Name=BBSZ;Status=2;");
    Picture(imgSet, "BTN_BBSZ_2");
    imgSet.Move(862.5, 5600, 975, 345);
    imgImport.SetName("imgImport");
    imgImport.SetContainer(picRight);
    imgImport.SetTag("Name=BBDL;Status=2;");
    Picture(imgImport, "BTN_BBDL_2");
    imgImport.Move(150, 5600, 975, 345);
    // Hidden at design, though its click and hover handlers are wired below.
    imgImport.SetVisible(false);
    Pane(picContent, "picContent", picRight);
    picContent.Move(30, 0, 2700, 5450);
    lblBack.SetName("lblBack");
    lblBack.SetContainer(picContent);
    lblBack.SetBackStyle(forms::vbOpaque);
    lblBack.SetBackColor(win32::RGB(235, 243, 252));
    lblBack.Move(60, 135, 2505, 315);
    lblBack.SetVisible(false);
    Img(imgTool, "imgTool", picContent, "DASH_TOOL", true, {0, 185, 240, 240});
    // The only design row of the list; PlaceListRow loads the rest. It stays hidden until filled,
    // so UpdateReportScroll and hover ignore it.
    auto& row0 = lblSub.Design(0);
    Text(row0, "lblSub", "自定义报表", win32::RGB(0, 0, 0), false, false, &picContent);
    row0.Move(390, 90, 900, 180);
    row0.SetVisible(false);
    VScrollRpt.SetName("VScrollRpt");
    VScrollRpt.SetContainer(picContent);
    // Placed at the pane's right edge: 2445 + 240 = 2685 within picContent's 2700 width.
    VScrollRpt.Move(2445, 0, 240, 5450);
    VScrollRpt.SetVisible(false);
    Img(imgHori, "imgHori", picRight, "DASH_HORI", true, {60, 870, 15, 120});
    Img(imgVer, "imgVer", picRight, "DASH_VER", true, {720, 4860, 120, 15});
}

void dlgDataFlow::DesignLinkRows(forms::ControlArray<forms::Image>& icons,
                                 forms::ControlArray<forms::Label>& labels, const char* iconName,
                                 const char* labelName, const char* const* captions, size_t count, double top,
                                 double labelWidth) {
    for (int i = 0; i < static_cast<int>(count); ++i) {
        // Every icon uses the same link picture and sits 30 twips above its label's top.
        Img(icons.Design(i), iconName, picLeft, "DASH_LINK", true, {480, top + 340.0 * i, 240, 240});
        auto& link = labels.Design(i);
        Text(link, labelName, captions[i], kLinkColour, false, false, &picLeft);
        link.Move(870, top + 30 + 340.0 * i, labelWidth, 255);
    }
}

void dlgDataFlow::DesignBar() {
    Bar->SetName("Bar");
    Bar->SetContainer(*this);
    Bar->SetVisible(false);
    // The library tools take ids 1 to 4, and the band tools below reuse these ids and names with
    // their own captions.
    auto& library = Bar->Tools();
    library.Add(1, "mnuConfigs")->Caption = "设置(&C)";
    library.Add(2, "mnuPropertySet")->Caption = "界面自定义";
    library.Add(3, "Import")->Caption = "报表导入";
    library.Add(4, "mnuOptionSet")->Caption = "选项设置(&D)";

    // The menu band and the bar itself start hidden.
    auto system = Bar->Bands().Add("mnuSystem");
    system->Caption = "系统(&S)";
    system->Type = controls::BandMenuBar;
    system->Visible = false;
    auto configs = system->Tools().Add(1, "mnuConfigs");
    configs->Caption = "设置(&C)";
    configs->SubBand = "popConfigs";
    auto property = system->Tools().Add(2, "mnuPropertySet");
    property->Caption = "界面自定义";
    property->ToolTipText = "主控台主模块显示否设置";
    system->Tools().Add(3, "Import")->Caption = "自定义报表维护";

    // The popup that the configs tool opens through its SubBand name.
    auto popup = Bar->Bands().Add("popConfigs");
    popup->Caption = "设置(&C)";
    popup->Type = controls::BandPopup;
    auto edit = popup->Tools().Add(2, "mnuPropertySet");
    edit->Caption = "主控台编辑(&E)";
    edit->ToolTipText = "功能属性设置";
    auto options = popup->Tools().Add(4, "mnuOptionSet");
    options->Caption = "选项设置(&D)";
    options->ToolTipText = "选项设置";
}

void dlgDataFlow::WireEvents() {
    OnLoad = [this] { Form_Load(); };
    OnActivate = [this] { Form_Activate(); };
    OnDeactivate = [this] { Form_Deactivate(); };
    OnKeyDown = [this](int& KeyCode, int& Shift) { Form_KeyDown(KeyCode, Shift); };
    OnQueryUnload = [this](int& Cancel, int UnloadMode) { Form_QueryUnload(Cancel, UnloadMode); };
    OnUnload = [this](int& Cancel) { Form_Unload(Cancel); };
    OnResize = [this] { Form_Resize(); };

    picTop.OnResize = [this] { picTop_Resize(); };
    picHead.OnResize = [this] { ArrangeHeadBar(); };
    picLeft.OnResize = [this] { picLeft_Resize(); };
    picMid.OnResize = [this] { ArrangeInfoBoard(); };
    picFx.OnResize = [this] { picFx_Resize(); };
    picRight.OnResize = [this] { picRight_Resize(); };
    picBack.OnPaint = [this] { picBack_Paint(); };
    picFx.OnPaint = [this] { picFx_Paint(); };
    picMid.OnPaint = [this] { picMid_Paint(); };
    picRight.OnPaint = [this] { picRight_Paint(); };
    m_panel->picTx.OnPaint = [this](int i) { picTx_Paint(i); };

    lblSub.OnClick = [this](int i) { lblSub_Click(i); };
    lblSub.OnMouseMove = [this](int i, int b, int s, float x, float y) { lblSub_MouseMove(i, b, s, x, y); };
    lblLeft.OnClick = [this](int i) { lblLeft_Click(i); };
    lblLeft.OnMouseMove = [this](int i, int b, int s, float x, float y) { lblLeft_MouseMove(i, b, s, x, y); };
    lblBottom.OnClick = [this](int i) { lblBottom_Click(i); };
    lblBottom.OnMouseMove = [this](int i, int b, int s, float x, float y) {
        lblBottom_MouseMove(i, b, s, x, y);
    };
    lblRefresh.OnClick = [this] { lblRefresh_Click(); };
    lblRefresh.OnMouseMove = [this](int b, int s, float x, float y) { lblRefresh_MouseMove(b, s, x, y); };
    imgXXKB.OnMouseMove = [this](int b, int s, float x, float y) { imgXXKB_MouseMove(b, s, x, y); };
    // Both change and scroll call VScrollRpt_Change, so dragging the thumb moves the rows as it
    // goes.
    VScrollRpt.OnChange = [this] { VScrollRpt_Change(); };
    VScrollRpt.OnScroll = [this] { VScrollRpt_Change(); };

    imgSet.OnClick = [this] { imgSet_Click(); };
    imgImport.OnClick = [this] { imgImport_Click(); };
    // The query button's click belongs to the analysis panel; its look is the dashboard's, as for the others.
    for (forms::PictureBox* button : {&m_panel->imgSearch, &imgSet, &imgImport}) {
        button->OnGotFocus = [this, button] { PictureButton_GotFocus(*button); };
        button->OnLostFocus = [this, button] { PictureButton_LostFocus(*button); };
        button->OnMouseDown = [this, button](int, int, float, float) { PictureButton_MouseDown(*button); };
        button->OnMouseMove = [this, button](int, int, float x, float y) {
            PictureButton_MouseMove(*button, x, y);
        };
    }
}
