// The desktop view: mirrors the forms model into Qt widgets and turns what the person does into the model's
// own posted input. The model stays the only place of behaviour; this is an adapter.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/Control.h"
#include "forms/Interaction.h"

#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

namespace forms {
class Form;
class MDIForm;
}  // namespace forms
namespace controls {
class ActiveBar;
class Band;
class StatusBar;
}  // namespace controls

namespace view {

class SurfaceWidget;
class MenuKeys;

class Desktop final : public QObject, public forms::Observer {
public:
    // Installs itself as the model's observer, native pump and interaction (boxes and modal forms).
    Desktop();
    ~Desktop() override;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The view of the process, while one exists.
    static Desktop* Current();

    // Runs the desktop until the program ends (End, or no form left). Returns the exit status.
    int Run();
    // With no form left the desktop still runs while keep() says so (a console serving other programs);
    // it is asked again at every pump.
    void KeepRunningWhile(std::function<bool()> keep) { keepRunning_ = std::move(keep); }
    bool Ended() const { return ended_; }

    // Runs the model's posted input, paints and due timers: one pump per loop level (inside the model's own
    // DoEvents the running DoEvents takes the input once the desktop's events are through).
    void Pump();
    // Mirrors the model now (otherwise done after the model returns, coalesced).
    void SyncNow();

    // Runs fn (a call into the model from a desktop event), keeping the model's errors and End out of Qt's
    // event handling.
    void Guard(const std::function<void()>& fn);
    // Posts fn to run at the next DoEvents on element e, if e is still the same control then, and pumps.
    void PostTo(forms::Element& e, std::function<void(forms::Element&)> fn);

    // What shows an element (its native widget or painted surface), or null.
    QWidget* WidgetOf(const forms::Element& e) const;
    // The element a widget shows, or null.
    forms::Element* ElementOf(const QWidget* w) const;
    QMainWindow* MainWindow() const { return main_; }
    QMdiArea* MdiArea() const { return mdiArea_; }

    // forms::Observer
    void OnChange(forms::Element& element, forms::ChangeKind kind, std::string_view what) override;
    // Close requests, focus and the MDI area's size.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Boxes and modal forms (the view's forms::Interaction forwards here).
    int MessageBox(const std::string& prompt, int style, const std::string& title);
    void RunModal(forms::Form& form);

private:
    struct Entry {
        enum Kind { Main, Dialog, MdiChild, Surface, Combo, Text, Button, Option, Scroll, Table } kind;
        QPointer<QWidget> widget;     // the top-level window for forms
        QPointer<QWidget> content;    // where the element's children go (its painted surface)
        QPointer<QMdiSubWindow> sub;  // MDI children
        uint64_t seen = 0;            // the sync that last found it in the tree
        bool dirty = true;            // values to write again (tables, lists)
        std::string signature;        // what was last written, where a cheap comparison decides
        // Input the widget posted that the model has not run yet: its value is not written back meanwhile.
        std::shared_ptr<int> pending = std::make_shared<int>(0);
    };

    void ScheduleSync();
    void ArmTimer();
    void NativePump();
    // A loop runs inside an event the native pump delivers: input cannot wait for the pump to return.
    bool NestedInNativePump() const;
    void End();
    void ThrowIfEnded();
    // No form is left and nothing keeps the desktop running.
    bool Finished() const;

    void SyncForm(forms::Form& f);
    void SyncMain(forms::MDIForm& m);
    void SyncActiveChild(forms::MDIForm& m);
    // The model's window state on a top-level window (the person's change comes back through the event
    // filter).
    void SyncWindowState(forms::Form& f, QWidget* w);
    void SyncChildren(forms::Element& container, QWidget* parent);
    void SyncControl(forms::Control& c, QWidget* parent);
    Entry* Ensure(forms::Element& el, Entry::Kind kind, const std::function<QWidget*()>& make);
    void Drop(forms::Element* el);
    void FeedClientSize();

    // Menus, toolbars and the status bar of the main window (Menus.cpp).
    void SyncBar(controls::ActiveBar& bar);
    void FillMenu(QMenu* menu, controls::ActiveBar& bar, controls::Band& band);
    QMenu* MakeMenu(controls::ActiveBar& bar, const std::string& bandName, const std::string& caption,
                    QWidget* parent);
    void SyncStatus(controls::StatusBar& sb);
    // Menu keys through the model's toolbar control, and its menu state shown by Qt's menus.
    void InstallMenuKeys();
    bool OwnMenu(const QMenu* menu) const;
    void ShowModelMenus();
    friend class MenuKeys;

    std::map<const forms::Element*, Entry> entries_;
    std::map<const QWidget*, forms::Element*> elementOf_;
    uint64_t generation_ = 0;

    QPointer<QMainWindow> main_;
    QPointer<QMdiArea> mdiArea_;
    forms::MDIForm* mainForm_ = nullptr;
    std::vector<QPointer<QToolBar>> toolbars_;
    std::weak_ptr<controls::StatusBar> statusBar_;
    std::string barSignature_, statusSignature_;
    int openMenus_ = 0;
    std::weak_ptr<controls::ActiveBar> bar_;
    bool modelOpens_ = false;  // the view opens a menu the model's keys opened
    bool menuKeys_ = false;    // a menu key went to the model since the last sync
    bool clientFeedPending_ = false;
    bool mainPlaced_ = false;

    QTimer syncTimer_;
    QTimer modelTimer_;
    bool syncing_ = false;
    bool ended_ = false;
    std::function<bool()> keepRunning_;
    int level_ = 0;         // nested loops (modal forms, boxes) inside the main loop
    int nativeLevel_ = -1;  // the loop level whose DoEvents runs the native pump now, or -1
    // Passes of Qt's event dispatcher so far, and their count when the running native pump began.
    uint64_t dispatches_ = 0;
    uint64_t nativeStart_ = 0;
    struct Modal {
        forms::Form* form;
        bool gone;
        QEventLoop* loop;
    };
    std::vector<Modal*> modals_;
    std::vector<QEventLoop*> boxLoops_;
};

// The view's forms::Interaction: boxes and modal forms on the desktop.
class QtInteraction final : public forms::Interaction {
public:
    int MessageBox(const std::string& prompt, int style, const std::string& title) override;
    void RunModal(forms::Form& form) override;
};

// Registers the accessibility interfaces of painted surfaces (Accessibility.cpp).
void InstallAccessibility();

}  // namespace view
