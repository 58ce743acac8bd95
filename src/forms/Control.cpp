// Forms and controls: naming, geometry with synchronous Resize, windows kept in step, painting.
#include "forms/Control.h"

#include <algorithm>
#include <cmath>

#include "forms/Form.h"
#include "forms/Runtime.h"
#include "runtime/Error.h"
#include "win32/Gdi.h"
#include "win32/System.h"

namespace forms {

// At 15 twips per pixel, 22.5 twips (1.5 pixels) and 37.5 twips (2.5 pixels) both give 2, and 1440
// twips gives 96.
int32_t ToPixels(double twips) {
    // Halves go to the even neighbour, as the window system's own conversions do.
    return static_cast<int32_t>(std::nearbyint(twips / win32::TwipsPerPixel()));
}

// No rounding here, so a round trip can shift a value: at 15 twips per pixel, 20 twips becomes 1
// pixel and comes back as 15.
double ToTwips(int32_t pixels) {
    return static_cast<double>(pixels) * win32::TwipsPerPixel();
}

double Element::ToTwipsHelper(int32_t pixels) {
    return ToTwips(pixels);
}

Observation::Observation(Observer& observer) : observer_(observer) {
    TheRuntime().AddObserver(observer);
}
Observation::~Observation() {
    TheRuntime().RemoveObserver(observer_);
}

Element::~Element() {
    // Observers hear it while the address still means this element (a view drops what shows it).
    TheRuntime().Notify(*this, ChangeKind::Structure, "Destroyed");
    // Children are not owned; nulling their container_ stops their own destructors from erasing
    // themselves from this vector once it is gone.
    for (Control* c : children_) c->container_ = nullptr;
    // The handle is zeroed, unmapped and its handler emptied before DestroyWindow, so no message
    // sent while the window dies reaches Message on an element already being destroyed.
    if (hwnd_) {
        win32::HWND h = hwnd_;
        hwnd_ = 0;
        TheRuntime().MapWindow(h, nullptr);
        win32::Windows().SetHandler(h, {});
        win32::DestroyWindow(h);
    }
    TheRuntime().Forget(*this);
}

void Element::Changed(std::string_view property, ChangeKind kind) {
    TheRuntime().Notify(*this, kind, property);
}

void Element::SetName(std::string name) {
    name_ = std::move(name);
    Changed("Name");
}

void Element::SetTag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    Changed("Tag");
}

void Element::Move(double left, std::optional<double> top, std::optional<double> width,
                   std::optional<double> height) {
    // Omitted values keep the current ones; the size check comes before anything is stored or
    // CheckMove runs, so a rejected size leaves the element untouched.
    double w = width.value_or(width_), h = height.value_or(height_);
    if (w < 0 || h < 0) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    double t = top.value_or(top_);
    // An unchanged geometry skips CheckMove and SetGeometry entirely; Move(100) on an element at
    // 0, 0, 300, 200 reaches SetGeometry(100, 0, 300, 200) and only moves it, raising no Resize.
    if (left == left_ && t == top_ && w == width_ && h == height_) return;
    CheckMove();
    SetGeometry(left, t, w, h);
}

// Also reached from window messages, which skip Move's checks. The window is placed before
// observers hear of the change, and Sized, which may run a Resize handler, comes last, after the
// repaint is queued.
void Element::SetGeometry(double left, double top, double width, double height) {
    bool sized = width != width_ || height != height_;
    bool moved = left != left_ || top != top_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    SyncWindow();
    if (moved) Changed("Position");
    if (sized) {
        Changed("Size");
        Invalidate();
        Sized();
    }
}

void Element::Sized() {
    if (RaisesResize()) RaiseResize();
}

void Element::RaiseResize() {
    if (!OnResize) return;
    // A handler that keeps resizing itself would exhaust the stack; the original reported that as error 28.
    int& depth = TheRuntime().ResizeDepth();
    if (depth >= 64) vb::Raise(FormErr::OutOfStackSpace, {}, "Out of stack space");
    ++depth;
    try {
        OnResize();
    } catch (...) {
        --depth;
        throw;
    }
    --depth;
}

win32::RECT Element::PixelRect() const {
    // Each value is rounded on its own: at 15 twips per pixel, left 22.5 and width 22.5 give 2 and
    // 2, a right edge of 4, though 45 twips would be 3 pixels.
    int32_t l = ToPixels(left_), t = ToPixels(top_);
    return win32::RECT{l, t, l + ToPixels(width_), t + ToPixels(height_)};
}

void Element::SyncWindow() {
    if (!hwnd_) return;
    auto& t = win32::Windows();
    t.SetFrame(hwnd_, Frame());
    t.Place(hwnd_, PixelRect());
    t.SetVisible(hwnd_, visible_);
    t.SetEnabled(hwnd_, enabled_);
    t.SetBackground(hwnd_, win32::ResolveColor(backColor_));
}

void Element::CreateWindowTree() {
    // Only windowed kinds, only once, and only under a parent window unless the element is a form;
    // children are visited regardless, and those whose container has no handle are skipped in
    // turn.
    if (HasWindow() && !hwnd_) {
        win32::HWND parent = ParentWindow();
        if (parent || IsForm()) {
            win32::WindowDesc d;
            d.parent = parent;
            d.title = WindowTitle();
            d.className = WindowClass();
            d.rect = PixelRect();
            d.frame = Frame();
            d.visible = visible_;
            d.background = win32::ResolveColor(backColor_);
            d.handler = [this](win32::HWND, win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp) {
                return Message(msg, wp, lp);
            };
            hwnd_ = win32::Windows().Create(d);
            // The description carries no enabled flag, so it is set after creation; Erase fills
            // the new surface at once and Invalidate queues the Paint event.
            win32::Windows().SetEnabled(hwnd_, enabled_);
            TheRuntime().MapWindow(hwnd_, this);
            Erase();
            Invalidate();
        }
    }
    for (Control* c : children_) c->CreateWindowTree();
}

void Element::DestroyWindowTree() {
    // Children go first; hwnd_ is not zeroed here but in Message's WM_DESTROY branch through
    // ClearHandle.
    for (Control* c : children_) c->DestroyWindowTree();
    if (hwnd_) win32::DestroyWindow(hwnd_);
}

void Element::ClearHandle() {
    TheRuntime().MapWindow(hwnd_, nullptr);
    hwnd_ = 0;
}

std::optional<win32::LRESULT> Element::Message(win32::UINT msg, win32::WPARAM, win32::LPARAM lp) {
    if (msg == win32::WM_DESTROY) {
        ClearHandle();
        return 0;
    }
    if (msg == win32::WM_SIZE || msg == win32::WM_MOVE) {
        // Someone moved the window through the window API: the control follows in twips.
        win32::RECT r = win32::Windows().Rect(hwnd_);
        (void)lp;
        SetGeometry(ToTwips(r.left), ToTwips(r.top), ToTwips(r.width()), ToTwips(r.height()));
        return 0;
    }
    return std::nullopt;
}

void Element::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    SyncWindow();
    Changed("Visible");
    if (visible) Invalidate();
}

void Element::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    SyncWindow();
    Changed("Enabled");
}

void Element::SetBackColor(uint32_t colour) {
    // SyncWindow hands the window the new background and the queued paint erases with it;
    // ForeColor and Font changes below only notify.
    if (colour == backColor_) return;
    backColor_ = colour;
    SyncWindow();
    Changed("BackColor");
    Invalidate();
}

void Element::SetForeColor(uint32_t colour) {
    if (colour == foreColor_) return;
    foreColor_ = colour;
    Changed("ForeColor");
}

void Element::SetFont(const forms::Font& font) {
    if (font == font_) return;
    font_ = font;
    Changed("Font");
}

void Element::SetFontName(std::string name) {
    // The font setters copy the font, change one field and go through SetFont, so its equality
    // check and single "Font" notification hold for each; SetFontSize rejects zero and negative
    // sizes first.
    forms::Font f = font_;
    f.Name = std::move(name);
    SetFont(f);
}

void Element::SetFontSize(double size) {
    if (size <= 0) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    forms::Font f = font_;
    f.Size = size;
    SetFont(f);
}

void Element::SetFontBold(bool bold) {
    forms::Font f = font_;
    f.Bold = bold;
    SetFont(f);
}

void Element::SetFontUnderline(bool underline) {
    forms::Font f = font_;
    f.Underline = underline;
    SetFont(f);
}

void Element::SetMousePointer(int pointer) {
    if (pointer == mousePointer_) return;
    mousePointer_ = pointer;
    Changed("MousePointer");
}

void Element::SetMouseIcon(Picture icon) {
    mouseIcon_ = std::move(icon);
    Changed("MouseIcon");
}

void Element::SetToolTipText(std::string text) {
    if (text == toolTip_) return;
    toolTip_ = std::move(text);
    Changed("ToolTipText");
}

void Element::Click() {
    if (OnClick) OnClick();
}

void Element::Erase() {
    if (win32::Surface* s = win32::Windows().SurfaceOf(hwnd_)) s->Fill(win32::ResolveColor(backColor_));
}

void Element::Invalidate() {
    if (hwnd_) TheRuntime().QueuePaint(*this);
}

void Element::PaintNow() {
    if (!hwnd_) return;
    Erase();
    // "Painted" goes out even when no Paint handler ran; on a windowless element Refresh sends
    // only "Refresh".
    if (RaisesPaint() && OnPaint) OnPaint();
    Changed("Painted", ChangeKind::Structure);
}

void Element::Refresh() {
    PaintNow();
    Changed("Refresh", ChangeKind::Structure);
}

Control::~Control() {
    // Runs before Element's destructor, so observers hearing "Destroyed" no longer find the
    // control among its container's children.
    if (container_) {
        auto& siblings = container_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void Control::SetContainer(Element& container) {
    // Leaving a container destroys the window tree; appending puts the control in front, and
    // windows are made only if the new container already has a handle.
    if (container_ == &container) return;
    if (container_) {
        auto& old = container_->children_;
        old.erase(std::remove(old.begin(), old.end(), this), old.end());
        container_->Changed("ChildRemoved", ChangeKind::Structure);
        if (hwnd_) DestroyWindowTree();
    }
    container_ = &container;
    container.children_.push_back(this);
    container.Changed("ChildAdded", ChangeKind::Structure);
    if (container.hWnd()) CreateWindowTree();
}

Form* Control::ParentForm() {
    return container_ ? container_->ParentForm() : nullptr;
}

win32::HWND Control::ParentWindow() const {
    return container_ ? container_->hWnd() : 0;
}

void Control::ZOrder(int position) {
    if (!container_) return;
    auto& siblings = container_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The vector runs back to front: with [a, b, c], b.ZOrder(0) gives [a, c, b] and any nonzero
    // position gives [b, a, c].
    if (position == 0) {
        siblings.push_back(this);
    } else {
        siblings.insert(siblings.begin(), this);
    }
    if (hwnd_) win32::Windows().SetZOrder(hwnd_, position == 0);
    Changed("ZOrder", ChangeKind::Structure);
}

void Control::SetFocus() {
    Form* f = ParentForm();
    if (!CanFocus() || !hwnd_ || !f || !win32::IsWindowVisible(hwnd_) || !win32::IsWindowEnabled(hwnd_))
        vb::Raise(vb::ErrNum::InvalidProcedureCall);
    TheRuntime().SetFocusTo(this);
}

void Control::SetAlign(int align) {
    if (align < vbAlignNone || align > vbAlignRight) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    align_ = align;
    Changed("Align");
    if (container_ && container_->IsForm()) static_cast<Form*>(container_)->ArrangeDocked();
}

void Control::Sized() {
    // The element's own Resize runs first; for a docked control in a form, the form then
    // re-arranges its docked controls.
    Element::Sized();
    if (align_ != vbAlignNone && container_ && container_->IsForm())
        static_cast<Form*>(container_)->ArrangeDocked();
}

}  // namespace forms
