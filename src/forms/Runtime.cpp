// The runtime's process state, activation, focus, mouse and key routing, timers and DoEvents.
#include "forms/Runtime.h"

#include <algorithm>

#include "forms/App.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Interaction.h"
#include "forms/TextMetrics.h"
#include "runtime/Clock.h"
#include "runtime/Error.h"
#include "win32/Gdi.h"

namespace forms {
namespace {

// Holds the three process-wide objects. State creates them together and ResetRuntime replaces them
// together, so either all three exist or none do.
struct ProcessState {
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<Application> app;
    std::unique_ptr<ScreenObject> screen;
};

// The function-local static is built on first use. Checking runtime alone is enough because the
// three objects are always created and replaced as a set.
ProcessState& State() {
    static ProcessState state;
    if (!state.runtime) {
        state.runtime = std::make_unique<Runtime>();
        state.app = std::make_unique<Application>();
        state.screen = std::make_unique<ScreenObject>();
    }
    return state;
}

// These values travel as plain ints through MouseAt and Key and inside the posted lambdas, so
// their order must match the switch cases that read them.
enum MouseKind { kMove, kDown, kUp, kDbl };
enum KeyKind { kKeyDown, kKeyPress, kKeyUp };

// The top-left of an element's inner area on the screen, in twips.
std::pair<double, double> Origin(Element& e) {
    if (e.hWnd()) {
        win32::POINT p = win32::Windows().ClientOrigin(e.hWnd());
        return {ToTwips(p.x), ToTwips(p.y)};
    }
    auto* c = dynamic_cast<Control*>(&e);
    if (!c || !c->Container()) return {e.Left(), e.Top()};
    auto [x, y] = Origin(*c->Container());
    return {x + e.Left(), y + e.Top()};
}

// Both edges are inclusive, with x and y relative to the element's top-left. An element 0 wide and
// 0 high is still hit at (0, 0).
bool Inside(const Element& e, float x, float y) {
    return x >= 0 && y >= 0 && x <= e.Width() && y <= e.Height();
}

}  // namespace

Runtime::Runtime() = default;
Runtime::~Runtime() = default;

Runtime& TheRuntime() {
    return *State().runtime;
}
Application& App() {
    return *State().app;
}
ScreenObject& Screen() {
    return *State().screen;
}

void ScreenObject::SetMousePointer(int pointer) {
    mousePointer_ = pointer;
}

// The old Runtime, Application and ScreenObject are destroyed here, so anything holding a
// reference from TheRuntime, App or Screen must fetch it again.
void ResetRuntime() {
    auto& s = State();
    s.runtime = std::make_unique<Runtime>();
    s.app = std::make_unique<Application>();
    s.screen = std::make_unique<ScreenObject>();
    win32::ResetWindows();
}

// When the MDI window is active but has no active child, the MDI window itself is returned. With
// nothing active the result is null.
Form* Runtime::ActiveForm() const {
    if (activeTop_ && activeTop_ == mdi_ && mdi_->ActiveForm()) return mdi_->ActiveForm();
    return activeTop_;
}

Interaction& Runtime::CurrentInteraction() {
    // A ScriptedInteraction is made on first use. After SetInteraction(nullptr), the next call
    // makes a fresh one.
    if (!interaction_) interaction_ = std::make_unique<ScriptedInteraction>();
    return *interaction_;
}

void Runtime::SetInteraction(std::unique_ptr<Interaction> interaction) {
    interaction_ = std::move(interaction);
}

const TextMetrics& Runtime::Metrics() const {
    // The built-in metrics are one static shared by every Runtime, so they outlive ResetRuntime.
    static const TextMetrics builtIn;
    return metrics_ ? *metrics_ : builtIn;
}

void Runtime::SetMetrics(std::unique_ptr<TextMetrics> metrics) {
    metrics_ = std::move(metrics);
}

void Runtime::AddForm(Form& f) {
    // Adding a form twice keeps its first position, which keeps the Forms order as load order.
    if (std::find(forms_.begin(), forms_.end(), &f) == forms_.end()) forms_.push_back(&f);
}

// Besides leaving the Forms list, the form stops being active or modal, and focus inside it is
// cleared.
void Runtime::RemoveForm(Form& f) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), &f), forms_.end());
    if (activeTop_ == &f) activeTop_ = nullptr;
    if (focus_ && focus_->ParentForm() == &f) focus_ = nullptr;
    PopModal(f);
}

// Every raw pointer the runtime holds to e is dropped so none dangles once e is destroyed. Entries
// in delivering_ are nulled rather than removed, because MouseAt keeps slot indexes into that
// vector and its gone() check looks for the null.
void Runtime::Forget(Element& e) {
    if (focus_ == &e) focus_ = nullptr;
    if (pressed_ == &e) pressed_ = nullptr;
    std::replace(delivering_.begin(), delivering_.end(), &e, static_cast<Element*>(nullptr));
    if (activeTop_ == &e) activeTop_ = nullptr;
    if (mdi_ && mdi_->activeChild_ == &e) mdi_->activeChild_ = nullptr;
    if (mdi_ == &e) mdi_ = nullptr;
    forms_.erase(std::remove(forms_.begin(), forms_.end(), &e), forms_.end());
    modal_.erase(std::remove(modal_.begin(), modal_.end(), &e), modal_.end());
    pendingPaint_.erase(std::remove(pendingPaint_.begin(), pendingPaint_.end(), &e), pendingPaint_.end());
    for (auto it = windows_.begin(); it != windows_.end();)
        it = it->second == &e ? windows_.erase(it) : std::next(it);
}

// A null handle is ignored. A null element removes the handle's mapping.
void Runtime::MapWindow(win32::HWND h, Element* e) {
    if (!h) return;
    if (e) {
        windows_[h] = e;
    } else {
        windows_.erase(h);
    }
}

Element* Runtime::FromWindow(win32::HWND h) const {
    auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : it->second;
}

void Runtime::RemoveTimer(Timer& t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), &t), timers_.end());
}

void Runtime::RemoveObserver(Observer& o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), &o), observers_.end());
}

// The loop runs over a copy, so an observer may add or remove observers from inside OnChange.
void Runtime::Notify(Element& e, ChangeKind kind, std::string_view what) {
    for (Observer* o : std::vector<Observer*>(observers_)) o->OnChange(e, kind, what);
}

void Runtime::PopModal(Form& f) {
    modal_.erase(std::remove(modal_.begin(), modal_.end(), &f), modal_.end());
}

// ---- Activation and focus

void Runtime::Activate(Form& f) {
    Form* top = &f;
    // For an MDI child, the child becomes the frame's active child and the frame is the window
    // activated. Without an MDI window nothing happens.
    if (f.MDIChild()) {
        MDIForm* m = mdi_;
        if (!m) return;
        m->SetActiveChild(&f);
        top = m;
    }
    if (activeTop_ == top || !top->hWnd()) return;
    // The window system activates the window; its WM_ACTIVATE comes back as TopActivated.
    win32::SetForegroundWindow(top->hWnd());
    // SetForegroundWindow may already have delivered WM_ACTIVATE and run TopActivated. This
    // recheck keeps Activate and Deactivate from being raised twice.
    if (activeTop_ != top) TopActivated(*top);
}

// Comparing ActiveForm before and after means a switch that leaves the same ActiveForm raises no
// events. Deactivate goes only to a previous form that is still loaded, and always before the new
// form's Activate.
void Runtime::TopActivated(Form& top) {
    if (activeTop_ == &top || !top.IsLoaded()) return;
    Form* before = ActiveForm();
    activeTop_ = &top;
    Form* now = ActiveForm();
    if (before == now) return;
    if (before && before->IsLoaded() && before->OnDeactivate) before->OnDeactivate();
    if (now && now->OnActivate) now->OnActivate();
}

// Focus inside the form is dropped first. An MDI child is handed to its frame. A top-level form
// matters only if it was active: the replacement is the visible, windowed, non-child form with the
// highest activation stamp. With stamps 5 and 9, the form stamped 9 wins; on equal stamps, the
// earlier one in forms_ is kept.
void Runtime::FormGone(Form& f) {
    if (focus_ && focus_->ParentForm() == &f) focus_ = nullptr;
    if (f.MDIChild()) {
        if (mdi_) mdi_->ChildGone(f);
        return;
    }
    if (activeTop_ != &f) return;
    activeTop_ = nullptr;
    // The form the user worked in most recently takes over.
    Form* next = nullptr;
    uint64_t best = 0;
    for (Form* other : forms_) {
        if (other == &f || other->MDIChild() || !other->Visible() || !other->hWnd()) continue;
        uint64_t stamp = win32::Windows().ActivationStamp(other->hWnd());
        if (!next || stamp > best) {
            next = other;
            best = stamp;
        }
    }
    if (next) Activate(*next);
}

// focus_ changes before any event is raised, and the control's form is activated when it is not
// active already. LostFocus is raised before GotFocus. GotFocus is skipped if a LostFocus handler
// moved the focus elsewhere. A null c clears focus and raises only LostFocus.
void Runtime::SetFocusTo(Control* c) {
    if (focus_ == c) return;
    Control* old = focus_;
    focus_ = c;
    if (c) {
        if (Form* f = c->ParentForm()) {
            f->activeControl_ = c;
            if (ActiveForm() != f) Activate(*f);
        }
        win32::Windows().SetFocusWindow(c->hWnd());
    }
    if (old && old->OnLostFocus) old->OnLostFocus();
    if (c && focus_ == c && c->OnGotFocus) c->OnGotFocus();
}

// ---- Painting

void Runtime::QueuePaint(Element& e) {
    // An element queued several times is painted once.
    if (std::find(pendingPaint_.begin(), pendingPaint_.end(), &e) == pendingPaint_.end())
        pendingPaint_.push_back(&e);
}

// Paints run in queue order. The entry is erased before PaintNow, so an element that queues itself
// while painting is painted again in this same call. Hidden and windowless elements are dropped
// unpainted.
void Runtime::RunPendingPaints() {
    while (!pendingPaint_.empty()) {
        Element* e = pendingPaint_.front();
        pendingPaint_.erase(pendingPaint_.begin());
        if (e->hWnd() && win32::IsWindowVisible(e->hWnd())) e->PaintNow();
    }
}

// ---- Timers

namespace {

// A timer that can tick now or later: enabled, with an interval and a handler not already on the stack, on a
// loaded form.
bool Armed(Timer& t) {
    // An interval of zero or less leaves the timer unarmed, as does a missing form or one that is
    // not loaded.
    if (!t.Enabled() || t.Interval() <= 0 || !t.OnTimer) return false;
    Form* f = t.ParentForm();
    return f && f->IsLoaded();
}

}  // namespace

// Running timers are skipped, so a handler that calls DoEvents does not make its own timer the
// next due.
std::optional<long long> Runtime::NextTimerDue() const {
    std::optional<long long> next;
    for (Timer* t : timers_)
        if (Armed(*t) && !t->running_ && (!next || t->nextDue_ < *next)) next = t->nextDue_;
    return next;
}

// Fires at most one timer, the earliest due. For example, with an interval of 100 ms, due at
// 1,000,000 µs and now at 1,350,000: a fixed clock moves the due time to 1,100,000, so later calls
// fire again to catch up; the live clock moves it to 1,450,000 instead. running_ is cleared by
// Done's destructor even if the handler throws.
bool Runtime::FireDueTimer() {
    long long now = ClockMicros();
    Timer* due = nullptr;
    for (Timer* t : timers_) {
        if (!Armed(*t) || t->running_) continue;
        if (t->nextDue_ <= now && (!due || t->nextDue_ < due->nextDue_)) due = t;
    }
    if (!due) return false;
    const long long interval = static_cast<long long>(due->interval_) * 1000;
    due->nextDue_ += interval;
    if (!vb::Clock::IsFixed() && due->nextDue_ <= now) due->nextDue_ = now + interval;
    due->running_ = true;
    struct Done {
        Timer* t;
        ~Done() { t->running_ = false; }
    } done{due};
    due->OnTimer();
    return true;
}

void Runtime::RunNativePump() {
    // Done clears the flag on every exit, including an exception from the pump.
    if (!nativePump_ || inNativePump_) return;
    inNativePump_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{inNativePump_};
    // The pump may replace itself (a view going away); run a copy.
    auto pump = nativePump_;
    pump();
}

// The native pump runs once per call. The loop then drains posted work and paints, and fires a
// single due timer only when nothing is posted, so queued input always goes before timers. It ends
// when no posted work and no due timer remain.
int DoEvents() {
    Runtime& rt = TheRuntime();
    rt.RunNativePump();
    for (;;) {
        win32::Windows().PumpPosted();
        rt.RunPendingPaints();
        if (win32::Windows().PendingPosted() > 0) continue;
        if (!rt.FireDueTimer()) break;
    }
    return static_cast<int>(rt.Forms().size());
}

// ---- Mouse and keys

bool Runtime::Blocked(Element& target) const {
    if (modal_.empty()) return false;
    return target.ParentForm() != modal_.back();
}

// x and y are relative to the container's inner area. Windowed controls are searched first, last
// child first, and a container among them is searched again with its offset and inset subtracted,
// which can return the container itself. Windowless controls come second, must also be enabled,
// and lose to any windowed control at the same point.
Element* Runtime::HitTest(Element& container, float x, float y) {
    const auto& kids = container.children_;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Control* c = *it;
        if (!c->HasWindow() || !c->visible_ || !c->Hittable() || !Inside(*c, x - c->left_, y - c->top_))
            continue;
        if (c->IsContainer())
            return HitTest(*c, x - static_cast<float>(c->left_ + c->InsetLeft()),
                           y - static_cast<float>(c->top_ + c->InsetTop()));
        return c;
    }
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        Control* c = *it;
        if (c->HasWindow() || !c->visible_ || !c->enabled_ || !c->Hittable()) continue;
        if (Inside(*c, x - c->left_, y - c->top_)) return c;
    }
    return &container;
}

// The target is, in order: the element owning the capture window, the element the button went down
// on, then the hit-test result. The point is moved from form-relative to target-relative through
// screen origins. For example, form origin (3000, 2000), x = 500, y = 300 and target origin (3200,
// 2100) give (300, 200).
void Runtime::MouseAt(Form& form, int kind, int button, int shift, float x, float y) {
    if (!form.IsLoaded() || !form.hWnd()) return;
    Element* target = nullptr;
    if (win32::HWND cap = win32::GetCapture()) target = FromWindow(cap);
    if (!target && pressed_) target = pressed_;
    if (!target) target = HitTest(form, x, y);
    if (!target || Blocked(*target)) return;
    Form* targetForm = target->ParentForm();
    if (!targetForm || !win32::IsWindowEnabled(targetForm->hWnd()) || !target->enabled_) return;
    auto [fx, fy] = Origin(form);
    auto [tx, ty] = Origin(*target);
    auto lx = static_cast<float>(fx + x - tx), ly = static_cast<float>(fy + y - ty);
    // The element's own handling comes before the public event; what it raises may unload the element, and
    // then the public event has nobody left to reach.
    delivering_.push_back(target);
    // Pops the delivering_ entry on every path out of the switch, including an exception from a
    // handler.
    struct Delivered {
        std::vector<Element*>& stack;
        ~Delivered() { stack.pop_back(); }
    } delivered{delivering_};
    const size_t slot = delivering_.size() - 1;
    auto gone = [this, slot] { return delivering_[slot] == nullptr; };
    switch (kind) {
        case kMove:
            target->OwnMouseMove(button, shift, lx, ly);
            if (gone()) break;
            if (target->OnMouseMove) target->OnMouseMove(button, shift, lx, ly);
            break;
        case kDown: {
            // A press focuses a focusable windowed control. It takes mouse capture only when
            // nobody holds it, and records that this capture is the one the release should drop.
            if (auto* c = dynamic_cast<Control*>(target); c && c->CanFocus() && c->hWnd()) SetFocusTo(c);
            pressed_ = target;
            if (target->hWnd() && !win32::GetCapture()) {
                win32::SetCapture(target->hWnd());
                implicitCapture_ = true;
            }
            target->OwnMouseDown(button, shift, lx, ly);
            if (gone()) break;
            if (target->OnMouseDown) target->OnMouseDown(button, shift, lx, ly);
            break;
        }
        case kUp: {
            // A Click needs the release on the same element the press went to, and inside its
            // bounds.
            bool click = pressed_ == target && Inside(*target, lx, ly);
            pressed_ = nullptr;
            if (implicitCapture_) {
                implicitCapture_ = false;
                win32::ReleaseCapture();
            }
            target->OwnMouseUp(button, shift, lx, ly);
            if (gone()) break;
            if (target->OnMouseUp) target->OnMouseUp(button, shift, lx, ly);
            if (click) target->Click();
            break;
        }
        case kDbl:
            target->OwnDblClick();
            if (gone()) break;
            if (target->OnDblClick) target->OnDblClick();
            break;
        default:
            break;
    }
}

// Returns null when no form is active, the active form is unloaded, or a different form is modal
// on top.
Form* Runtime::KeyForm() const {
    Form* f = ActiveForm();
    if (!f || !f->IsLoaded()) return nullptr;
    if (!modal_.empty() && f != modal_.back()) return nullptr;
    return f;
}

// The focus control counts only when it belongs to f and is enabled.
Control* Runtime::KeyControl(Form& f) const {
    return focus_ && focus_->ParentForm() == &f && focus_->Enabled() ? focus_ : nullptr;
}

int Runtime::FilterKeyPress(int keyAscii) {
    Control* target = nullptr;
    return PressKey(keyAscii, target);
}

// Handlers receive ascii and may change it. A result of 0 keeps the control's KeyPress from
// running, and the value left at the end is returned.
int Runtime::PressKey(int ascii, Control*& target) {
    Form* f = KeyForm();
    if (!f) return ascii;
    target = KeyControl(*f);
    if (f->KeyPreview() && f->OnKeyPress) f->OnKeyPress(ascii);
    if (ascii == 0 || !target) return ascii;
    if (target->OnKeyPress) target->OnKeyPress(ascii);
    return ascii;
}

// KeyPress types the resulting character into the focus control unless it ended as 0. KeyDown and
// KeyUp share one path through a pointer to the handler member.
void Runtime::Key(int kind, int keyCode, int shift) {
    Form* f = KeyForm();
    if (!f) return;
    Control* c = KeyControl(*f);
    if (kind == kKeyPress) {
        int ascii = PressKey(keyCode, c);
        if (ascii != 0 && c) c->TypedChar(ascii);
        return;
    }
    auto Element::*slot = kind == kKeyDown ? &Element::OnKeyDown : &Element::OnKeyUp;
    if (f->KeyPreview() && f->*slot) (f->*slot)(keyCode, shift);
    // A keyCode of 0, or no focus control, stops delivery after the form's preview.
    if (keyCode == 0 || !c) return;
    if (c->*slot) (c->*slot)(keyCode, shift);
}

// ---- Posting input

namespace {

// A position relative to an element, as a position in its form's inner area.
bool InForm(Element& over, float x, float y, Form*& form, float& fx, float& fy) {
    form = over.ParentForm();
    if (!form) return false;
    auto [ox, oy] = Origin(over);
    auto [gx, gy] = Origin(*form);
    fx = static_cast<float>(ox - gx + x);
    fy = static_cast<float>(oy - gy + y);
    return true;
}

// Only the form and its handle are captured. At run time the handle must still exist and still map
// to that form, so input for a destroyed form is dropped.
void PostMouse(Element& over, int kind, float x, float y, int button, int shift) {
    // The element may be gone by the time the input is handled: its form is looked up now, and the
    // position goes through the form.
    Form* form = nullptr;
    float fx = 0, fy = 0;
    if (!InForm(over, x, y, form, fx, fy)) return;
    win32::HWND h = form->hWnd();
    win32::Windows().Post([form, h, kind, button, shift, fx, fy] {
        if (win32::IsWindow(h) && TheRuntime().FromWindow(h) == form)
            TheRuntime().MouseAt(*form, kind, button, shift, fx, fy);
    });
}

}  // namespace

// The position here is already relative to the form, so no conversion is needed.
void PostMouseMove(Form& form, float x, float y, int button, int shift) {
    win32::HWND h = form.hWnd();
    win32::Windows().Post([&form, h, x, y, button, shift] {
        if (win32::IsWindow(h) && TheRuntime().FromWindow(h) == &form)
            TheRuntime().MouseAt(form, kMove, button, shift, x, y);
    });
}

void PostMouseMove(Element& over, float x, float y, int button, int shift) {
    PostMouse(over, kMove, x, y, button, shift);
}
void PostMouseDown(Element& over, float x, float y, int button, int shift) {
    PostMouse(over, kDown, x, y, button, shift);
}
void PostMouseUp(Element& over, float x, float y, int button, int shift) {
    PostMouse(over, kUp, x, y, button, shift);
}

void PostMouseDblClick(Element& over, float x, float y, int button, int shift) {
    PostMouse(over, kDbl, x, y, button, shift);
}

void PostClick(Element& target, int button) {
    // The middle point is half the width and height in twips. MouseAt raises the Click on the
    // release.
    auto x = static_cast<float>(target.Width() / 2), y = static_cast<float>(target.Height() / 2);
    PostMouseDown(target, x, y, button);
    PostMouseUp(target, x, y, button);
}

void PostDblClick(Element& target) {
    auto x = static_cast<float>(target.Width() / 2), y = static_cast<float>(target.Height() / 2);
    PostMouseDown(target, x, y);
    PostMouseUp(target, x, y);
    // The double-click step always uses the left button with no shift.
    PostMouse(target, kDbl, x, y, vbLeftButton, 0);
    PostMouseUp(target, x, y);
}

void PostKeyDown(int keyCode, int shift) {
    win32::Windows().Post([keyCode, shift] { TheRuntime().Key(kKeyDown, keyCode, shift); });
}

void PostKeyUp(int keyCode, int shift) {
    win32::Windows().Post([keyCode, shift] { TheRuntime().Key(kKeyUp, keyCode, shift); });
}

void PostKeyPress(int keyAscii) {
    win32::Windows().Post([keyAscii] { TheRuntime().Key(kKeyPress, keyAscii, 0); });
}

// UTF-8 is decoded from the lead byte: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
// otherwise four. Each following byte adds six bits. For example, C3 A9 gives (0x03 << 6) | 0x29 =
// 233. A sequence cut short at the end of the text uses only the bytes present.
void PostText(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < len && i + static_cast<size_t>(k) < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        PostKeyPress(static_cast<int>(cp));
        i += static_cast<size_t>(len);
    }
}

// As with mouse input, focus is given only if the control's window still exists and still maps to
// this control.
void PostFocus(Control& control) {
    win32::HWND h = control.hWnd();
    win32::Windows().Post([&control, h] {
        if (win32::IsWindow(h) && TheRuntime().FromWindow(h) == &control) control.SetFocus();
    });
}

// The form is unloaded with unloadMode only if its window is still alive and mapped to it.
void PostClose(Form& form, int unloadMode) {
    win32::HWND h = form.hWnd();
    win32::Windows().Post([&form, h, unloadMode] {
        if (win32::IsWindow(h) && TheRuntime().FromWindow(h) == &form) form.Unload(unloadMode);
    });
}

}  // namespace forms
