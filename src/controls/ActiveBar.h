// The toolbar and menu control: bands of tools, a tool library, layout data, menu keys and click events.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/Event.h"
#include "controls/ControlBase.h"
#include "forms/Picture.h"
#include "win32/Surface.h"

namespace controls {

// Style codes of a tool. Leading tools (1, 3) stay in front of a band's other tools and trailing tools (2, 4)
// behind them when tools are merged into the band; 1 and 2 show the picture alone, 3 and 4 the picture with
// the caption. A standard tool (0) shows its picture, or its caption when it has none; menus always show
// captions.
inline constexpr int32_t ToolStyleStandard = 0;
inline constexpr int32_t ToolStyleLeadPicture = 1;
inline constexpr int32_t ToolStyleTrailPicture = 2;
inline constexpr int32_t ToolStyleLeadCaption = 3;
inline constexpr int32_t ToolStyleTrailCaption = 4;

// Where a caption stands beside the picture.
inline constexpr int32_t CaptionRight = 0;
inline constexpr int32_t CaptionLeft = 1;
inline constexpr int32_t CaptionAbove = 2;
inline constexpr int32_t CaptionBelow = 3;

// Kinds of tool. Only buttons change their look with the toolbar's caption mode.
inline constexpr int32_t ToolButton = 0;
inline constexpr int32_t ToolTextBox = 1;
inline constexpr int32_t ToolComboBox = 2;
inline constexpr int32_t ToolLabel = 3;

// Display sizes: the thickness of a tool's button across its band, in pixels.
inline constexpr int32_t ToolSizePicture = 16;            // a picture alone
inline constexpr int32_t ToolSizePictureAndCaption = 34;  // a picture with its caption below it

// Band types.
inline constexpr int32_t BandNormal = 0;   // a toolbar, shown in the window that owns the control
inline constexpr int32_t BandMenuBar = 1;  // the menu bar
inline constexpr int32_t BandPopup = 2;    // a popup menu, shown while it is open

// Bits of a band's flag word: 64 keeps every button at the standard size, 512 sizes the band to its tools'
// display sizes. Other bits are kept as given.
inline constexpr int32_t BandFlagStandardSize = 64;
inline constexpr int32_t BandFlagToolSizes = 512;

// Key codes and the shift state of the key methods.
inline constexpr int KeyMenu = 18;  // the Alt key itself
inline constexpr int KeyEscape = 27;
inline constexpr int KeyF10 = 121;
inline constexpr int ShiftAlt = 4;

// Dispatch ids of the key methods.
inline constexpr int DispIdKeyDown = 98;
inline constexpr int DispIdKeyUp = 99;

struct ToolFields {
    std::string Name;
    int32_t ID = 0;
    std::string Caption;
    bool Checked = false;
    std::string Tag;
    int32_t TagNumber = 0;
    int32_t Style = ToolStyleStandard;
    int32_t CaptionPosition = CaptionRight;
    int32_t ControlType = ToolButton;
    int32_t DisplaySize = ToolSizePicture;
    bool BeginGroup = false;  // a separator above (in a menu) or before (in a toolbar) the tool
    std::string SubBand;      // the popup band the tool opens; empty for a command
    std::string ToolTipText;
    bool Enabled = true;
    bool Visible = true;
    forms::Picture Picture;                    // shared with the tool or form it was taken from
    std::optional<win32::COLORREF> MaskColor;  // the picture's transparent colour
};

// One tool: a menu entry or a toolbar button. Callers reach the fields by their names (Style, TagNumber,
// ...).
class Tool final : public Object, public ToolFields {
public:
    explicit Tool(ToolFields fields = {});
    std::string ClassName() const override { return "Tool"; }

    // A tool of the same look and identity (a band holds its own tools).
    std::shared_ptr<Tool> Clone() const;
    // The letter after the first single "&" of the caption, in upper case ("系统(&S)" gives 'S'); 0 when
    // none.
    char Accelerator() const;
};

// The tools of a band or of the library, in order; positions are 0-based.
class Tools final : public Object {
public:
    Tools();
    std::string ClassName() const override { return "Tools"; }

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // A new tool at the end.
    std::shared_ptr<Tool> Add(int32_t id, std::string name);
    // A copy of tool before position (0..Count); -1 appends. Returns the copy.
    std::shared_ptr<Tool> Insert(int32_t position, const Tool& tool);
    void Remove(int32_t index);
    // By position (error 9 outside) or by name (the first tool of that name; error 9 when none).
    std::shared_ptr<Tool> Item(int32_t index) const;
    std::shared_ptr<Tool> Item(std::string_view name) const;
    // The first tool of that name, or null.
    std::shared_ptr<Tool> Find(std::string_view name) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::shared_ptr<Tool> ItemOf(const vb::Variant& indexOrName) const;
    std::vector<std::shared_ptr<Tool>> items_;
};

struct BandFields {
    std::string Name;
    std::string Caption;
    int32_t Type = BandNormal;
    int32_t Flags = 0;
    // False keeps the band out of its own control's window: a hosted control's menu bar that the main window
    // shows merged into its own.
    bool Visible = true;
};

class Band final : public Object, public BandFields {
public:
    explicit Band(BandFields fields = {});
    std::string ClassName() const override { return "Band"; }

    controls::Tools& Tools() { return *tools_; }
    const controls::Tools& Tools() const { return *tools_; }
    // The band with copies of its tools.
    std::shared_ptr<Band> Clone() const;

private:
    std::shared_ptr<controls::Tools> tools_;
};

// The bands of a control in order; positions are 0-based, names compare without regard to case.
class Bands final : public Object {
public:
    Bands();
    std::string ClassName() const override { return "Bands"; }

    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // A new band at the end; a name already there is error 457.
    std::shared_ptr<Band> Add(std::string name);
    // Puts band at the place of the band of its name, or at the end.
    void Place(std::shared_ptr<Band> band);
    void Remove(int32_t index);
    void Remove(std::string_view name);
    std::shared_ptr<Band> Item(int32_t index) const;
    std::shared_ptr<Band> Item(std::string_view name) const;
    std::shared_ptr<Band> Find(std::string_view name) const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    int32_t IndexOf(std::string_view name) const;  // -1 when absent
    int32_t CheckedIndex(int32_t index) const;
    std::vector<std::shared_ptr<Band>> items_;
};

// A band copied out of a control with its tools, to be given to another control under a name.
class LayoutData final : public Object {
public:
    explicit LayoutData(std::shared_ptr<const Band> band) : band_(std::move(band)) {}
    std::string ClassName() const override { return "LayoutData"; }
    const Band& Snapshot() const { return *band_; }

private:
    std::shared_ptr<const Band> band_;
};

// The control. The main window, the dashboard and every hosted control each have one; changes to bands and
// tools show after RecalcLayout or Refresh. Font and BackColor are the control's own (forms::Element).
class ActiveBar final : public ControlBase {
public:
    ActiveBar();
    std::string_view TypeName() const override { return "ActiveBar"; }
    std::string ClassName() const override { return "ActiveBar"; }

    controls::Bands& Bands() { return *bands_; }
    // Tools that no band shows; bands may show copies of them.
    controls::Tools& Tools() { return *library_; }

    std::shared_ptr<LayoutData> GetLayoutData(std::string_view bandName) const;
    // The band of data, with its tools, under bandName: in place of a band of that name, else at the end.
    void SetLayoutData(std::string_view bandName, const LayoutData& data);

    // Lays the docked bands out: the control's height becomes theirs (a menu bar, then each visible toolbar
    // as thick as its buttons), and the control repaints.
    void RecalcLayout();
    // Pixels a band takes across the control when docked: 0 for a popup and for a hidden band.
    static int32_t Thickness(const Band& band);

    // Draws the docked bands from the top of the surface, in the order RecalcLayout stacks them: the menu
    // bar's captions with their access keys underlined, then each toolbar's tools with pictures and captions
    // as their style and caption position say, a separator before a tool that begins a group, a checked
    // tool sunken, a disabled one's caption grey. Popups are not drawn; they show only while open.
    void Draw(win32::Surface& surface) const;

    std::string LocaleString;  // the texts of the customisation dialog, separated by ";"

    // Menu state: the menu bar is active (F10, Alt) and a popup may be open.
    bool MenuActive() const { return menuActive_; }
    std::shared_ptr<Band> OpenBand() const { return openBand_; }

    // What the user does with the mouse: a tool that opens a band opens it (nothing when that band is
    // missing), any other enabled tool closes the menus and raises Click.
    void ClickTool(const std::shared_ptr<Tool>& tool);
    // Raises BandOpen (whose handlers may change the band or put another in its place), then shows it.
    void OpenPopup(std::string_view bandName);
    // Leaves the menus unless a CancelAction handler says no.
    void CancelMenu();

    // The key methods (dispatch ids 98 and 99), with the key code and shift state of the window's key events.
    // Key down returns true when the control took the key: F10 or Alt alone activate the menu bar, Alt with a
    // letter opens the menu-bar entry with that accelerator, and while the menus are active a letter chooses
    // in the open popup, Escape or F10 leave. On a taken key the key code becomes 0.
    bool KeyDown(int& KeyCode, int& Shift);
    // Key up takes the release of Alt or F10 while the menus are active, so the window does not act on it.
    bool KeyUp(int& KeyCode, int& Shift);

    com::Event<const std::shared_ptr<Tool>&> Click;
    com::Event<std::shared_ptr<Band>&> BandOpen;
    // ReturnBool comes in true; a handler that sets it false keeps the menus open.
    com::Event<bool&> CancelAction;

protected:
    void Erase() override;

private:
    std::shared_ptr<Band> MenuBar() const;
    // The enabled, visible tool of band with that accelerator, or null.
    static std::shared_ptr<Tool> ByAccelerator(const Band& band, int keyCode);
    void CloseMenus();

    std::shared_ptr<controls::Bands> bands_;
    std::shared_ptr<controls::Tools> library_;
    bool menuActive_ = false;
    std::shared_ptr<Band> openBand_;
};

}  // namespace controls
