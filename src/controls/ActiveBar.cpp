// Bands, tools, layout data, the menu keys and the events of the toolbar and menu control.
#include "controls/ActiveBar.h"

#include <algorithm>

#include "com/Interface.h"
#include "runtime/Conversion.h"
#include "win32/System.h"

namespace controls {

using com::Args;
using vb::Variant;

namespace {

// Pixels across a docked band: the menu bar, and the margin around a toolbar's buttons.
constexpr int32_t kMenuBarThickness = 20;
constexpr int32_t kToolbarMargin = 8;

// ASCII case is ignored, so "File" and "FILE" are the same name.
bool SameName(std::string_view a, std::string_view b) {
    return com::FoldName(a) == com::FoldName(b);
}

// Only upper-case letters and digits pass; a lower-case code such as 'a' is not a letter key here.
bool IsLetterOrDigitKey(int keyCode) {
    return (keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9');
}

// Key codes come as Integer from key events; what is written back keeps the caller's subtype.
void WriteBack(Variant& slot, int value) {
    // An Integer slot stays Integer; a slot of any other subtype becomes a Long.
    slot = slot.is(Variant::Kind::Integer) ? vb::Integer(value) : vb::Long(value);
}

}  // namespace

// ---- Tool

Tool::Tool(ToolFields fields) : ToolFields(std::move(fields)) {
    Field("Name", Name);
    Field("ID", ID);
    Field("Caption", Caption);
    Field("Checked", Checked);
    Field("Tag", Tag);
    Field("TagNumber", TagNumber);
    Field("Style", Style);
    Field("CaptionPosition", CaptionPosition);
    Field("ControlType", ControlType);
    Field("DisplaySize", DisplaySize);
    Field("BeginGroup", BeginGroup);
    Field("SubBand", SubBand);
    Field("ToolTipText", ToolTipText);
    Field("Enabled", Enabled);
    Field("Visible", Visible);
}

// Builds a new Tool from the ToolFields part alone, so the copy has its own member table and
// shares no state with this tool.
std::shared_ptr<Tool> Tool::Clone() const {
    return std::make_shared<Tool>(static_cast<const ToolFields&>(*this));
}

// The caption's key must be exactly one character: "f" gives 'F', an empty or longer key gives 0,
// and punctuation gives 0.
char Tool::Accelerator() const {
    const win32::ShownCaption shown = win32::ShowCaption(Caption);
    const std::string_view key = shown.Key();
    if (key.size() != 1) return 0;
    char c = key[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return IsLetterOrDigitKey(c) ? c : 0;
}

// ---- Tools

Tools::Tools() {
    Property("Count", [this](Args&) { return Variant(Count()); });
    Method("Add", [this](Args& a) { return Variant(Add(vb::CLng(a[0]), vb::CStr(a[1]))); });
    Method("Insert", [this](Args& a) {
        // Cast gives null for Nothing and raises 13 for an object that is not a Tool; the check
        // turns Nothing into error 91.
        auto tool = com::Cast<Tool>(a[1]);
        if (!tool) throw vb::Error(vb::ErrNum::ObjectNotSet);
        return Variant(Insert(vb::CLng(a[0]), *tool));
    });
    Method("Remove", [this](Args& a) {
        Remove(vb::CLng(a[0]));
        return Variant();
    });
    Method("Item", [this](Args& a) { return Variant(ItemOf(a[0])); });
    DefaultMember("Item");
}

// Names are not checked for duplicates here; Find and Item by name return the first match.
std::shared_ptr<Tool> Tools::Add(int32_t id, std::string name) {
    ToolFields fields;
    fields.Name = std::move(name);
    fields.ID = id;
    auto tool = std::make_shared<Tool>(std::move(fields));
    items_.push_back(tool);
    return tool;
}

std::shared_ptr<Tool> Tools::Insert(int32_t position, const Tool& tool) {
    // Positions are 0-based, and -1 or Count append. With 3 tools, 0 puts the copy first, 3 or -1
    // puts it last, and 4 is an error.
    if (position < -1 || position > Count()) NoSuchItem("no tool position " + std::to_string(position));
    auto copy = tool.Clone();
    items_.insert(position == -1 ? items_.end() : items_.begin() + position, copy);
    return copy;
}

void Tools::Remove(int32_t index) {
    // Item raises for a bad position before erase could run on it.
    Item(index);  // checks the position
    items_.erase(items_.begin() + index);
}

std::shared_ptr<Tool> Tools::Item(int32_t index) const {
    if (index < 0 || index >= Count()) NoSuchItem("no tool at position " + std::to_string(index));
    return items_[static_cast<size_t>(index)];
}

std::shared_ptr<Tool> Tools::Item(std::string_view name) const {
    auto tool = Find(name);
    if (!tool) NoSuchItem("no tool \"" + std::string(name) + "\"");
    return tool;
}

std::shared_ptr<Tool> Tools::Find(std::string_view name) const {
    auto it =
        std::find_if(items_.begin(), items_.end(), [&](const auto& t) { return SameName(t->Name, name); });
    return it == items_.end() ? nullptr : *it;
}

std::shared_ptr<Tool> Tools::ItemOf(const Variant& indexOrName) const {
    // IsIndex decides between a position and a name, so tools(2) and tools("Save") both work
    // through the default member.
    return IsIndex(indexOrName) ? Item(vb::CLng(indexOrName)) : Item(vb::CStr(indexOrName));
}

// ---- Band

Band::Band(BandFields fields) : BandFields(std::move(fields)), tools_(std::make_shared<controls::Tools>()) {
    Field("Name", Name);
    Field("Caption", Caption);
    Field("Type", Type);
    Field("Flags", Flags);
    Field("Visible", Visible);
    Part("Tools", tools_);
}

std::shared_ptr<Band> Band::Clone() const {
    auto copy = std::make_shared<Band>(static_cast<const BandFields&>(*this));
    // Insert(-1) appends a clone of each tool in order, so the copied band does not share tool
    // objects with the original.
    for (const auto& tool : *tools_) copy->Tools().Insert(-1, *tool);
    return copy;
}

// ---- Bands

Bands::Bands() {
    Property("Count", [this](Args&) { return Variant(Count()); });
    Method("Add", [this](Args& a) { return Variant(Add(vb::CStr(a[0]))); });
    Method("Remove", [this](Args& a) {
        if (IsIndex(a[0]))
            Remove(vb::CLng(a[0]));
        else
            Remove(vb::CStr(a[0]));
        return Variant();
    });
    Method("Item",
           [this](Args& a) { return Variant(IsIndex(a[0]) ? Item(vb::CLng(a[0])) : Item(vb::CStr(a[0]))); });
    DefaultMember("Item");
}

std::shared_ptr<Band> Bands::Add(std::string name) {
    // Band names must be unique regardless of case, unlike tool names; Place depends on this.
    if (IndexOf(name) >= 0)
        throw vb::Error(vb::ErrNum::DuplicateKey, {}, "A band named \"" + name + "\" already exists");
    BandFields fields;
    fields.Name = std::move(name);
    auto band = std::make_shared<Band>(std::move(fields));
    items_.push_back(band);
    return band;
}

void Bands::Place(std::shared_ptr<Band> band) {
    // A band whose name is already present is replaced at the same position, which keeps the
    // docking order; a new one is appended.
    int32_t at = IndexOf(band->Name);
    if (at >= 0)
        items_[static_cast<size_t>(at)] = std::move(band);
    else
        items_.push_back(std::move(band));
}

void Bands::Remove(int32_t index) {
    items_.erase(items_.begin() + CheckedIndex(index));
}

void Bands::Remove(std::string_view name) {
    // Item raises for an unknown name, so the IndexOf that follows is never -1.
    Item(name);  // checks the name
    items_.erase(items_.begin() + IndexOf(name));
}

std::shared_ptr<Band> Bands::Item(int32_t index) const {
    return items_[static_cast<size_t>(CheckedIndex(index))];
}

std::shared_ptr<Band> Bands::Item(std::string_view name) const {
    auto band = Find(name);
    if (!band) NoSuchItem("no band \"" + std::string(name) + "\"");
    return band;
}

std::shared_ptr<Band> Bands::Find(std::string_view name) const {
    int32_t at = IndexOf(name);
    return at < 0 ? nullptr : items_[static_cast<size_t>(at)];
}

int32_t Bands::IndexOf(std::string_view name) const {
    auto it =
        std::find_if(items_.begin(), items_.end(), [&](const auto& b) { return SameName(b->Name, name); });
    return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

int32_t Bands::CheckedIndex(int32_t index) const {
    if (index < 0 || index >= Count()) NoSuchItem("no band at position " + std::to_string(index));
    return index;
}

// ---- ActiveBar

ActiveBar::ActiveBar()
    : bands_(std::make_shared<controls::Bands>()), library_(std::make_shared<controls::Tools>()) {
    Part("Bands", bands_);
    Part("Tools", library_);
    Field("LocaleString", LocaleString);
    Method("GetLayoutData", [this](Args& a) { return Variant(GetLayoutData(vb::CStr(a[0]))); });
    Method("SetLayoutData", [this](Args& a) {
        // As for Tools.Insert, Nothing becomes error 91 and a non-LayoutData object becomes error
        // 13.
        auto data = com::Cast<LayoutData>(a[1]);
        if (!data) throw vb::Error(vb::ErrNum::ObjectNotSet);
        SetLayoutData(vb::CStr(a[0]), *data);
        return Variant();
    });
    Method("RecalcLayout", [this](Args&) {
        RecalcLayout();
        return Variant();
    });
    // Builds the handler for both key methods. It writes KeyCode and Shift back through their
    // slots, so a caller passing them by reference sees KeyCode set to 0 when the key was taken.
    // By-value arguments change only the call's copy.
    auto keyMethod = [this](bool down) {
        return [this, down](Args& a) {
            int keyCode = vb::CLng(a[0]), shift = vb::CLng(a[1]);
            bool taken = down ? KeyDown(keyCode, shift) : KeyUp(keyCode, shift);
            WriteBack(a.ref(0), keyCode);
            WriteBack(a.ref(1), shift);
            return Variant(taken);
        };
    };
    // The dispatch ids let callById reach these two methods without a name lookup.
    Method("ProcessKeyDown", keyMethod(true)).dispId = DispIdKeyDown;
    Method("ProcessKeyUp", keyMethod(false)).dispId = DispIdKeyUp;
}

std::shared_ptr<LayoutData> ActiveBar::GetLayoutData(std::string_view bandName) const {
    // The LayoutData holds a clone, so later changes to the bar do not alter it; an unknown band
    // name raises through Item.
    return std::make_shared<LayoutData>(bands_->Item(bandName)->Clone());
}

void ActiveBar::SetLayoutData(std::string_view bandName, const LayoutData& data) {
    // Cloned again and renamed, so one LayoutData can be applied under several band names without
    // sharing tools.
    auto band = data.Snapshot().Clone();
    band->Name = std::string(bandName);
    bands_->Place(std::move(band));
}

int32_t ActiveBar::Thickness(const Band& band) {
    if (!band.Visible) return 0;
    if (band.Type == BandMenuBar) return kMenuBarThickness;
    if (band.Type != BandNormal) return 0;
    // Only a visible normal band with tool sizes on and standard size off grows to its largest
    // visible tool. A tool of DisplaySize 24 that is larger than ToolSizePicture makes the band 24
    // + 8 = 32 pixels.
    int32_t size = ToolSizePicture;
    if ((band.Flags & BandFlagToolSizes) && !(band.Flags & BandFlagStandardSize))
        for (const auto& tool : band.Tools())
            if (tool->Visible) size = std::max(size, tool->DisplaySize);
    return size + kToolbarMargin;
}

void ActiveBar::RecalcLayout() {
    int32_t pixels = 0;
    for (const auto& band : *bands_) pixels += Thickness(*band);
    // The height is summed in pixels and converted to twips; left, top and width stay as they are.
    // A menu bar plus a 32-pixel toolbar gives 52 pixels, which is 780 twips at 15 twips per
    // pixel.
    Move(Left(), Top(), Width(), static_cast<double>(pixels) * win32::TwipsPerPixel());
    Changed("Layout");
    Invalidate();
}

void ActiveBar::ClickTool(const std::shared_ptr<Tool>& tool) {
    if (!tool || !tool->Enabled || !tool->Visible) return;
    // An entry with a sub-band opens that band as a popup instead of raising Click.
    if (!tool->SubBand.empty()) {
        // An entry whose band is gone opens nothing: the user's click is no place for an error.
        if (bands_->Find(tool->SubBand)) OpenPopup(tool->SubBand);
        return;
    }
    // Menus close before Click is raised, so a handler sees the bar at rest.
    CloseMenus();
    Click.raise(tool);
}

void ActiveBar::OpenPopup(std::string_view bandName) {
    auto band = bands_->Item(bandName);
    // BandOpen is raised before the state changes; an error from a handler leaves no popup open.
    BandOpen.raise(band);
    menuActive_ = true;
    openBand_ = std::move(band);
    Changed("OpenBand");
}

void ActiveBar::CancelMenu() {
    bool returnBool = true;
    // A handler can set the flag to false to keep the menus open.
    CancelAction.raise(returnBool);
    if (returnBool) CloseMenus();
}

void ActiveBar::CloseMenus() {
    // Returns when nothing is open, so no needless "OpenBand" change is reported.
    if (!menuActive_ && !openBand_) return;
    menuActive_ = false;
    openBand_.reset();
    Changed("OpenBand");
}

std::shared_ptr<Band> ActiveBar::MenuBar() const {
    for (const auto& band : *bands_)
        if (band->Type == BandMenuBar) return band;
    return nullptr;
}

std::shared_ptr<Tool> ActiveBar::ByAccelerator(const Band& band, int keyCode) {
    for (const auto& tool : band.Tools())
        if (tool->Enabled && tool->Visible && tool->Accelerator() == keyCode) return tool;
    return nullptr;
}

bool ActiveBar::KeyDown(int& KeyCode, int& Shift) {
    // Shift must be exactly ShiftAlt: Alt together with Ctrl or Shift is neither "Alt alone" nor
    // an Alt letter.
    const bool altAlone = Shift == ShiftAlt && (KeyCode == KeyMenu || KeyCode == 0);
    const bool letter = IsLetterOrDigitKey(KeyCode) && (Shift == 0 || Shift == ShiftAlt);
    auto menuBar = MenuBar();
    bool taken = false;
    if (menuActive_) {
        if (KeyCode == KeyEscape || (KeyCode == KeyF10 && Shift == 0)) {
            CancelMenu();
            taken = true;
        } else if (altAlone) {
            taken = true;  // a held Alt repeats; the menus stay as they are
        } else if (letter) {
            // A plain letter chooses in the open popup; with Alt it goes to the menu bar, as in any window.
            const Band* in = openBand_ && Shift == 0 ? openBand_.get() : menuBar.get();
            if (auto tool = in ? ByAccelerator(*in, KeyCode) : nullptr) {
                ClickTool(tool);
                taken = true;
            }
        }
    } else if (menuBar && ((KeyCode == KeyF10 && Shift == 0) || altAlone)) {
        menuActive_ = true;
        Changed("OpenBand");
        taken = true;
    } else if (menuBar && letter && Shift == ShiftAlt) {
        if (auto tool = ByAccelerator(*menuBar, KeyCode)) {
            menuActive_ = true;
            ClickTool(tool);
            taken = true;
        }
    }
    // A zero KeyCode tells the caller the key was used; keyMethod writes it back.
    if (taken) KeyCode = 0;
    return taken;
}

bool ActiveBar::KeyUp(int& KeyCode, int& Shift) {
    // While the menus are active, the release of Alt or F10 is swallowed as well, so the form does
    // not react to the second half of the key.
    bool taken =
        menuActive_ && (KeyCode == KeyMenu || KeyCode == KeyF10 || (KeyCode == 0 && Shift == ShiftAlt));
    if (taken) KeyCode = 0;
    return taken;
}

}  // namespace controls
