// Panels of the status bar by key and position, their look, and panel clicks.
#include "controls/StatusBar.h"

#include <algorithm>

#include "runtime/Conversion.h"

namespace controls {

using com::Args;
using vb::Variant;

// ---- Panel

Panel::Panel() {
    // Read only: the key is set once by Panels::Add.
    Property("Key", [this](Args&) { return Variant(key_); });
    // Worked out on each read from the panel's place in its owner's collection. It is 0 once the
    // panel is removed.
    Property("Index", [this](Args&) { return Variant(Index()); });
    Property(
        "Text", [this](Args&) { return Variant(text_); },
        [this](Args&, const Variant& v) { SetText(vb::CStr(v)); });
    Property(
        "ToolTipText", [this](Args&) { return Variant(toolTip_); },
        [this](Args&, const Variant& v) { SetToolTipText(vb::CStr(v)); });
    Property(
        "Width", [this](Args&) { return Variant(width_); },
        [this](Args&, const Variant& v) { SetWidth(vb::CDbl(v)); });
    Property(
        "Alignment", [this](Args&) { return Variant(alignment_); },
        [this](Args&, const Variant& v) { SetAlignment(vb::CLng(v)); });
    Property(
        "Bevel", [this](Args&) { return Variant(bevel_); },
        [this](Args&, const Variant& v) { SetBevel(vb::CLng(v)); });
}

int32_t Panel::Index() const {
    // A linear search through the owner's panels, so the index follows inserts and removals
    // without being stored.
    return owner_ ? owner_->Panels().IndexOf(*this) : 0;
}

void Panel::SetText(std::string text) {
    text_ = std::move(text);
    Changed("Text");
}

void Panel::SetToolTipText(std::string text) {
    toolTip_ = std::move(text);
    Changed("ToolTipText");
}

void Panel::SetWidth(double width) {
    if (width < 0) InvalidValue("a negative panel width");
    width_ = width;
    Changed("Width");
}

void Panel::SetAlignment(int32_t alignment) {
    if (alignment < PanelLeft || alignment > PanelRight)
        InvalidValue("panel alignment " + std::to_string(alignment));
    alignment_ = alignment;
    Changed("Alignment");
}

void Panel::SetBevel(int32_t bevel) {
    if (bevel < BevelNone || bevel > BevelRaised) InvalidValue("panel bevel " + std::to_string(bevel));
    bevel_ = bevel;
    Changed("Bevel");
}

void Panel::Changed(std::string_view what) {
    // A panel without an owner (removed, or its collection detached) changes without telling any
    // bar.
    if (owner_) owner_->PanelChanged(what);
}

// ---- Panels

Panels::Panels(StatusBar& owner) : owner_(&owner) {
    Property("Count", [this](Args&) { return Variant(Count()); });
    // Arguments are (before, key, text). A missing position appends, and a missing key or text is
    // empty.
    Method("Add", [this](Args& a) {
        std::optional<int32_t> before;
        if (a.given(0)) before = vb::CLng(a[0]);
        return Variant(Add(vb::CStr(a.valueOr(1, "")), vb::CStr(a.valueOr(2, "")), before));
    });
    Method("Remove", [this](Args& a) {
        // A numeric argument removes by position, anything else by key. Either way an unknown one
        // is error 9.
        if (IsIndex(a[0]))
            Remove(vb::CLng(a[0]));
        else
            Remove(vb::CStr(a[0]));
        return Variant();
    });
    Method("Item", [this](Args& a) { return Variant(ItemOf(a[0])); });
    // Makes Panels(1) and Panels("k") read Item, which is how the bar's Part member forwards
    // arguments.
    DefaultMember("Item");
}

void Panels::Detach() {
    owner_ = nullptr;
    // Clears every back pointer, so neither the collection nor its panels reach a bar afterwards.
    for (auto& panel : items_) panel->owner_ = nullptr;
}

void Panels::Changed() {
    if (owner_) owner_->PanelChanged("Panels");
}

std::shared_ptr<Panel> Panels::Add(std::string key, std::string text, std::optional<int32_t> before) {
    // With 3 panels, no position appends at 4 and position 1 puts the panel first. Position 5 is
    // error 9.
    int32_t at = before.value_or(Count() + 1);
    if (at < 1 || at > Count() + 1) NoSuchItem("no panel position " + std::to_string(at));
    // Keys are compared after com::FoldName. Empty keys are never checked, so several panels may
    // go without one.
    if (!key.empty() && KeyIndex(key) > 0)
        throw vb::Error(vb::ErrNum::DuplicateKey, {}, "A panel keyed \"" + key + "\" already exists");
    auto panel = std::make_shared<Panel>();
    panel->key_ = std::move(key);
    panel->text_ = std::move(text);
    // A new panel takes the collection's owner, which is null after Detach.
    panel->owner_ = owner_;
    items_.insert(items_.begin() + (at - 1), panel);
    Changed();
    return panel;
}

void Panels::Remove(int32_t index) {
    // Item checks the position before erasing, so a bad index fails with nothing changed. Clearing
    // owner_ leaves a panel the caller still holds reporting Index 0.
    auto panel = Item(index);
    panel->owner_ = nullptr;
    items_.erase(items_.begin() + (index - 1));
    Changed();
}

void Panels::Remove(std::string_view key) {
    // The key is resolved first, so an unknown key fails before anything is removed.
    Remove(Item(key)->Index());
}

std::shared_ptr<Panel> Panels::Item(int32_t index) const {
    if (index < 1 || index > Count()) NoSuchItem("no panel at position " + std::to_string(index));
    return items_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<Panel> Panels::Item(std::string_view key) const {
    // An empty key never matches, even a panel added without one.
    int32_t at = key.empty() ? 0 : KeyIndex(key);
    if (at == 0) NoSuchItem("no panel keyed \"" + std::string(key) + "\"");
    return items_[static_cast<size_t>(at - 1)];
}

std::shared_ptr<Panel> Panels::ItemOf(const Variant& indexOrKey) const {
    return IsIndex(indexOrKey) ? Item(vb::CLng(indexOrKey)) : Item(vb::CStr(indexOrKey));
}

int32_t Panels::IndexOf(const Panel& panel) const {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == &panel; });
    return it == items_.end() ? 0 : static_cast<int32_t>(it - items_.begin()) + 1;
}

int32_t Panels::KeyIndex(std::string_view key) const {
    auto folded = com::FoldName(key);
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const auto& p) { return com::FoldName(p->key_) == folded; });
    return it == items_.end() ? 0 : static_cast<int32_t>(it - items_.begin()) + 1;
}

// ---- StatusBar

StatusBar::StatusBar() : panels_(std::make_shared<controls::Panels>(*this)) {
    // Read only: Panels gives the collection itself, and Panels(2) its item.
    Part("Panels", panels_);
}

void StatusBar::ClickPanel(const Variant& indexOrKey) {
    // ItemOf resolves first, so an unknown panel raises error 9 and no PanelClick.
    auto panel = panels_->ItemOf(indexOrKey);
    PanelClick.raise(panel);
}

}  // namespace controls
