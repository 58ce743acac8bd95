// Forms and the MDI main window.
#include "forms/Form.h"

#include <algorithm>

#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "runtime/Error.h"
#include "win32/System.h"

namespace forms {
namespace {

// Border and caption of a framed window, in pixels.
constexpr win32::RECT kFramed{4, 26, 4, 4};
// A minimised MDI child: its caption bar along the bottom of the MDI window.
constexpr int32_t kIconWidth = 160;
// ArrangeIcons lays minimised children in rows of this height, starting at the bottom of the
// client area and stacking upward.
constexpr int32_t kIconHeight = 30;

}  // namespace

// The runtime's list: a form enters it in Load and leaves it in TearDown or the destructor.
const std::vector<Form*>& Forms() {
    return TheRuntime().Forms();
}

// Forms start hidden, with a default size of 4800 by 3600 twips.
Form::Form() : controls_(*this) {
    visible_ = false;
    backColor_ = vbButtonFace;
    width_ = 4800;
    height_ = 3600;
}

Form::~Form() {
    // No events on the way out: the derived form and its controls are gone already.
    if (loaded_) {
        // Removed from the runtime so that its list holds no pointer to a destroyed form; the
        // controls are cleared afterwards.
        TheRuntime().RemoveForm(*this);
        loaded_ = false;
    }
    controls_.Clear();
}

void Form::Terminate() {
    // The flag makes Terminate raise its event at most once.
    if (terminated_) return;
    terminated_ = true;
    if (OnTerminate) OnTerminate();
}

void Form::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    Changed("Caption");
    // For an MDI child the main window's title is refreshed too, because WindowTitleNow includes a
    // maximised active child's caption.
    UpdateTitle();
    if (MDIForm* m = ParentMDI(); m && mdiChild_) m->UpdateTitle();
}

void Form::SetIcon(Picture icon) {
    icon_ = std::move(icon);
    Changed("Icon");
}

void Form::SetBorderStyle(int style) {
    // Styles 0 to 5 are accepted.
    if (style < 0 || style > 5) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    borderStyle_ = style;
    SyncWindow();
    Changed("BorderStyle");
}

void Form::SetMDIChild(bool child) {
    // Allowed only before loading, because Load and ParentWindow use this flag to load the MDI
    // form and to choose the parent window.
    if (loaded_) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    mdiChild_ = child;
}

MDIForm* Form::ParentMDI() const {
    // Children resolve to the runtime's single main MDI form, which may be null; other forms get
    // null.
    return mdiChild_ ? TheRuntime().MainMDI() : nullptr;
}

win32::RECT Form::Frame() const {
    // Style 0 has no frame; every other style uses the same 4, 26, 4, 4 pixel frame.
    return borderStyle_ == 0 ? win32::RECT{} : kFramed;
}

win32::HWND Form::ParentWindow() const {
    MDIForm* m = ParentMDI();
    // MDI children are created inside the MDI client window; top-level forms get 0.
    return m ? m->ClientWindow() : 0;
}

win32::RECT Form::PixelRect() const {
    return Element::PixelRect();
}

double Form::ScaleWidth() const {
    // With the default frame, 4800 twips minus ToTwips(8); clamped at zero.
    return std::max(0.0, width_ - ToTwips(Frame().left + Frame().right));
}
double Form::ScaleHeight() const {
    return std::max(0.0, height_ - ToTwips(Frame().top + Frame().bottom));
}

void Form::CheckMove() const {
    // The check uses the applied state, so a state that is requested but not yet shown does not
    // block moves.
    if (loaded_ && appliedState_ != vbNormal)
        vb::Raise(FormErr::CantSizeMinMax, {}, "A form can't be moved or sized while minimized or maximized");
}

void Form::Sized() {
    // Docked controls are placed before Resize, so handlers see their final positions; an unloaded
    // form raises no Resize.
    ArrangeDocked();
    if (loaded_) RaiseResize();
}

void Form::Erase() {
    Element::Erase();
    if (win32::Surface* s = win32::Windows().SurfaceOf(hwnd_))
        if (IsMDIForm()) s->Fill(win32::GetSysColor(win32::COLOR_APPWORKSPACE));
}

void Form::UpdateTitle() {
    if (hwnd_) win32::Windows().SetTitle(hwnd_, caption_);
}

void Form::Load() {
    // A second Load returns at once. An MDI child loads its MDI form first and raises if none
    // exists; loaded_ is set before registering and creating windows, so a nested Load returns
    // early.
    if (loaded_) return;
    if (mdiChild_) {
        MDIForm* m = TheRuntime().MainMDI();
        if (!m) vb::Raise(vb::ErrNum::InvalidProcedureCall, {}, "No MDI form to hold an MDI child");
        m->Load();
    }
    loaded_ = true;
    TheRuntime().AddForm(*this);
    CreateWindowTree();
    if (IsMDIForm()) {
        auto* self = static_cast<MDIForm*>(this);
        win32::WindowDesc d;
        d.parent = hwnd_;
        d.className = "MDIClient";
        d.visible = true;
        d.background = win32::GetSysColor(win32::COLOR_APPWORKSPACE);
        // client_ is set before ArrangeDocked, so the MDI override places the client window in the
        // same pass; OnLoad runs last, once the windows exist.
        self->client_ = win32::Windows().Create(d);
    }
    ArrangeDocked();
    UpdateTitle();
    Changed("Loaded", ChangeKind::Structure);
    if (OnLoad) OnLoad();
}

void Form::SetVisible(bool visible) {
    if (visible) {
        Show();
    } else {
        Hide();
    }
}

void Form::Show(int modal) {
    // A form already shown modeless cannot become modal, and an MDI child never can (error 403).
    if (modal == vbModal && visible_ && !modal_)
        vb::Raise(FormErr::AlreadyShownModeless, {}, "Form already displayed; can't show modally");
    if (modal == vbModal && mdiChild_) vb::Raise(403, {}, "MDI forms can't be shown modally");
    Load();
    // An MDI child's parent window is shown first so that the child appears inside it.
    if (MDIForm* m = ParentMDI(); m && !m->Visible()) m->Show();
    if (!loaded_) return;  // a Load handler may have unloaded the form again
    if (!visible_) {
        // A modal form is owned by the active top-level window, set just before it first becomes
        // visible.
        if (modal == vbModal && TheRuntime().ActiveTop() && hwnd_)
            win32::Windows().SetOwner(hwnd_, TheRuntime().ActiveTop()->hWnd());
        Element::SetVisible(true);
        Changed("Shown", ChangeKind::Structure);
        if (!shownOnce_) {
            // The first display of a form raises Resize, as the window appears with its size.
            shownOnce_ = true;
            RaiseResize();
        }
    }
    // Re-checked because a Load or Resize handler may have hidden or unloaded the form.
    if (!loaded_ || !visible_) return;
    TheRuntime().Activate(*this);
    // A WindowState set while the form was hidden takes effect here.
    if (appliedState_ != windowState_) ApplyWindowState();
    if (modal != vbModal) return;
    modal_ = true;
    TheRuntime().PushModal(*this);
    // The guard's destructor clears modal_ and pops the modal stack even if RunModal exits through
    // a raised error.
    struct EndModal {
        Form& f;
        ~EndModal() {
            f.modal_ = false;
            TheRuntime().PopModal(f);
        }
    } end{*this};
    TheRuntime().CurrentInteraction().RunModal(*this);
}

void Form::Hide() {
    // Hiding an already hidden form sends no notice and does not call FormGone.
    if (!visible_) return;
    Element::SetVisible(false);
    Changed("Hidden", ChangeKind::Structure);
    TheRuntime().FormGone(*this);
}

void Form::SetWindowState(int state) {
    if (state < vbNormal || state > vbMaximized) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    // Returns only when the state is both requested and applied already; while the form is hidden
    // or not loaded, the request is only stored until Show.
    if (state == windowState_ && state == appliedState_) return;
    windowState_ = state;
    Changed("WindowState");
    if (loaded_ && visible_) ApplyWindowState();
}

void Form::SetMaximizedArea(int32_t width, int32_t height) {
    // Negative sizes clamp to 0; only a visible, maximised top-level form is re-laid at once.
    win32::RECT area{0, 0, std::max(0, width), std::max(0, height)};
    if (maximizedArea_ == area) return;
    maximizedArea_ = area;
    if (loaded_ && visible_ && !mdiChild_ && appliedState_ == vbMaximized) ApplyWindowState();
}

void Form::ApplyWindowState() {
    // Bounds are saved only when leaving the normal state, so restoring returns to the last normal
    // geometry: maximising from 1000, 1000, 4800×3600 and restoring places it there again.
    if (appliedState_ == vbNormal) {
        normalLeft_ = left_;
        normalTop_ = top_;
        normalWidth_ = width_;
        normalHeight_ = height_;
    }
    int previous = appliedState_;
    appliedState_ = windowState_;
    auto& table = win32::Windows();
    table.SetState(hwnd_, windowState_ == vbMaximized   ? win32::WindowState::Maximized
                          : windowState_ == vbMinimized ? win32::WindowState::Minimized
                                                        : win32::WindowState::Normal);
    // The normal state uses the saved bounds.
    double l = normalLeft_, t = normalTop_, w = normalWidth_, h = normalHeight_;
    MDIForm* m = ParentMDI();
    win32::RECT f = Frame();
    if (windowState_ == vbMaximized) {
        win32::RECT area;
        if (m) {
            // A maximised child's frame lies outside the MDI window's client area; its caption joins the
            // main window's title.
            area = win32::Windows().ClientRect(m->ClientWindow());
            // The area grows by the frame on each side. A client of 0, 0, 800, 600 with the 4, 26,
            // 4, 4 frame becomes -4, -26, 804, 604, so the form's client area exactly fills it.
            area = {area.left - f.left, area.top - f.top, area.right + f.right, area.bottom + f.bottom};
        } else {
            area = maximizedArea_.value_or(win32::RECT{0, 0, win32::GetSystemMetrics(win32::SM_CXSCREEN),
                                                       win32::GetSystemMetrics(win32::SM_CYSCREEN)});
            area = {area.left - f.left, area.top - f.top, area.right + f.right, area.bottom + f.bottom};
        }
        l = ToTwips(area.left);
        t = ToTwips(area.top);
        w = ToTwips(area.width());
        h = ToTwips(area.height());
    } else if (windowState_ == vbMinimized) {
        // A minimised child takes the icon size at its current position, and ArrangeIcons moves it
        // afterwards; a minimised top-level form keeps its geometry.
        if (m) {
            w = ToTwips(kIconWidth);
            h = ToTwips(kIconHeight);
            l = left_;
            t = top_;
        } else {
            l = left_;
            t = top_;
            w = width_;
            h = height_;
        }
    }
    // Compared before SetGeometry, because afterwards width_ and height_ hold the new values.
    bool sameSize = w == width_ && h == height_;
    SetGeometry(l, t, w, h);
    if (m) {
        // Icons are re-laid whenever a child enters or leaves the minimised state.
        if (windowState_ == vbMinimized || previous == vbMinimized) m->ArrangeIcons();
        m->UpdateTitle();
    }
    // A change of state is a resize even where the size stays (minimising a top-level window).
    if (sameSize && previous != appliedState_ && loaded_) RaiseResize();
}

std::optional<win32::LRESULT> Form::Message(win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp) {
    // Returning 0 marks a message as handled; the close message and the close command both unload
    // with control-menu mode, and a cancelled unload leaves the window open.
    switch (msg) {
        case win32::WM_CLOSE:
            Unload(vbFormControlMenu);
            return 0;
        case win32::WM_SYSCOMMAND:
            if (wp == win32::SC_MAXIMIZE) SetWindowState(vbMaximized);
            if (wp == win32::SC_MINIMIZE) SetWindowState(vbMinimized);
            if (wp == win32::SC_RESTORE) SetWindowState(vbNormal);
            if (wp == win32::SC_CLOSE) Unload(vbFormControlMenu);
            return 0;
        case win32::WM_SHOWWINDOW:
            if (wp) {
                Show();
            } else {
                Hide();
            }
            return 0;
        case win32::WM_ACTIVATE:
            if (wp != win32::WA_INACTIVE) TheRuntime().TopActivated(*this);
            return 0;
        case win32::WM_SETTEXT:
            // lp is read as a pointer to the new caption's characters.
            SetCaption(reinterpret_cast<const char*>(lp));
            return 0;
        default:
            return Element::Message(msg, wp, lp);
    }
}

bool Form::QueryUnload(int unloadMode) {
    int cancel = 0;
    // A handler keeps the form loaded by setting cancel to a nonzero value.
    if (OnQueryUnload) OnQueryUnload(cancel, unloadMode);
    return cancel == 0;
}

bool Form::RaiseUnload() {
    int cancel = 0;
    if (OnUnload) OnUnload(cancel);
    return cancel == 0;
}

bool Form::Unload(int unloadMode) {
    // QueryUnload, then Unload, then TearDown; a cancel at either event stops the sequence and
    // returns false. An unloaded form returns true.
    if (!loaded_) return true;
    if (!QueryUnload(unloadMode)) return false;
    if (!RaiseUnload()) return false;
    TearDown();
    return true;
}

void Form::TearDown() {
    if (!loaded_) return;
    // visible_ is cleared directly, so no Hidden notice is sent. Controls go before the windows,
    // and the flags are reset so that a later Load and first Show raise Resize again in the normal
    // state.
    bool wasVisible = visible_;
    visible_ = false;
    if (wasVisible) TheRuntime().FormGone(*this);
    controls_.Clear();
    DestroyWindowTree();
    if (IsMDIForm()) static_cast<MDIForm*>(this)->client_ = 0;
    loaded_ = false;
    shownOnce_ = false;
    appliedState_ = vbNormal;
    activeControl_ = nullptr;
    TheRuntime().RemoveForm(*this);
    // By this point the child is no longer loaded and its window is gone, so ChildGone will not
    // pick it as the next active child.
    if (MDIForm* m = ParentMDI()) m->ChildGone(*this);
    Changed("Unloaded", ChangeKind::Structure);
}

void Form::ArrangeDocked() {
    // The flag stops nested calls while children are being placed.
    if (arranging_) return;
    arranging_ = true;
    // Each docked control, in child order, takes a strip from the remaining area. With 4700×3000:
    // a top bar 400 high goes at 0, 0, 4700×400 and top becomes 400; a bottom bar 300 high goes at
    // y 2700; a left pane 1000 wide gets 0, 400, 1000×2300.
    double top = 0, bottom = ScaleHeight(), left = 0, right = ScaleWidth();
    for (Control* c : children_) {
        if (c->align_ == vbAlignNone || !c->visible_) continue;
        vb::Step([&] {
            switch (c->align_) {
                case vbAlignTop:
                    c->SetGeometry(left, top, std::max(0.0, right - left), c->height_);
                    top += c->height_;
                    break;
                case vbAlignBottom:
                    c->SetGeometry(left, bottom - c->height_, std::max(0.0, right - left), c->height_);
                    bottom -= c->height_;
                    break;
                case vbAlignLeft:
                    c->SetGeometry(left, top, c->width_, std::max(0.0, bottom - top));
                    left += c->width_;
                    break;
                case vbAlignRight:
                    c->SetGeometry(right - c->width_, top, c->width_, std::max(0.0, bottom - top));
                    right -= c->width_;
                    break;
                default:
                    break;
            }
        });
    }
    arranging_ = false;
}

// ---- MDIForm

MDIForm::MDIForm() {
    // A new MDI form replaces the registered one; the destructor clears the registration only if
    // it still points to this form.
    TheRuntime().SetMDI(this);
    backColor_ = vbButtonFace;
    width_ = 12000;
    height_ = 9000;
}

MDIForm::~MDIForm() {
    if (TheRuntime().MainMDI() == this) TheRuntime().SetMDI(nullptr);
}

std::vector<Form*> MDIForm::Children() const {
    // Includes hidden children, in the runtime's form order.
    std::vector<Form*> out;
    for (Form* f : TheRuntime().Forms())
        if (f->mdiChild_) out.push_back(f);
    return out;
}

std::string MDIForm::WindowTitleNow() const {
    // For example "Main - [Report]" while the active child is visible and maximised.
    if (activeChild_ && activeChild_->visible_ && activeChild_->appliedState_ == vbMaximized)
        return caption_ + " - [" + activeChild_->caption_ + "]";
    return caption_;
}

void MDIForm::UpdateTitle() {
    if (!hwnd_) return;
    std::string title = WindowTitleNow();
    // Unchanged titles return early, so WindowTitle is notified only on a real change.
    if (title == win32::Windows().Title(hwnd_)) return;
    win32::Windows().SetTitle(hwnd_, title);
    Changed("WindowTitle");
}

win32::RECT MDIForm::ClientArea() const {
    // Uses the docked controls' actual positions, then converts to pixels; right and bottom never
    // fall below left and top.
    double top = 0, bottom = ScaleHeight(), left = 0, right = ScaleWidth();
    for (Control* c : children_) {
        if (c->align_ == vbAlignNone || !c->visible_) continue;
        if (c->align_ == vbAlignTop) top = std::max(top, c->top_ + c->height_);
        if (c->align_ == vbAlignBottom) bottom = std::min(bottom, c->top_);
        if (c->align_ == vbAlignLeft) left = std::max(left, c->left_ + c->width_);
        if (c->align_ == vbAlignRight) right = std::min(right, c->left_);
    }
    int32_t l = ToPixels(left), t = ToPixels(top);
    return win32::RECT{l, t, std::max(l, ToPixels(right)), std::max(t, ToPixels(bottom))};
}

void MDIForm::ArrangeDocked() {
    Form::ArrangeDocked();
    if (!client_) return;
    win32::RECT area = ClientArea();
    // If the client window already fills the area, nothing happens; otherwise maximised children
    // are re-fitted to the new area and the icons are re-laid.
    if (area == win32::Windows().Rect(client_)) return;
    win32::Windows().Place(client_, area);
    for (Form* c : Children()) {
        if (!c->visible_) continue;
        if (c->appliedState_ == vbMaximized) vb::Step([&] { c->ApplyWindowState(); });
    }
    ArrangeIcons();
}

void MDIForm::ArrangeIcons() {
    if (!client_) return;
    win32::RECT area = win32::Windows().ClientRect(client_);
    // Icons go left to right from the bottom-left corner. In a client 400 pixels wide they sit at
    // x 0 and 160; a third would end at 480, so it wraps to x 0 one row higher. The first icon of
    // a row never wraps.
    int32_t x = 0, y = area.bottom - kIconHeight;
    for (Form* c : Children()) {
        if (!c->visible_ || c->appliedState_ != vbMinimized) continue;
        if (x + kIconWidth > area.right && x > 0) {
            x = 0;
            y -= kIconHeight;
        }
        c->SetGeometry(ToTwips(x), ToTwips(y), ToTwips(kIconWidth), ToTwips(kIconHeight));
        x += kIconWidth;
    }
}

void MDIForm::Arrange(int arrangement) {
    // Values outside vbCascade..vbArrangeIcons raise.
    if (arrangement < vbCascade || arrangement > vbArrangeIcons) vb::Raise(vb::ErrNum::InvalidPropertyValue);
    if (arrangement == vbArrangeIcons) return ArrangeIcons();
    std::vector<Form*> open;
    // Front to back, the order the window list shows.
    for (win32::HWND h : win32::Windows().Children(client_))
        if (auto* f = dynamic_cast<Form*>(TheRuntime().FromWindow(h));
            f && f->visible_ && f->appliedState_ != vbMinimized)
            open.push_back(f);
    // With no open children, nothing moves and no notice is sent.
    if (open.empty()) return;
    // Maximised children are restored first so that they can take their new rectangles.
    for (Form* f : open)
        if (f->appliedState_ == vbMaximized) f->SetWindowState(vbNormal);
    win32::RECT area = win32::Windows().ClientRect(client_);
    int32_t n = static_cast<int32_t>(open.size());
    for (int32_t i = 0; i < n; ++i) {
        Form* f = open[static_cast<size_t>(i)];
        win32::RECT r;
        if (arrangement == vbCascade) {
            // The front window ends up last, on top, with the others stepped behind it.
            int32_t step = kFramed.top;
            // k counts from the back. With 3 windows in an 800×600 client, the front one (i 0, k
            // 2) gets 52, 52 to 652, 502; the max calls keep each rectangle at least 100×60
            // pixels.
            int32_t k = n - 1 - i;
            r = {k * step, k * step, std::max(k * step + 100, area.right * 3 / 4 + k * step),
                 std::max(k * step + 60, area.bottom * 3 / 4 + k * step)};
        } else if (arrangement == vbTileHorizontal) {
            // Equal bands, with the last taking the remainder: a height of 601 split three ways
            // gives 0-200, 200-400 and 400-601.
            int32_t h = area.bottom / n;
            r = {0, i * h, area.right, i == n - 1 ? area.bottom : (i + 1) * h};
        } else {
            // The same split across the width.
            int32_t w = area.right / n;
            r = {i * w, 0, i == n - 1 ? area.right : (i + 1) * w, area.bottom};
        }
        f->SetGeometry(ToTwips(r.left), ToTwips(r.top), ToTwips(r.width()), ToTwips(r.height()));
    }
    Changed("Arranged", ChangeKind::Structure);
}

void MDIForm::SetActiveChild(Form* child) {
    // The new child is brought to the front and the title refreshed. Deactivate and Activate fire
    // only while this MDI form is the active top-level window, and the old child hears Deactivate
    // only if it is still loaded.
    if (activeChild_ == child) return;
    Form* old = activeChild_;
    activeChild_ = child;
    if (child && child->hwnd_) win32::Windows().SetZOrder(child->hwnd_, true);
    UpdateTitle();
    Changed("ActiveForm");
    if (TheRuntime().ActiveTop() == this) {
        if (old && old->loaded_ && old->OnDeactivate) old->OnDeactivate();
        if (child && child->OnActivate) child->OnActivate();
    }
}

void MDIForm::ChildGone(Form& child) {
    // The next child is the first other loaded, visible form in the client's window list.
    if (activeChild_ == &child) {
        Form* next = nullptr;
        for (win32::HWND h : win32::Windows().Children(client_))
            if (auto* f = dynamic_cast<Form*>(TheRuntime().FromWindow(h));
                f && f != &child && f->loaded_ && f->visible_) {
                next = f;
                break;
            }
        // The departing child hears nothing more; the next one is activated.
        activeChild_ = nullptr;
        SetActiveChild(next);
    }
    ArrangeIcons();
    UpdateTitle();
}

bool MDIForm::Unload(int unloadMode) {
    if (!loaded_) return true;
    // Every QueryUnload runs (this form's, then each child's with vbFormMDIForm) before anything
    // unloads, so any cancel stops everything.
    if (!QueryUnload(unloadMode)) return false;
    std::vector<Form*> children = Children();
    for (Form* c : children)
        if (!c->QueryUnload(vbFormMDIForm)) return false;
    for (Form* c : children) {
        // Children unloaded by an earlier handler are skipped. A cancel here stops the loop, and
        // the children torn down before it stay unloaded.
        if (!c->loaded_) continue;
        if (!c->RaiseUnload()) return false;
        c->TearDown();
    }
    if (!RaiseUnload()) return false;
    TearDown();
    return true;
}

}  // namespace forms
