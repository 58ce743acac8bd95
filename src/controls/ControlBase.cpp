// Members by name of every control, and its font object.
#include "controls/ControlBase.h"

#include "runtime/Conversion.h"

namespace controls {

using com::Args;
using vb::Variant;

// Each property reaches the owner's font through Owner() on every access, so reads and writes fail
// with error 91 once the control has detached this object.
FontObject::FontObject(forms::Element& owner) : owner_(&owner) {
    Property(
        "Name", [this](Args&) { return Variant(Owner().Font().Name); },
        [this](Args&, const Variant& v) { Owner().SetFontName(vb::CStr(v)); });
    Property(
        "Size", [this](Args&) { return Variant(Owner().Font().Size); },
        [this](Args&, const Variant& v) { Owner().SetFontSize(vb::CDbl(v)); });
    Property(
        "Bold", [this](Args&) { return Variant(Owner().Font().Bold); },
        [this](Args&, const Variant& v) { Owner().SetFontBold(vb::CBool(v)); });
}

// owner_ is null only after Detach, which the owning control's destructor calls.
forms::Element& FontObject::Owner() const {
    if (!owner_) throw vb::Error(vb::ErrNum::ObjectNotSet);
    return *owner_;
}

// The font object keeps only a pointer to this control and uses it only when a property is
// accessed, so it can be built before the control's own body runs.
ControlBase::ControlBase() : font_(std::make_shared<FontObject>(*this)) {
    Property(
        "Name", [this](Args&) { return Variant(Name()); },
        [this](Args&, const Variant& v) { SetName(vb::CStr(v)); });
    Property(
        "Left", [this](Args&) { return Variant(Left()); },
        [this](Args&, const Variant& v) { SetLeft(vb::CDbl(v)); });
    Property(
        "Top", [this](Args&) { return Variant(Top()); },
        [this](Args&, const Variant& v) { SetTop(vb::CDbl(v)); });
    Property(
        "Width", [this](Args&) { return Variant(Width()); },
        [this](Args&, const Variant& v) { SetWidth(vb::CDbl(v)); });
    Property(
        "Height", [this](Args&) { return Variant(Height()); },
        [this](Args&, const Variant& v) { SetHeight(vb::CDbl(v)); });
    // Only the first argument is required; arguments 1 to 3 are passed as nullopt when the caller
    // omits them.
    Method("Move", [this](Args& a) {
        auto optional = [&a](size_t i) { return a.given(i) ? std::optional(vb::CDbl(a[i])) : std::nullopt; };
        Move(vb::CDbl(a[0]), optional(1), optional(2), optional(3));
        return Variant();
    });
    Property(
        "Visible", [this](Args&) { return Variant(Visible()); },
        [this](Args&, const Variant& v) { SetVisible(vb::CBool(v)); });
    Property(
        "Enabled", [this](Args&) { return Variant(Enabled()); },
        [this](Args&, const Variant& v) { SetEnabled(vb::CBool(v)); });
    Property(
        "ToolTipText", [this](Args&) { return Variant(ToolTipText()); },
        [this](Args&, const Variant& v) { SetToolTipText(vb::CStr(v)); });
    // The colour's 32 bits are read as a signed Long and written back the same way, so a colour
    // with the high bit set reads as a negative number and keeps its bits.
    Property(
        "BackColor", [this](Args&) { return vb::Long(static_cast<int32_t>(BackColor())); },
        [this](Args&, const Variant& v) { SetBackColor(static_cast<uint32_t>(vb::CLng(v))); });
    Part("Font", font_);
    Method("Refresh", [this](Args&) {
        Refresh();
        return Variant();
    });
}

// The font object may be shared and outlive the control; detaching it makes later use raise error
// 91 instead of reaching a destroyed control.
ControlBase::~ControlBase() {
    font_->Detach();
}

}  // namespace controls
