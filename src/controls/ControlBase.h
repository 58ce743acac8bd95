// What the four controls share as windowed controls: name, geometry in twips, visibility, tooltip, change
// notices.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/Event.h"
#include "controls/Object.h"

namespace controls {

// Geometry is in twips in the container's coordinates, like every control of a form. A view (or a test)
// hears of changes through Changed: a property name ("Left", "Text", ...) or a structural change ("Bands",
// "Refresh").
class ControlBase : public Object {
public:
    ControlBase(const ControlBase&) = delete;
    ControlBase& operator=(const ControlBase&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    // Left, then Top, Width and Height where given; a negative width or height is error 380 and changes
    // nothing.
    void Move(double left, std::optional<double> top = std::nullopt,
              std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    const std::string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(std::string text);

    // Tells whoever shows the control that it must be drawn again.
    void Changed(std::string_view what);
    com::Event<std::string_view> OnChanged;

protected:
    // Declares the members every control answers by name: Name, Left, Top, Width, Height, Move, Visible,
    // Enabled, ToolTipText.
    ControlBase();

private:
    std::string name_;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string toolTip_;
};

}  // namespace controls
