// Geometry, visibility and change notices of the controls.
#include "controls/ControlBase.h"

#include "runtime/Conversion.h"

namespace controls {

using com::Args;
using vb::Variant;

ControlBase::ControlBase() {
    Property(
        "Name", [this](Args&) { return Variant(name_); },
        [this](Args&, const Variant& v) { name_ = vb::CStr(v); });
    Property(
        "Left", [this](Args&) { return Variant(left_); },
        [this](Args&, const Variant& v) { Move(vb::CDbl(v)); });
    Property(
        "Top", [this](Args&) { return Variant(top_); },
        [this](Args&, const Variant& v) { Move(left_, vb::CDbl(v)); });
    Property(
        "Width", [this](Args&) { return Variant(width_); },
        [this](Args&, const Variant& v) { Move(left_, top_, vb::CDbl(v)); });
    Property(
        "Height", [this](Args&) { return Variant(height_); },
        [this](Args&, const Variant& v) { Move(left_, top_, width_, vb::CDbl(v)); });
    Method("Move", [this](Args& a) {
        auto optional = [&a](size_t i) { return a.given(i) ? std::optional(vb::CDbl(a[i])) : std::nullopt; };
        Move(vb::CDbl(a[0]), optional(1), optional(2), optional(3));
        return Variant();
    });
    Property(
        "Visible", [this](Args&) { return Variant(visible_); },
        [this](Args&, const Variant& v) { SetVisible(vb::CBool(v)); });
    Property(
        "Enabled", [this](Args&) { return Variant(enabled_); },
        [this](Args&, const Variant& v) { SetEnabled(vb::CBool(v)); });
    Property(
        "ToolTipText", [this](Args&) { return Variant(toolTip_); },
        [this](Args&, const Variant& v) { SetToolTipText(vb::CStr(v)); });
}

void ControlBase::Move(double left, std::optional<double> top, std::optional<double> width,
                       std::optional<double> height) {
    double w = width.value_or(width_), h = height.value_or(height_);
    if (w < 0 || h < 0) InvalidValue("a negative width or height");
    left_ = left;
    top_ = top.value_or(top_);
    width_ = w;
    height_ = h;
    Changed("Move");
}

void ControlBase::SetVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    Changed("Visible");
}

void ControlBase::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Changed("Enabled");
}

void ControlBase::SetToolTipText(std::string text) {
    toolTip_ = std::move(text);
    Changed("ToolTipText");
}

void ControlBase::Changed(std::string_view what) {
    OnChanged.raise(what);
}

}  // namespace controls
