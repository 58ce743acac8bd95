// Forms and the MDI main window: life cycle, activation, window states, the close chain, docking, titles.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "forms/Control.h"
#include "forms/Hosting.h"

namespace forms {

class MDIForm;

// A window of the program. Life cycle, in order: Load (the Load event; hidden), Show (visible; Resize at the
// first display; Activate; then the designed window state is applied, with its Resize), Hide, Unload
// (QueryUnload, then Unload; either may refuse). A form made with forms::New gets Terminate when its last
// reference goes.
class Form : public Element {
public:
    Form();
    ~Form() override;

    std::string_view TypeName() const override { return "Form"; }
    bool IsForm() const override { return true; }
    bool IsContainer() const override { return true; }
    virtual bool IsMDIForm() const { return false; }
    Form* ParentForm() override { return this; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    const Picture& Icon() const { return icon_; }
    void SetIcon(Picture icon);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on) { keyPreview_ = on; }
    // 0 none, 1 fixed single, 2 sizable, 3 fixed dialog; every kind but 0 has a border and a caption.
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);
    // A child of the program's MDI window (design).
    bool MDIChild() const { return mdiChild_; }
    void SetMDIChild(bool child);

    // vbNormal, vbMinimized, vbMaximized. Setting it on a shown form applies it at once (with Resize); on a
    // hidden one it applies when the form is shown.
    int WindowState() const { return windowState_; }
    void SetWindowState(int state);
    // The desktop gives a maximised top-level form an inner area of width x height pixels (its own frame,
    // panels and menus take the rest of the screen): the form fills that instead of the whole screen, at
    // once (with Resize) when it is maximised now.
    void SetMaximizedArea(int32_t width, int32_t height);

    double ScaleWidth() const override;
    double ScaleHeight() const override;
    win32::RECT Frame() const override;

    // Visible = True shows the form, False hides it.
    void SetVisible(bool visible) override;

    bool IsLoaded() const { return loaded_; }
    void Load();
    // vbModeless or vbModal. A modal form is handed to forms::Interaction, which returns once it is hidden
    // or unloaded; showing a visible modeless form modally is error 400.
    void Show(int modal = vbModeless);
    void Hide();
    // True when the form unloaded; false when QueryUnload or Unload refused (nothing changed then).
    virtual bool Unload(int unloadMode = vbFormCode);
    bool IsModal() const { return modal_; }

    // The control that has (or last had) the focus in this form.
    Control* ActiveControl() const { return activeControl_; }
    // Controls added at run time by ProgID.
    ControlsCollection& Controls() { return controls_; }

    // Lays out the controls docked along the form's edges (and, in the MDI window, the child area).
    virtual void ArrangeDocked();

    std::function<void()> OnLoad;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    std::function<void(int& Cancel, int UnloadMode)> OnQueryUnload;
    std::function<void(int& Cancel)> OnUnload;
    std::function<void()> OnTerminate;

    // Runs Terminate once (forms::New calls it when the last reference goes).
    void Terminate();

protected:
    bool HasWindow() const override { return true; }
    bool RaisesResize() const override { return true; }
    bool RaisesPaint() const override { return true; }
    std::string WindowClass() const override { return IsMDIForm() ? "MDIForm" : "Form"; }
    std::string WindowTitle() const override { return caption_; }
    win32::HWND ParentWindow() const override;
    win32::RECT PixelRect() const override;
    std::optional<win32::LRESULT> Message(win32::UINT msg, win32::WPARAM wp, win32::LPARAM lp) override;
    void CheckMove() const override;
    void Sized() override;
    void Erase() override;

    // The geometry a window state gives; the normal one is remembered.
    void ApplyWindowState();
    bool QueryUnload(int unloadMode);
    bool RaiseUnload();
    void TearDown();
    virtual void UpdateTitle();
    MDIForm* ParentMDI() const;

    std::string caption_;
    Picture icon_;
    bool keyPreview_ = false;
    int borderStyle_ = 2;
    bool mdiChild_ = false;
    int windowState_ = vbNormal;
    int appliedState_ = vbNormal;
    double normalLeft_ = 0, normalTop_ = 0, normalWidth_ = 0, normalHeight_ = 0;
    std::optional<win32::RECT> maximizedArea_;
    bool loaded_ = false;
    bool shownOnce_ = false;
    bool modal_ = false;
    bool terminated_ = false;
    bool arranging_ = false;
    Control* activeControl_ = nullptr;
    ControlsCollection controls_;

    friend class Runtime;
    friend class MDIForm;
};

// The program's one MDI main window. Its children are the forms with MDIChild set.
class MDIForm : public Form {
public:
    MDIForm();
    ~MDIForm() override;

    std::string_view TypeName() const override { return "MDIForm"; }
    bool IsMDIForm() const override { return true; }

    // The active child, or null.
    Form* ActiveForm() const { return activeChild_; }
    // The loaded children in the order of the Forms collection.
    std::vector<Form*> Children() const;
    // vbCascade, vbTileHorizontal, vbTileVertical, vbArrangeIcons.
    void Arrange(int arrangement);
    // The window that holds the children, inside the docked controls.
    win32::HWND ClientWindow() const { return client_; }
    // The window title: the caption, and while the active child is maximised " - [" its caption "]".
    std::string WindowTitleNow() const;

    // Closes the whole window: QueryUnload here, then in every child (UnloadMode vbFormMDIForm); a refusal
    // anywhere stops the close with nothing changed. Then the children unload, then this window.
    bool Unload(int unloadMode = vbFormCode) override;

    void ArrangeDocked() override;

protected:
    void SetActiveChild(Form* child);
    void ChildGone(Form& child);
    void ArrangeIcons();
    void UpdateTitle() override;
    win32::RECT ClientArea() const;  // pixels in the form's client area

    Form* activeChild_ = nullptr;
    win32::HWND client_ = 0;

    friend class Form;
    friend class Runtime;
};

// Makes a form whose Terminate runs when its last reference goes, as the original's forms did.
template <class T, class... A>
std::shared_ptr<T> New(A&&... args) {
    return std::shared_ptr<T>(new T(std::forward<A>(args)...), [](T* f) {
        f->Terminate();
        delete f;
    });
}

// The Forms collection.
const std::vector<Form*>& Forms();

}  // namespace forms
