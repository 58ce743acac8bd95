// The view's core: the loop, the mirror of the model tree into widgets, forms as windows, boxes.
#include "view/qt/Desktop.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "controls/ActiveBar.h"
#include "controls/Spread.h"
#include "controls/StatusBar.h"
#include "forms/App.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/Runtime.h"
#include "runtime/Error.h"
#include "view/qt/Widgets.h"
#include "win32/Window.h"

namespace view {
namespace {

Desktop* g_current = nullptr;
constexpr int kSizable = 2;  // a form's BorderStyle that lets the person size it

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QRect PixelsOf(const forms::Element& e) {
    if (e.hWnd()) {
        win32::RECT r = win32::Windows().Rect(e.hWnd());
        return QRect(r.left, r.top, r.width(), r.height());
    }
    return QRect(forms::ToPixels(e.Left()), forms::ToPixels(e.Top()), forms::ToPixels(e.Width()),
                 forms::ToPixels(e.Height()));
}

// The form's own icon; a form without one shows none rather than the toolkit's logo.
QIcon IconOf(const forms::Form& f) {
    if (f.Icon()) return QIcon(QPixmap::fromImage(ToImage(f.Icon().Image())));
    static const QIcon none = [] {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        return QIcon(blank);
    }();
    return none;
}

// A grid without row and column headers is a display of figures that takes no input: it stays painted, as
// the frame drawn around it expects.
bool DisplayGrid(const controls::Spread& grid) {
    return !grid.DisplayRowHeaders() && !grid.DisplayColHeaders();
}

}  // namespace

// ---- The view's interaction

int QtInteraction::MessageBox(const std::string& prompt, int style, const std::string& title) {
    if (Desktop* d = Desktop::Current()) return d->MessageBox(prompt, style, title);
    return forms::vbCancel;
}

void QtInteraction::RunModal(forms::Form& form) {
    if (Desktop* d = Desktop::Current()) return d->RunModal(form);
    form.Hide();
}

// ---- Life

Desktop::Desktop() {
    g_current = this;
    syncTimer_.setSingleShot(true);
    connect(&syncTimer_, &QTimer::timeout, this, [this] { SyncNow(); });
    modelTimer_.setSingleShot(true);
    modelTimer_.setTimerType(Qt::PreciseTimer);
    connect(&modelTimer_, &QTimer::timeout, this, [this] { Pump(); });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { ++dispatches_; });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { ++dispatches_; });
    }
    forms::TheRuntime().AddObserver(*this);
    forms::TheRuntime().SetNativePump([this] { NativePump(); });
    forms::TheRuntime().SetInteraction(std::make_unique<QtInteraction>());
    InstallAccessibility();
    InstallMenuKeys();
}

Desktop::~Desktop() {
    forms::TheRuntime().RemoveObserver(*this);
    forms::TheRuntime().SetNativePump({});
    for (auto& [el, entry] : entries_)
        if (entry.kind == Entry::Main || entry.kind == Entry::Dialog) delete entry.widget.data();
    if (g_current == this) g_current = nullptr;
}

Desktop* Desktop::Current() {
    return g_current;
}

int Desktop::Run() {
    SyncNow();
    Pump();
    if (!ended_ && !Finished()) QApplication::exec();
    return 0;
}

bool Desktop::Finished() const {
    return forms::Forms().empty() && !(keepRunning_ && keepRunning_());
}

void Desktop::End() {
    if (ended_) return;
    ended_ = true;
    for (Modal* m : modals_) m->loop->quit();
    for (QEventLoop* l : boxLoops_) l->quit();
    QCoreApplication::exit(0);
}

void Desktop::ThrowIfEnded() {
    if (ended_) throw forms::EndProgram{};
}

void Desktop::Guard(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const forms::EndProgram&) {
        End();
    } catch (const vb::Error& e) {
        std::cerr << "qav-console: " << e.Source() << ": " << e.Description() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "qav-console: " << e.what() << "\n";
    }
}

void Desktop::PostTo(forms::Element& e, std::function<void(forms::Element&)> fn) {
    forms::Element* target = &e;
    win32::HWND h = e.hWnd();
    win32::Windows().Post([target, h, fn = std::move(fn)] {
        if (h && win32::IsWindow(h) && forms::TheRuntime().FromWindow(h) == target) fn(*target);
    });
    Pump();
}

// ---- The loop

void Desktop::Pump() {
    if (ended_) return;
    // Inside the model's DoEvents at this loop level: that DoEvents runs the input once the desktop's
    // events are through.
    if (nativeLevel_ == level_ && !NestedInNativePump()) {
        ScheduleSync();
        // Should a handler of those events run a loop of its own (a wait, a drag, another toolkit's dialog),
        // the native pump does not return while it runs: the timer comes back from inside that loop.
        modelTimer_.start(0);
        return;
    }
    Guard([] { forms::DoEvents(); });
    if (!ended_ && Finished()) End();
    ScheduleSync();
    ArmTimer();
}

void Desktop::NativePump() {
    struct Restore {
        Desktop& desktop;
        int level;
        uint64_t start;
        ~Restore() { desktop.nativeLevel_ = level, desktop.nativeStart_ = start; }
    } restore{*this, nativeLevel_, nativeStart_};
    nativeLevel_ = level_;
    nativeStart_ = dispatches_;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    ThrowIfEnded();
}

bool Desktop::NestedInNativePump() const {
    // The native pump's own processEvents is one pass of the dispatcher; any further pass started since
    // comes from a loop run inside one of the events it delivers.
    return nativeLevel_ >= 0 && dispatches_ - nativeStart_ > 1;
}

void Desktop::ArmTimer() {
    if (ended_) return;
    if (win32::Windows().PendingPosted() > 0) {
        modelTimer_.start(0);
        return;
    }
    std::optional<long long> due = forms::TheRuntime().NextTimerDue();
    if (!due) {
        modelTimer_.stop();
        return;
    }
    long long ms = (*due - forms::ClockMicros() + 999) / 1000;
    modelTimer_.start(static_cast<int>(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000)));
}

void Desktop::ScheduleSync() {
    if (!syncTimer_.isActive()) syncTimer_.start(0);
}

// ---- What the model says

void Desktop::OnChange(forms::Element& element, forms::ChangeKind kind, std::string_view what) {
    if (kind == forms::ChangeKind::Structure && what == "Destroyed") {
        for (Modal* m : modals_)
            if (m->form == &element) {
                m->gone = true;
                m->loop->quit();
            }
        Drop(&element);
        return;
    }
    if (what == "Hidden" || what == "Unloaded" || what == "Shown" || what == "Loaded")
        for (Modal* m : modals_) m->loop->quit();
    if (auto it = entries_.find(&element); it != entries_.end()) {
        it->second.dirty = true;
        if (auto* s = dynamic_cast<SurfaceWidget*>(it->second.content.data())) s->MarkDirty();
    }
    // Windowless controls show on their container's surface.
    if (auto* c = dynamic_cast<forms::Control*>(&element); c && !c->hWnd() && c->Container())
        if (auto it = entries_.find(c->Container()); it != entries_.end())
            if (auto* s = dynamic_cast<SurfaceWidget*>(it->second.content.data())) s->MarkDirty();
    ScheduleSync();
}

void Desktop::Drop(forms::Element* el) {
    auto it = entries_.find(el);
    if (it == entries_.end()) return;
    Entry entry = it->second;
    entries_.erase(it);
    for (QWidget* w : {entry.widget.data(), entry.content.data(), static_cast<QWidget*>(entry.sub.data())}) {
        if (!w) continue;
        elementOf_.erase(w);
        if (auto* s = dynamic_cast<SurfaceWidget*>(w)) s->Forget();
        if (auto* t = dynamic_cast<TextBoxWidget*>(w)) t->Forget();
    }
    QWidget* top = entry.sub ? entry.sub.data() : entry.widget.data();
    if (top) {
        top->hide();
        top->deleteLater();
    }
    if (el == mainForm_) mainForm_ = nullptr;
}

QWidget* Desktop::WidgetOf(const forms::Element& e) const {
    auto it = entries_.find(&e);
    if (it == entries_.end()) return nullptr;
    return it->second.widget ? it->second.widget.data() : it->second.content.data();
}

forms::Element* Desktop::ElementOf(const QWidget* w) const {
    auto it = elementOf_.find(w);
    return it == elementOf_.end() ? nullptr : it->second;
}

bool Desktop::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    forms::Element* el = w ? ElementOf(w) : nullptr;
    if (event->type() == QEvent::Close && el && el->IsForm()) {
        // The model decides: QueryUnload may ask and refuse.
        event->ignore();
        auto* f = static_cast<forms::Form*>(el);
        forms::PostClose(*f);
        Pump();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched->property("qavPanel").isValid()) {
        if (auto sb = statusBar_.lock()) {
            int index = watched->property("qavPanel").toInt();
            PostTo(*static_cast<forms::Element*>(sb.get()), [sb, index](forms::Element&) {
                sb->ClickPanel(vb::Variant(static_cast<int32_t>(index)));
            });
        }
        return false;
    }
    if (event->type() == QEvent::Resize && el && el->IsForm() && el != mainForm_ && w->isWindow()) {
        // The person sized a dialog that may be sized: the model lays it out for the new inner size.
        auto* f = static_cast<forms::Form*>(el);
        auto it = entries_.find(f);
        const int dx = w->width() - forms::ToPixels(f->ScaleWidth());
        const int dy = w->height() - forms::ToPixels(f->ScaleHeight());
        if (f->BorderStyle() == kSizable && (dx || dy) && it != entries_.end() &&
            it->second.kind == Entry::Dialog) {
            std::shared_ptr<int> pending = it->second.pending;
            ++*pending;
            PostTo(*f, [dx, dy, pending](forms::Element& e) {
                --*pending;
                auto& form = static_cast<forms::Form&>(e);
                if (form.WindowState() != forms::vbNormal) return;
                form.Move(form.Left(), form.Top(), std::max(0.0, form.Width() + forms::ToTwips(dx)),
                          std::max(0.0, form.Height() + forms::ToTwips(dy)));
            });
        }
    }
    if (event->type() == QEvent::WindowStateChange && el && el == mainForm_ && w->isWindow() && main_) {
        // The person (or the window manager) maximised, minimised or restored the main window.
        const int state = main_->isMinimized()   ? forms::vbMinimized
                          : main_->isMaximized() ? forms::vbMaximized
                                                 : forms::vbNormal;
        auto it = entries_.find(mainForm_);
        if (mainForm_->WindowState() != state && it != entries_.end()) {
            std::shared_ptr<int> pending = it->second.pending;
            ++*pending;
            PostTo(*mainForm_, [state, pending](forms::Element& e) {
                --*pending;
                static_cast<forms::Form&>(e).SetWindowState(state);
            });
        }
    }
    if (event->type() == QEvent::Resize && mdiArea_ && watched == mdiArea_->viewport() &&
        !clientFeedPending_) {
        clientFeedPending_ = true;
        QTimer::singleShot(0, this, [this] { FeedClientSize(); });
    }
    if (event->type() == QEvent::FocusIn && el && !el->IsForm() && !dynamic_cast<SurfaceWidget*>(w)) {
        auto* c = dynamic_cast<forms::Control*>(el);
        // Qt moves the focus into a child window it activates by itself; in a child that is not the model's
        // active one that focus would activate it in the model too.
        forms::Form* owner = c ? c->ParentForm() : nullptr;
        const bool elsewhere = owner && owner->MDIChild() && mainForm_ && mainForm_->ActiveForm() != owner;
        if (c && !elsewhere && forms::TheRuntime().Focus() != c && c->CanFocus()) {
            // Qt may give the focus to a control the model does not let have it (hidden in the model, in a
            // form not shown yet): then the model's focus stays where it is.
            Guard([&] {
                try {
                    c->SetFocus();
                } catch (const vb::Error&) {
                }
            });
            Pump();
        }
    }
    return QObject::eventFilter(watched, event);
}

// The model lays itself out for the client size Qt gives: its MDI window grows or shrinks by the
// difference, and its Resize handlers run.
void Desktop::FeedClientSize() {
    clientFeedPending_ = false;
    if (!mainForm_ || !mdiArea_ || !mainForm_->ClientWindow() || ended_) return;
    win32::RECT client = win32::Windows().Rect(mainForm_->ClientWindow());
    QSize want = mdiArea_->viewport()->size();
    int dx = want.width() - client.width(), dy = want.height() - client.height();
    if (dx == 0 && dy == 0) return;
    forms::MDIForm* m = mainForm_;
    if (m->WindowState() == forms::vbMinimized || main_->isMinimized()) return;
    if (m->WindowState() == forms::vbMaximized) {
        // Maximised, the model fills the area the desktop gives: its inner area grows by the difference.
        if (!main_->isMaximized()) return;  // the desktop has not maximised it yet
        const int innerW = forms::ToPixels(m->ScaleWidth()), innerH = forms::ToPixels(m->ScaleHeight());
        Guard([&] { m->SetMaximizedArea(innerW + dx, innerH + dy); });
    } else {
        Guard([&] {
            m->Move(m->Left(), m->Top(), std::max(0.0, m->Width() + forms::ToTwips(dx)),
                    std::max(0.0, m->Height() + forms::ToTwips(dy)));
        });
    }
    Pump();
}

// ---- Boxes and modal forms

int Desktop::MessageBox(const std::string& prompt, int style, const std::string& title) {
    SyncNow();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (style & 0x70) {
        case forms::vbCritical: icon = QMessageBox::Critical; break;
        case forms::vbQuestion: icon = QMessageBox::Question; break;
        case forms::vbExclamation: icon = QMessageBox::Warning; break;
        case forms::vbInformation: icon = QMessageBox::Information; break;
        default: break;
    }
    QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : main_.data();
    QMessageBox box(icon, Q(title.empty() ? forms::App().Title() : title), Q(prompt), QMessageBox::NoButton,
                    parent);
    struct Choice {
        int result;
        const char* text;
        QMessageBox::ButtonRole role;
    };
    static const Choice kOK{forms::vbOK, "确定", QMessageBox::AcceptRole},
        kCancel{forms::vbCancel, "取消", QMessageBox::RejectRole},
        kAbort{forms::vbAbort, "终止(&A)", QMessageBox::RejectRole},
        kRetry{forms::vbRetry, "重试(&R)", QMessageBox::AcceptRole},
        kIgnore{forms::vbIgnore, "忽略(&I)", QMessageBox::AcceptRole},
        kYes{forms::vbYes, "是(&Y)", QMessageBox::YesRole}, kNo{forms::vbNo, "否(&N)", QMessageBox::NoRole};
    std::vector<const Choice*> choices;
    switch (style & 7) {
        case forms::vbOKCancel: choices = {&kOK, &kCancel}; break;
        case forms::vbAbortRetryIgnore: choices = {&kAbort, &kRetry, &kIgnore}; break;
        case forms::vbYesNoCancel: choices = {&kYes, &kNo, &kCancel}; break;
        case forms::vbYesNo: choices = {&kYes, &kNo}; break;
        case forms::vbRetryCancel: choices = {&kRetry, &kCancel}; break;
        default: choices = {&kOK}; break;
    }
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (const Choice* c : choices) {
        QPushButton* b = box.addButton(QString::fromUtf8(c->text), c->role);
        b->setAccessibleName(QString::fromUtf8(c->text).remove(QLatin1Char('&')));
        buttons.emplace_back(b, c->result);
        if (c->result == forms::vbCancel || (choices.size() == 1 && c->result == forms::vbOK))
            box.setEscapeButton(b);
    }
    size_t def = static_cast<size_t>((style >> 8) & 3);
    box.setDefaultButton(static_cast<QPushButton*>(buttons[def < buttons.size() ? def : 0].first));
    box.setWindowModality(Qt::ApplicationModal);

    ++level_;
    QEventLoop loop;
    boxLoops_.push_back(&loop);
    connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.open();
    loop.exec();
    boxLoops_.pop_back();
    --level_;
    ThrowIfEnded();
    int result = choices.front()->result;
    bool escaped = box.clickedButton() == nullptr;
    for (auto& [b, r] : buttons)
        if (b == box.clickedButton()) result = r;
    if (escaped && box.escapeButton())
        for (auto& [b, r] : buttons)
            if (b == box.escapeButton()) result = r;
    return result;
}

void Desktop::RunModal(forms::Form& form) {
    ++level_;
    struct Level {
        int& level;
        ~Level() { --level; }
    } restore{level_};
    SyncNow();
    Modal modal{&form, false, nullptr};
    auto showing = [&] { return !ended_ && !modal.gone && form.IsLoaded() && form.Visible(); };
    if (auto it = entries_.find(&form); it != entries_.end() && it->second.widget) {
        it->second.widget->setWindowModality(Qt::ApplicationModal);
        it->second.widget->show();
        it->second.widget->raise();
        it->second.widget->activateWindow();
    }
    while (showing()) {
        QEventLoop loop;
        modal.loop = &loop;
        modals_.push_back(&modal);
        ArmTimer();
        loop.exec();
        modals_.erase(std::remove(modals_.begin(), modals_.end(), &modal), modals_.end());
        if (showing()) Pump();
    }
    ScheduleSync();
    ThrowIfEnded();
}

// ---- The mirror

void Desktop::SyncNow() {
    if (syncing_) return;
    syncing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{syncing_};
    syncTimer_.stop();
    Guard([] { forms::TheRuntime().RunPendingPaints(); });
    ++generation_;
    for (forms::Form* f : std::vector<forms::Form*>(forms::Forms()))
        if (f->IsLoaded() && f->hWnd()) SyncForm(*f);
    // Once every child has its window: the model's active child in front, and the model's title.
    if (mainForm_ && main_) SyncActiveChild(*mainForm_);
    std::vector<const forms::Element*> stale;
    for (auto& [el, entry] : entries_)
        if (entry.seen != generation_) stale.push_back(el);
    for (const forms::Element* el : stale) Drop(const_cast<forms::Element*>(el));
    if (menuKeys_) ShowModelMenus();
    ArmTimer();
}

Desktop::Entry* Desktop::Ensure(forms::Element& el, Entry::Kind kind, const std::function<QWidget*()>& make) {
    auto it = entries_.find(&el);
    if (it != entries_.end() && it->second.kind != kind) {
        Drop(&el);
        it = entries_.end();
    }
    if (it == entries_.end()) {
        Entry entry{kind, {}, {}, {}, 0, true, {}};
        QWidget* w = make();
        entry.widget = w;
        elementOf_[w] = &el;
        if (!el.Name().empty()) w->setObjectName(Q(el.Name()));
        it = entries_.emplace(&el, entry).first;
    }
    it->second.seen = generation_;
    return &it->second;
}

void Desktop::SyncForm(forms::Form& f) {
    if (f.IsMDIForm()) {
        auto& m = static_cast<forms::MDIForm&>(f);
        Ensure(m, Entry::Main, [&] {
            auto* w = new QMainWindow;
            w->installEventFilter(this);
            auto* area = new QMdiArea(w);
            area->setBackground(QColor(128, 128, 128));
            area->viewport()->installEventFilter(this);
            w->setCentralWidget(area);
            mdiArea_ = area;
            main_ = w;
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
                // Only the person's click on a child that now shows in front is their choice. QMdiArea also
                // activates children on its own (when the main window gains the X focus, or when a focus
                // moves into an older child): the model's choice stands then, and the next sync restores it.
                if (!sub || !(QApplication::mouseButtons() & Qt::LeftButton)) return ScheduleSync();
                QWidget* hit =
                    mdiArea_->viewport()->childAt(mdiArea_->viewport()->mapFromGlobal(QCursor::pos()));
                if (!hit || (hit != sub && !sub->isAncestorOf(hit))) return ScheduleSync();
                forms::Element* el = ElementOf(sub);
                auto* child = el ? static_cast<forms::Form*>(el) : nullptr;
                if (!child || !mainForm_ || mainForm_->ActiveForm() == child) return;
                PostTo(*child, [](forms::Element& e) { static_cast<forms::Form&>(e).Show(); });
            });
            win32::RECT r = win32::Windows().Rect(m.hWnd());
            w->resize(r.width(), r.height());
            return w;
        });
        mainForm_ = &m;
        SyncMain(m);
        return;
    }
    if (f.MDIChild() && mdiArea_) {
        Entry* e = Ensure(f, Entry::MdiChild, [&] { return new SurfaceWidget(*this, f, nullptr); });
        e->content = e->widget;
        if (!e->sub) {
            e->sub = mdiArea_->addSubWindow(e->widget);
            e->sub->setAttribute(Qt::WA_DeleteOnClose, false);
            e->sub->installEventFilter(this);
            elementOf_[e->sub.data()] = &f;
        }
        QMdiSubWindow* sub = e->sub;
        // Qt writes a maximised child's title into the main window's title on its own ("<title> - [<child>]",
        // and again on every change of either). The model composes that title itself, so a child shown
        // maximised carries no Qt title; its caption stays its accessible name.
        const bool maximised = f.Visible() && f.WindowState() == forms::vbMaximized;
        if (maximised && !sub->windowTitle().isEmpty()) sub->setWindowTitle(QString());
        sub->setAccessibleName(Q(f.Caption()));
        if (e->signature != f.Icon().Source() || sub->windowIcon().isNull()) {
            sub->setWindowIcon(IconOf(f));
            e->signature = f.Icon().Source();
        }
        e->widget->setMinimumSize(0, 0);
        if (f.Visible()) {
            // QMdiArea keeps one child maximised, the active one, and restores the others (where the model
            // has all its maximised children so): only the model's active child is maximised here, or the two
            // would take the front from each other at every sync.
            const bool active = mainForm_ && mainForm_->ActiveForm() == &f;
            if (f.WindowState() == forms::vbMaximized && !active) {
                if (!sub->isVisible()) sub->show();
            } else if (f.WindowState() == forms::vbMaximized && !sub->isMaximized()) {
                sub->showMaximized();
            } else if (f.WindowState() == forms::vbNormal) {
                if (sub->isMaximized() || sub->isMinimized()) sub->showNormal();
                sub->setGeometry(PixelsOf(f));
                sub->show();
            } else if (!sub->isVisible()) {
                sub->show();
            }
        } else {
            sub->hide();
        }
        if (!maximised) sub->setWindowTitle(Q(f.Caption()));
        SyncChildren(f, e->content);
        return;
    }
    Entry* e = Ensure(f, Entry::Dialog, [&] {
        auto* dialog =
            new QDialog(main_.data(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        dialog->installEventFilter(this);
        return dialog;
    });
    auto* dialog = static_cast<QDialog*>(e->widget.data());
    if (!e->content) {
        e->content = new SurfaceWidget(*this, f, dialog);
        elementOf_[e->content.data()] = &f;
    }
    dialog->setWindowTitle(Q(f.Caption()));
    if (dialog->windowIcon().cacheKey() != IconOf(f).cacheKey()) dialog->setWindowIcon(IconOf(f));
    const QSize inner(forms::ToPixels(f.ScaleWidth()), forms::ToPixels(f.ScaleHeight()));
    if (f.BorderStyle() == kSizable) {
        // The person may size it; the model lays it out for the size given (the event filter moves it).
        if (dialog->minimumSize() != QSize(0, 0)) dialog->setMinimumSize(0, 0);
        if (dialog->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
            dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (dialog->size() != inner && *e->pending == 0) dialog->resize(inner);
    } else if (dialog->size() != inner || dialog->minimumSize() != inner) {
        dialog->setFixedSize(inner);
    }
    e->content->setGeometry(0, 0, inner.width(), inner.height());
    if (f.Visible() && !dialog->isVisible()) {
        if (f.IsModal()) dialog->setWindowModality(Qt::ApplicationModal);
        // The forms give no start-up position of their own: Qt centres a dialog on the main window (on the
        // screen before that shows), each time it shows, unless the person moved it.
        dialog->show();
    } else if (!f.Visible() && dialog->isVisible()) {
        dialog->hide();
    }
    SyncChildren(f, e->content);
}

void Desktop::SyncMain(forms::MDIForm& m) {
    QMainWindow* w = main_;
    if (w->windowIcon().cacheKey() != IconOf(m).cacheKey()) {
        // Boxes and dialogs show the program's icon too.
        w->setWindowIcon(IconOf(m));
        QApplication::setWindowIcon(IconOf(m));
    }
    // The docked controls become the window's menu bar, toolbars and status bar.
    std::function<void(forms::Element&)> find = [&](forms::Element& el) {
        for (forms::Control* c : el.Children()) {
            if (auto* bar = dynamic_cast<controls::ActiveBar*>(c); bar && &el == &m) SyncBar(*bar);
            if (auto* sb = dynamic_cast<controls::StatusBar*>(c)) SyncStatus(*sb);
            if (c->IsContainer() && !c->IsForm()) find(*c);
        }
    };
    find(m);
    if (m.Visible() && !w->isVisible() && !mainPlaced_) {
        mainPlaced_ = true;
        // The model's window size counts its caption and borders, which the desktop draws outside Qt's
        // window: Qt's window is sized so that the MDI area shows the model's client area as it stands, and
        // the model need not lay everything out again for a size that differs by a few pixels.
        if (QLayout* layout = w->layout()) layout->activate();
        const QSize chrome = w->size() - mdiArea_->contentsRect().size();
        const win32::RECT client = win32::Windows().Rect(m.ClientWindow());
        if (m.ClientWindow() && chrome.isValid())
            w->resize(client.width() + chrome.width(), client.height() + chrome.height());
    }
    // The person's change of state that the model has not taken yet stays.
    if (auto it = entries_.find(&m); it == entries_.end() || *it->second.pending == 0) SyncWindowState(m, w);
    if (!m.Visible() && w->isVisible()) w->hide();
}

void Desktop::SyncWindowState(forms::Form& f, QWidget* w) {
    if (!f.Visible()) return;
    const Qt::WindowStates want = f.WindowState() == forms::vbMaximized   ? Qt::WindowMaximized
                                  : f.WindowState() == forms::vbMinimized ? Qt::WindowMinimized
                                                                          : Qt::WindowNoState;
    const Qt::WindowStates have = w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized);
    if (w->isVisible() && have == want) return;
    if (want == Qt::WindowMaximized)
        w->showMaximized();
    else if (want == Qt::WindowMinimized)
        w->showMinimized();
    else
        w->showNormal();
}

void Desktop::SyncActiveChild(forms::MDIForm& m) {
    // The active child as the model has it (the user's activation came back as the form's Show). QMdiArea
    // may refuse an activation (while the main window is not the active window it leaves the children as
    // they are), and a focus change inside an older child activates that one again: the model's active
    // child is put in front whatever Qt decided.
    if (forms::Form* active = m.ActiveForm()) {
        auto it = entries_.find(active);
        QMdiSubWindow* sub = it != entries_.end() ? it->second.sub.data() : nullptr;
        if (sub && sub->isVisible()) {
            QSignalBlocker block(mdiArea_);
            if (mdiArea_->currentSubWindow() != sub) mdiArea_->setActiveSubWindow(sub);
            const QList<QMdiSubWindow*> stack = mdiArea_->subWindowList(QMdiArea::StackingOrder);
            if (!stack.isEmpty() && stack.back() != sub) sub->raise();
        }
    }
    main_->setWindowTitle(Q(m.WindowTitleNow()));
}

void Desktop::SyncChildren(forms::Element& container, QWidget* parent) {
    for (forms::Control* c : container.Children()) {
        if (!c->hWnd()) continue;  // windowless: drawn on the container's surface
        SyncControl(*c, parent);
    }
}

void Desktop::SyncControl(forms::Control& c, QWidget* parent) {
    if (dynamic_cast<controls::ActiveBar*>(&c)) return;  // the main window's menus and toolbars
    Entry* e = nullptr;
    if (auto* combo = dynamic_cast<forms::ComboBox*>(&c)) {
        e = Ensure(c, Entry::Combo, [&] {
            auto* w = new QComboBox(parent);
            connect(w, &QComboBox::activated, this, [this, combo](int index) {
                PostTo(*combo, [index](forms::Element& el) {
                    static_cast<forms::ComboBox&>(el).SetListIndex(index);
                });
            });
            return w;
        });
        auto* w = static_cast<QComboBox*>(e->widget.data());
        QSignalBlocker block(w);
        std::string sig;
        for (int i = 0; i < combo->ListCount(); ++i) sig += combo->List(i) + '\n';
        if (sig != e->signature) {
            w->clear();
            for (int i = 0; i < combo->ListCount(); ++i) w->addItem(Q(combo->List(i)));
            e->signature = sig;
        }
        const bool editable = combo->Style() == 0;
        if (w->isEditable() != editable) {
            w->setEditable(editable);
            if (editable)
                connect(w->lineEdit(), &QLineEdit::textEdited, this, [this, combo](const QString& s) {
                    PostTo(*combo, [text = s.toStdString()](forms::Element& el) {
                        static_cast<forms::ComboBox&>(el).SetText(text);
                    });
                });
        }
        if (w->currentIndex() != combo->ListIndex()) w->setCurrentIndex(combo->ListIndex());
        if (editable && w->currentText() != Q(combo->Text())) w->setEditText(Q(combo->Text()));
        w->setAccessibleName(Q(c.Name()));
    } else if (auto* text = dynamic_cast<forms::TextBox*>(&c)) {
        e = Ensure(c, Entry::Text, [&] {
            auto* w = new TextBoxWidget(*this, c, parent);
            return w;
        });
        if (!e->widget->property("qavEdits").toBool()) {
            e->widget->setProperty("qavEdits", true);
            std::shared_ptr<int> pending = e->pending;
            connect(static_cast<QLineEdit*>(e->widget.data()), &QLineEdit::textEdited, this,
                    [this, text, pending](const QString& s) {
                        ++*pending;
                        PostTo(*text, [value = s.toStdString(), pending](forms::Element& el) {
                            --*pending;
                            static_cast<forms::TextBox&>(el).SetText(value);
                        });
                    });
        }
        auto* w = static_cast<QLineEdit*>(e->widget.data());
        QSignalBlocker block(w);
        if (*e->pending == 0 && w->text() != Q(text->Text())) w->setText(Q(text->Text()));
        const bool password = !text->PasswordChar().empty();
        if ((w->echoMode() == QLineEdit::Password) != password) {
            w->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
            if (password)
                w->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                     .arg(Q(text->PasswordChar()).at(0).unicode()));
        }
        w->setReadOnly(text->Locked());
        w->setAlignment(text->Alignment() == forms::vbRightJustify ? Qt::AlignRight
                        : text->Alignment() == forms::vbCenter     ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft);
        if (w->accessibleName().isEmpty()) w->setAccessibleName(Q(c.Name()));
    } else if (auto* button = dynamic_cast<forms::CommandButton*>(&c)) {
        e = Ensure(c, Entry::Button, [&] {
            auto* w = new QPushButton(parent);
            w->setAutoDefault(false);
            connect(w, &QPushButton::clicked, this, [this, button] { forms::PostClick(*button), Pump(); });
            return w;
        });
        auto* w = static_cast<QPushButton*>(e->widget.data());
        w->setText(Q(button->Caption()));
        w->setAccessibleName(Q(button->Caption()).remove(QLatin1Char('&')));
    } else if (auto* option = dynamic_cast<forms::OptionButton*>(&c)) {
        e = Ensure(c, Entry::Option, [&] {
            auto* w = new QRadioButton(parent);
            w->setAutoExclusive(false);  // the model clears the others
            connect(w, &QRadioButton::clicked, this, [this, option] { forms::PostClick(*option), Pump(); });
            return w;
        });
        auto* w = static_cast<QRadioButton*>(e->widget.data());
        QSignalBlocker block(w);
        w->setText(Q(option->Caption()));
        w->setChecked(option->Value());
        w->setAccessibleName(Q(option->Caption()).remove(QLatin1Char('&')));
    } else if (auto* scroll = dynamic_cast<forms::VScrollBar*>(&c)) {
        e = Ensure(c, Entry::Scroll, [&] {
            auto* w = new QScrollBar(Qt::Vertical, parent);
            connect(w, &QScrollBar::valueChanged, this, [this, scroll](int v) {
                PostTo(*scroll, [v](forms::Element& el) { static_cast<forms::VScrollBar&>(el).DragTo(v); });
            });
            return w;
        });
        auto* w = static_cast<QScrollBar*>(e->widget.data());
        QSignalBlocker block(w);
        w->setRange(std::min(scroll->Min(), scroll->Max()), std::max(scroll->Min(), scroll->Max()));
        w->setSingleStep(scroll->SmallChange());
        w->setPageStep(scroll->LargeChange());
        w->setValue(scroll->Value());
        w->setAccessibleName(Q(c.Name()));
    } else if (auto* grid = dynamic_cast<controls::Spread*>(&c); grid && !DisplayGrid(*grid)) {
        e = Ensure(c, Entry::Table, [&] {
            auto* w = new QTableWidget(parent);
            w->setEditTriggers(QAbstractItemView::NoEditTriggers);
            w->setSelectionBehavior(QAbstractItemView::SelectRows);
            w->setSelectionMode(QAbstractItemView::SingleSelection);
            w->verticalHeader()->setMinimumSectionSize(0);
            w->horizontalHeader()->setMinimumSectionSize(0);
            connect(w, &QTableWidget::cellClicked, this, [this, grid](int row, int col) {
                PostTo(*grid, [row, col](forms::Element& el) {
                    auto& g = static_cast<controls::Spread&>(el);
                    g.SetActiveCell(col + 1, row + 1);
                    g.Click();
                });
            });
            connect(w, &QTableWidget::cellDoubleClicked, this, [this, grid](int row, int col) {
                PostTo(*grid, [row, col](forms::Element& el) {
                    static_cast<controls::Spread&>(el).DoubleClickCell(col + 1, row + 1);
                });
            });
            return w;
        });
        auto* w = static_cast<QTableWidget*>(e->widget.data());
        if (e->dirty) {
            e->dirty = false;
            QSignalBlocker block(w);
            const int rows = grid->MaxRows(), cols = grid->MaxCols();
            w->setRowCount(rows);
            w->setColumnCount(cols);
            w->horizontalHeader()->setVisible(grid->DisplayColHeaders());
            w->verticalHeader()->setVisible(grid->DisplayRowHeaders());
            QStringList headers;
            for (int col = 1; col <= cols; ++col) headers << Q(grid->GetText(col, 0));
            w->setHorizontalHeaderLabels(headers);
            for (int col = 1; col <= cols; ++col) {
                w->setColumnHidden(col - 1, grid->ColHidden(col));
                w->setColumnWidth(col - 1, forms::ToPixels(grid->ColWidthTwips(col)));
            }
            for (int row = 1; row <= rows; ++row) {
                w->setRowHeight(row - 1, std::max(1, forms::ToPixels(grid->RowHeightTwips(row))));
                for (int col = 1; col <= cols; ++col) {
                    QString cell = Q(grid->GetText(col, row));
                    QTableWidgetItem* item = w->item(row - 1, col - 1);
                    if (!item && cell.isEmpty()) continue;
                    if (!item) w->setItem(row - 1, col - 1, item = new QTableWidgetItem);
                    if (item->text() != cell) item->setText(cell);
                }
            }
            if (grid->ActiveRow() > 0) w->selectRow(grid->ActiveRow() - 1);
            if (grid->TopRow() > 0 && grid->TopRow() <= rows)
                w->scrollToItem(
                    w->item(grid->TopRow() - 1, 0) ? w->item(grid->TopRow() - 1, 0) : w->itemAt(0, 0),
                    QAbstractItemView::PositionAtTop);
        }
        w->setAccessibleName(Q(c.Name()));
    } else {
        // Picture boxes, frames, the chart, display grids, hosted controls: the model's pixels.
        e = Ensure(c, Entry::Surface, [&] { return new SurfaceWidget(*this, c, parent); });
        e->content = e->widget;
        auto* s = static_cast<SurfaceWidget*>(e->widget.data());
        if (s->DrawnSince()) s->MarkDirty();
    }
    QWidget* w = e->widget;
    if (w->parentWidget() != parent) {
        w->setParent(parent);
        e->dirty = true;
    }
    if (!c.ToolTipText().empty()) w->setToolTip(Q(c.ToolTipText()));
    QRect r = PixelsOf(c);
    if (auto* s = dynamic_cast<SurfaceWidget*>(parent)) r.translate(s->InnerOffset());
    if (w->geometry() != r) {
        w->setGeometry(r);
        if (auto* s = dynamic_cast<SurfaceWidget*>(w)) s->MarkDirty();
    }
    if (w->isEnabled() != c.Enabled()) w->setEnabled(c.Enabled());
    if (w->isHidden() == c.Visible()) w->setVisible(c.Visible());
    if (!w->property("qavWatched").toBool() && e->kind != Entry::Surface) {
        w->installEventFilter(this);
        w->setProperty("qavWatched", true);
    }
    if (e->kind == Entry::Surface) SyncChildren(c, w);
}

}  // namespace view
