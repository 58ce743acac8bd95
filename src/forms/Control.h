// What forms and controls share: name, tag, geometry in twips, visibility, colours, font, events, a window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Picture.h"
#include "forms/Types.h"
#include "win32/Window.h"

namespace forms {

class Element;
class Control;
class Form;

// What a view (or a test) hears of the model: a property changed ("Left", "Caption", ...) or the structure
// did ("Loaded", "Unloaded", "ChildAdded", "ChildRemoved", "ZOrder", "Painted", and "Destroyed" as the element
// goes).
enum class ChangeKind { Property, Structure };
class Observer {
public:
    virtual ~Observer() = default;
    virtual void OnChange(Element& element, ChangeKind kind, std::string_view what) = 0;
};
// Registers an observer for its own lifetime.
class Observation {
public:
    explicit Observation(Observer& observer);
    ~Observation();
    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;

private:
    Observer& observer_;
};

// A form or a control. Geometry is in twips in the coordinates of the container's inner area (a form's on
// the screen, or in the MDI window's client area for a child). Pixels exist only at the window table.
class Element {
public:
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    virtual ~Element();

    virtual std::string_view TypeName() const = 0;
    virtual bool IsForm() const { return false; }
    // Picture boxes, frames, forms: they hold other controls.
    virtual bool IsContainer() const { return false; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag);

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    void SetLeft(double v) { Move(v, top_, width_, height_); }
    void SetTop(double v) { Move(left_, v, width_, height_); }
    void SetWidth(double v) { Move(left_, top_, v, height_); }
    void SetHeight(double v) { Move(left_, top_, width_, v); }
    // Left, then Top, Width and Height where given. A negative width or height is error 380 and changes
    // nothing. A container whose size changes runs its Resize handler before Move returns.
    void Move(double left, std::optional<double> top = std::nullopt,
              std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt);
    // The inner area, without border (and, for forms, caption).
    virtual double ScaleWidth() const { return width_; }
    virtual double ScaleHeight() const { return height_; }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // Colours as stored: &HBBGGRR or a system colour &H800000nn.
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t colour);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t colour);
    const forms::Font& Font() const { return font_; }
    void SetFont(const forms::Font& font);
    void SetFontName(std::string name);
    void SetFontSize(double size);
    void SetFontBold(bool bold);
    void SetFontUnderline(bool underline);

    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int pointer);
    const Picture& MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(Picture icon);
    const std::string& ToolTipText() const { return toolTip_; }
    void SetToolTipText(std::string text);

    // The window handle; 0 for a windowless control or before the form is loaded.
    win32::HWND hWnd() const { return hwnd_; }
    // The form this element belongs to (itself for a form); null while it lies in no form.
    virtual Form* ParentForm() = 0;
    // Controls inside this container, back to front.
    const std::vector<Control*>& Children() const { return children_; }

    // Raises the Click event as a click of the user does (command buttons, scripts of modal dialogs).
    virtual void Click();
    // What a typed character does once KeyPress has let it through (a text box takes it).
    virtual void TypedChar(int) {}
    // Thickness of the border (and caption) around the inner area, in pixels.
    virtual win32::RECT Frame() const { return {}; }
    // Whether the mouse can land on it (a timer never does).
    virtual bool Hittable() const { return true; }
    // The border (and caption) around the inner area, in twips.
    double InsetLeft() const { return ToTwipsHelper(Frame().left); }
    double InsetTop() const { return ToTwipsHelper(Frame().top); }
    // Repaints now: background, picture, then the Paint event.
    void Refresh();

    // Events; each holds at most one handler, wired by the form that owns the element.
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(int Button, int Shift, float X, float Y)> OnMouseDown;
    std::function<void(int Button, int Shift, float X, float Y)> OnMouseMove;
    std::function<void(int Button, int Shift, float X, float Y)> OnMouseUp;
    std::function<void(int& KeyCode, int& Shift)> OnKeyDown;
    std::function<void(int& KeyAscii)> OnKeyPress;
    std::function<void(int& KeyCode, int& Shift)> OnKeyUp;
    std::function<void()> OnGotFocus;
    std::function<void()> OnLostFocus;
    std::function<void()> OnResize;
    std::function<void()> OnPaint;

    // Tells observers; also called by derived classes for their own properties.
    void Changed(std::string_view property, ChangeKind kind = ChangeKind::Property);

protected:
    Element() = default;
    static double ToTwipsHelper(int32_t pixels);

    // Hooks of the derived kinds.
    virtual bool HasWindow() const { return false; }
    virtual bool RaisesResize() const { return false; }
    virtual bool RaisesPaint() const { return false; }
    virtual std::string WindowClass() const { return std::string(TypeName()); }
    virtual std::string WindowTitle() const { return {}; }
    // The window rectangle in pixels within the parent window's client area.
    virtual win32::RECT PixelRect() const;
    virtual win32::HWND ParentWindow() const = 0;
    // Messages the window table sends to this element's window.
    virtual std::optional<win32::LRESULT> Message(win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp);
    // The element's own reaction to the mouse, before the public events above: a control that handles the
    // mouse itself (the grid finding the cell under a double click) overrides these, so that the handlers a
    // form or a control array puts in the public slots cannot take that handling away. Positions are in
    // twips, relative to the element, as the events get them.
    virtual void OwnMouseDown(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
    virtual void OwnMouseMove(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
    virtual void OwnMouseUp(int /*Button*/, int /*Shift*/, float /*X*/, float /*Y*/) {}
    virtual void OwnDblClick() {}
    // Before the new geometry is stored (a form refuses while minimised or maximised).
    virtual void CheckMove() const {}
    // After the geometry changed.
    virtual void Sized();
    // The window's background before Paint: the back colour, and a picture where the kind has one.
    virtual void Erase();

    void SetGeometry(double left, double top, double width, double height);
    void RaiseResize();
    void CreateWindowTree();
    void DestroyWindowTree();
    void SyncWindow();
    void Invalidate();
    void PaintNow();
    void ClearHandle();

    std::string name_;
    std::string tag_;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    uint32_t backColor_ = vbButtonFace;
    uint32_t foreColor_ = vbWindowText;
    forms::Font font_;
    int mousePointer_ = vbDefault;
    Picture mouseIcon_;
    std::string toolTip_;
    win32::HWND hwnd_ = 0;
    std::vector<Control*> children_;

    friend class Control;
    friend class Runtime;
    friend class Interaction;
    friend class Form;
    friend class MDIForm;
    friend struct Composer;
    friend class ControlExtender;
    template <class T>
    friend class ControlArray;
};

// A control placed in a container (a form, a picture box, a frame).
class Control : public Element {
public:
    ~Control() override;

    // The container; null until placed.
    Element* Container() const { return container_; }
    // Places the control in a container, in front of the controls already there.
    void SetContainer(Element& container);
    Form* ParentForm() override;

    // Index within a control array, -1 for a single control.
    int Index() const { return index_; }

    // 0 brings the control to the front of its container, 1 sends it to the back.
    void ZOrder(int position = 0);
    // Gives the control the focus; a control that cannot take it (windowless, hidden, disabled) is error 5.
    void SetFocus();
    virtual bool CanFocus() const { return false; }

    // Docking in a form (picture boxes along the MDI window's edges).
    int Align() const { return align_; }
    void SetAlign(int align);

protected:
    Control() = default;
    win32::HWND ParentWindow() const override;
    void Sized() override;

    Element* container_ = nullptr;
    int index_ = -1;
    int align_ = vbAlignNone;

    template <class T>
    friend class ControlArray;
    friend class Element;
    friend class Form;
    friend class MDIForm;
    friend class Runtime;
    friend struct Composer;
};

// Twips and pixels at the screen's current density.
int32_t ToPixels(double twips);
double ToTwips(int32_t pixels);

}  // namespace forms
