// The forms runtime's process state and its event loop: loaded forms, activation, focus, mouse and keyboard
// routing, timers, posted input and DoEvents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/Control.h"
#include "forms/Picture.h"

namespace forms {

class Form;
class MDIForm;
class Timer;
class Interaction;
class TextMetrics;

// Everything the forms runtime keeps for the process, in one place that tests reset (ResetRuntime).
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Loaded forms in the order they were loaded (the Forms collection).
    const std::vector<Form*>& Forms() const { return forms_; }
    MDIForm* MainMDI() const { return mdi_; }
    // The active top-level form (the MDI window while one of its children is active).
    Form* ActiveTop() const { return activeTop_; }
    // Screen.ActiveForm: the MDI window's active child while the MDI window is active, else the active form.
    Form* ActiveForm() const;
    Control* Focus() const { return focus_; }
    const std::vector<Form*>& ModalForms() const { return modal_; }

    Interaction& CurrentInteraction();
    void SetInteraction(std::unique_ptr<Interaction> interaction);
    const TextMetrics& Metrics() const;
    void SetMetrics(std::unique_ptr<TextMetrics> metrics);

    // Internal bookkeeping of the layer.
    void AddForm(Form& f);
    void RemoveForm(Form& f);
    void SetMDI(MDIForm* mdi) { mdi_ = mdi; }
    void Activate(Form& f);        // the form becomes Screen.ActiveForm
    void TopActivated(Form& top);  // its window became the foreground window
    void FormGone(Form& f);        // hidden or unloaded: activation moves on
    void SetFocusTo(Control* c);
    void Forget(Element& e);
    void MapWindow(win32::HWND h, Element* e);
    Element* FromWindow(win32::HWND h) const;
    void AddTimer(Timer& t) { timers_.push_back(&t); }
    void RemoveTimer(Timer& t);
    void AddObserver(Observer& o) { observers_.push_back(&o); }
    void RemoveObserver(Observer& o);
    void Notify(Element& e, ChangeKind kind, std::string_view what);
    void QueuePaint(Element& e);
    void RunPendingPaints();
    bool FireDueTimer();
    // The clock moment (microseconds, as ClockMicros) at which the next timer falls due: the earliest among
    // enabled timers with a handler on loaded forms whose handler is not running. None when no timer waits.
    // A desktop loop arms one single-shot timer at this moment instead of polling.
    std::optional<long long> NextTimerDue() const;
    // The desktop's own event processing, run at the start of every DoEvents (handlers call DoEvents so that
    // the person's input and paints get through before long work). Never re-entered: a DoEvents called from
    // inside the pump does not pump again.
    void SetNativePump(std::function<void()> pump) { nativePump_ = std::move(pump); }
    void RunNativePump();
    void PushModal(Form& f) { modal_.push_back(&f); }
    void PopModal(Form& f);
    int& ResizeDepth() { return resizeDepth_; }

    // Mouse and keyboard delivery (posted input ends here).
    void MouseAt(Form& form, int kind, int button, int shift, float x, float y);
    void Key(int kind, int keyCode, int shift);

    // What the mouse would land on at a point of a container's inner area (twips): a windowed control, a
    // windowless one, or the container itself. A view asks it for the pointer shape under the mouse.
    Element* ElementAt(Element& container, float x, float y) { return HitTest(container, x, y); }
    // Runs a typed character through the active form's KeyPreview and the focus control's KeyPress without
    // typing it, and returns the KeyAscii they leave (0: refused). A view whose native text box does the
    // typing (caret, selection, input methods) asks this first, so the model's key filtering still holds.
    int FilterKeyPress(int keyAscii);

    // Resources and application facts.
    std::optional<std::filesystem::path> resourceDir;
    std::map<std::string, Picture> resourceCache;  // "b:NAME" / "c:NAME" -> picture
    std::string commandLine;

private:
    Element* HitTest(Element& container, float x, float y);
    // The active form that takes keys now, and the control in it that has the focus (null when none).
    Form* KeyForm() const;
    Control* KeyControl(Form& f) const;
    // KeyPreview, then the focus control's KeyPress; target is that control (null when none).
    int PressKey(int ascii, Control*& target);
    bool Blocked(Element& target) const;

    std::vector<Form*> forms_;
    MDIForm* mdi_ = nullptr;
    Form* activeTop_ = nullptr;
    Control* focus_ = nullptr;
    std::vector<Form*> modal_;
    std::map<win32::HWND, Element*> windows_;
    std::vector<Timer*> timers_;
    std::vector<Observer*> observers_;
    std::vector<Element*> pendingPaint_;
    Element* pressed_ = nullptr;        // the element a held mouse button went down on
    std::vector<Element*> delivering_;  // elements whose mouse events are under way; null once destroyed
    bool implicitCapture_ = false;
    int resizeDepth_ = 0;
    std::function<void()> nativePump_;
    bool inNativePump_ = false;
    std::unique_ptr<Interaction> interaction_;
    std::unique_ptr<TextMetrics> metrics_;
};

Runtime& TheRuntime();
// A fresh runtime and window table (tests). Forms still alive keep working against the new ones.
void ResetRuntime();

// Runs the desktop's native pump (when a view installed one), then posted input and messages, pending paints
// and due timers, until nothing is left to do. On a clock that tests hold (vb::Clock fixed) timers fire once
// for every interval that has passed, each in turn; on the live clock a timer that fell behind (a slow
// handler, a resume from sleep) fires once and counts its next interval from now. Handlers may call DoEvents
// again. Returns the number of loaded forms, as the original did.
int DoEvents();

// Input as the user (or a desktop view) gives it, posted to run at the next DoEvents. Positions are twips:
// relative to the form's inner area, or to the given control (a position outside the control goes where
// the pointer then is, as the user's mouse would).
void PostMouseMove(Form& form, float x, float y, int button = 0, int shift = 0);
void PostMouseMove(Element& over, float x, float y, int button = 0, int shift = 0);
void PostMouseDown(Element& over, float x, float y, int button = vbLeftButton, int shift = 0);
void PostMouseUp(Element& over, float x, float y, int button = vbLeftButton, int shift = 0);
// The second press of a double click at a point (a desktop view posts the press before it, the release after).
void PostMouseDblClick(Element& over, float x, float y, int button = vbLeftButton, int shift = 0);
// Down and up in the middle of the element: MouseDown, MouseUp, Click.
void PostClick(Element& target, int button = vbLeftButton);
// MouseDown, MouseUp, Click, DblClick, MouseUp.
void PostDblClick(Element& target);
// Keys go to the active form (its KeyPreview first) and then to the control that has the focus.
void PostKeyDown(int keyCode, int shift = 0);
void PostKeyUp(int keyCode, int shift = 0);
void PostKeyPress(int keyAscii);
// One KeyPress per character of a UTF-8 text.
void PostText(std::string_view text);
void PostFocus(Control& control);
// A request to close the form, with the reason its QueryUnload will see.
void PostClose(Form& form, int unloadMode = vbFormControlMenu);

}  // namespace forms
