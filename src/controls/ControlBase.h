// What the four controls share: a windowed control of a form that callers also reach by member name.
#pragma once

#include <memory>
#include <string>

#include "controls/Object.h"
#include "forms/Control.h"

namespace controls {

// The control's font as an object (Bar.Font.Size = 9); it reads and writes the control's own font and fails
// with error 91 once the control is gone.
class FontObject final : public Object {
public:
    explicit FontObject(forms::Element& owner);
    std::string ClassName() const override { return "Font"; }
    void Detach() { owner_ = nullptr; }

private:
    forms::Element& Owner() const;
    forms::Element* owner_;
};

// A control placed in a form like the standard controls (geometry in twips, visibility, tooltip, observers
// hearing of changes), with a window of its own. By name it answers Name, Left, Top, Width, Height, Move,
// Visible, Enabled, ToolTipText, BackColor, Font and Refresh, besides the members of its kind.
class ControlBase : public forms::Control, public Object {
public:
    ~ControlBase() override;

protected:
    ControlBase();
    bool HasWindow() const override { return true; }

private:
    std::shared_ptr<FontObject> font_;
};

}  // namespace controls
