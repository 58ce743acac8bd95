// The main window's toolbar and menu control as Qt's menu bar and toolbars, its status bar as Qt's.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

#include "controls/ActiveBar.h"
#include "controls/StatusBar.h"
#include "forms/Form.h"
#include "forms/Runtime.h"
#include "view/qt/Desktop.h"
#include "view/qt/Widgets.h"

namespace view {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QIcon IconOf(const controls::Tool& tool) {
    if (!tool.Picture) return {};
    QImage image = ToImage(tool.Picture.Image()).convertToFormat(QImage::Format_ARGB32);
    if (tool.MaskColor) {
        win32::COLORREF m = *tool.MaskColor;
        QRgb key = qRgb(static_cast<int>(m & 0xFF), static_cast<int>((m >> 8) & 0xFF),
                        static_cast<int>((m >> 16) & 0xFF));
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

// What decides whether the bar must be built anew: bands and tools as a person sees them.
std::string Signature(controls::ActiveBar& bar) {
    std::string sig;
    for (const auto& band : bar.Bands()) {
        sig += band->Name + '|' + std::to_string(band->Type) + (band->Visible ? "v" : "h") + '{';
        for (const auto& t : band->Tools())
            sig += t->Name + ':' + t->Caption + ':' + t->SubBand + (t->Enabled ? "e" : "d") +
                   (t->Visible ? "v" : "h") + (t->Checked ? "c" : "") + (t->BeginGroup ? "g" : "") +
                   std::to_string(t->Style) + Q(t->Picture.Source()).toStdString() + ';';
        sig += '}';
    }
    return sig;
}

// Menus leave their sub-menus behind on clear(): they stay children of their parent.
void ClearMenu(QWidget* menuOrBar) {
    for (QAction* a : menuOrBar->actions())
        if (a->menu()) a->menu()->deleteLater();
    if (auto* m = qobject_cast<QMenu*>(menuOrBar)) m->clear();
    if (auto* b = qobject_cast<QMenuBar*>(menuOrBar)) b->clear();
}

// Whether a key goes to the toolbar control's own key handling: F10 and Alt alone activate the menu bar, Alt
// with a letter or digit opens a menu; while the control has its menus active a letter or digit chooses and
// Escape leaves. Arrows and Enter stay Qt's, which moves in the open menu.
bool MenuKey(const QKeyEvent& key, bool menusActive) {
    const Qt::KeyboardModifiers mods =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int k = key.key();
    const bool letter = (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
    if (k == Qt::Key_F10 && mods == Qt::NoModifier) return true;
    if (k == Qt::Key_Alt && (mods == Qt::AltModifier || mods == Qt::NoModifier)) return true;
    if (letter && mods == Qt::AltModifier) return true;
    return menusActive &&
           ((letter && mods == Qt::NoModifier) || (k == Qt::Key_Escape && mods == Qt::NoModifier));
}

}  // namespace

// Keys for the menus go to the toolbar control in the model, which decides what they open and run; Qt's menu
// bar and menus only show the model's menu state. Qt's own mnemonics never see these keys.
class MenuKeys final : public QObject {
public:
    explicit MenuKeys(Desktop& desktop) : QObject(&desktop), desktop_(desktop) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool key =
            type == QEvent::ShortcutOverride || type == QEvent::KeyPress || type == QEvent::KeyRelease;
        const bool leave = type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate;
        if (!key && !leave) return false;
        auto bar = desktop_.bar_.lock();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!bar || !widget || !desktop_.mainForm_ || QApplication::activeModalWidget()) return false;
        // Told by the element it shows: the main window may be on its way out (no cast of it then).
        const bool inMain =
            desktop_.ElementOf(widget->window()) == static_cast<forms::Element*>(desktop_.mainForm_);
        if (leave) {
            // The menu bar that F10 or Alt made active (no menu open) is left when the person clicks
            // elsewhere or goes to another window, as the keys would otherwise keep going to it.
            if (bar->MenuActive() && !bar->OpenBand() && inMain && !qobject_cast<QMenuBar*>(widget))
                desktop_.PostTo(*static_cast<forms::Element*>(bar.get()),
                                [bar](forms::Element&) { bar->CancelMenu(); });
            return false;
        }
        // Keys of the main window and of the menus it opened; dialogs keep theirs.
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!(menu ? desktop_.OwnMenu(menu) : inMain)) return false;
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyRelease) {
            // The release of Alt or F10 that the control took does not reach the window either.
            int code = KeyCodeOf(keyEvent->key()), shift = ShiftOf(keyEvent->modifiers());
            if (keyEvent->key() == Qt::Key_Alt) shift |= forms::vbAltMask;
            return code && bar->KeyUp(code, shift);
        }
        if (!MenuKey(*keyEvent, bar->MenuActive())) return false;
        if (type == QEvent::ShortcutOverride) {
            // Taken as a key press: no shortcut of Qt's (a menu bar mnemonic) runs for it.
            event->accept();
            return true;
        }
        int shift = ShiftOf(keyEvent->modifiers());
        if (keyEvent->key() == Qt::Key_Alt) shift |= forms::vbAltMask;
        const int code = KeyCodeOf(keyEvent->key());
        // What the control opened or closed shows once the model has run the key (at each sync until the
        // control leaves its menus).
        desktop_.menuKeys_ = true;
        desktop_.PostTo(*static_cast<forms::Element*>(bar.get()), [bar, code, shift](forms::Element&) {
            int k = code, s = shift;
            bar->KeyDown(k, s);
        });
        return true;
    }

private:
    Desktop& desktop_;
};

void Desktop::InstallMenuKeys() {
    qApp->installEventFilter(new MenuKeys(*this));
}

bool Desktop::OwnMenu(const QMenu* menu) const {
    if (!main_) return false;
    for (const QWidget* w = menu; w; w = w->parentWidget())
        if (w == main_->menuBar()) return true;
    return false;
}

void Desktop::ShowModelMenus() {
    auto bar = bar_.lock();
    if (!bar || !main_) return;
    std::shared_ptr<controls::Band> open = bar->MenuActive() ? bar->OpenBand() : nullptr;
    QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (shown && !OwnMenu(shown)) return;
    if (!bar->MenuActive()) menuKeys_ = false;
    if (!open) {
        // The control left its menus (a command ran, Escape): the open ones close.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            auto* m = qobject_cast<QMenu*>(popup);
            if (!m || !OwnMenu(m)) break;
            m->close();
        }
        return;
    }
    if (shown && shown->objectName() == QString::fromStdString(open->Name)) return;
    // The entry that opens the control's band: on the menu bar, or in the menu that shows now.
    QList<QAction*> entries = shown ? shown->actions() : main_->menuBar()->actions();
    for (QAction* a : entries) {
        if (!a->menu() || a->menu()->objectName() != QString::fromStdString(open->Name)) continue;
        modelOpens_ = true;
        if (shown)
            shown->setActiveAction(a);
        else
            main_->menuBar()->setActiveAction(a);
        modelOpens_ = false;
        return;
    }
}

QMenu* Desktop::MakeMenu(controls::ActiveBar& bar, const std::string& bandName, const std::string& caption,
                         QWidget* parent) {
    auto* menu = new QMenu(Q(caption), parent);
    menu->setObjectName(Q(bandName));
    menu->setAccessibleName(Q(caption).remove(QLatin1Char('&')));
    auto barRef = std::static_pointer_cast<controls::ActiveBar>(bar.shared_from_this());
    std::weak_ptr<controls::ActiveBar> weak = barRef;
    connect(menu, &QMenu::aboutToShow, this, [this, weak, bandName, menu] {
        auto b = weak.lock();
        if (!b) return;
        ++openMenus_;
        // BandOpen may change the band or put another in its place; only this menu is filled anew. A band
        // the control opened itself (its keys) is open already.
        if (!modelOpens_) Guard([&] { b->OpenPopup(bandName); });
        auto band = b->OpenBand() ? b->OpenBand() : b->Bands().Find(bandName);
        if (band) FillMenu(menu, *b, *band);
    });
    connect(menu, &QMenu::aboutToHide, this, [this, weak] {
        if (openMenus_ > 0) --openMenus_;
        // The menus the control closed itself (a command chosen with a key) need no cancelling.
        if (auto b = weak.lock(); b && b->MenuActive()) Guard([&] { b->CancelMenu(); });
        ScheduleSync();
    });
    if (auto band = bar.Bands().Find(bandName)) FillMenu(menu, bar, *band);
    return menu;
}

void Desktop::FillMenu(QMenu* menu, controls::ActiveBar& bar, controls::Band& band) {
    ClearMenu(menu);
    std::weak_ptr<controls::ActiveBar> weak =
        std::static_pointer_cast<controls::ActiveBar>(bar.shared_from_this());
    for (const auto& tool : band.Tools()) {
        if (!tool->Visible) continue;
        if (tool->BeginGroup && !menu->actions().isEmpty()) menu->addSeparator();
        if (!tool->SubBand.empty()) {
            QMenu* sub = MakeMenu(bar, tool->SubBand, tool->Caption, menu);
            sub->setEnabled(tool->Enabled);
            menu->addMenu(sub);
            continue;
        }
        QAction* a = menu->addAction(IconOf(*tool), Q(tool->Caption));
        a->setEnabled(tool->Enabled);
        a->setCheckable(tool->Checked);
        a->setChecked(tool->Checked);
        a->setObjectName(Q(tool->Name));
        if (!tool->ToolTipText.empty()) a->setToolTip(Q(tool->ToolTipText));
        std::shared_ptr<controls::Tool> t = tool;
        connect(a, &QAction::triggered, this, [this, weak, t] {
            auto b = weak.lock();
            if (!b) return;
            // Runs as posted input, after the menu has closed.
            auto* el = static_cast<forms::Element*>(b.get());
            PostTo(*el, [b, t](forms::Element&) { b->ClickTool(t); });
        });
    }
}

void Desktop::SyncBar(controls::ActiveBar& bar) {
    if (!main_) return;
    bar_ = std::static_pointer_cast<controls::ActiveBar>(bar.shared_from_this());
    // An open menu is not pulled from under the person; the bar is compared again once it closes.
    if (openMenus_ > 0) return;
    std::string sig = Signature(bar);
    if (sig == barSignature_) return;
    barSignature_ = sig;
    QMenuBar* menuBar = main_->menuBar();
    ClearMenu(menuBar);
    for (auto& tb : toolbars_)
        if (tb) tb->deleteLater();
    toolbars_.clear();
    std::weak_ptr<controls::ActiveBar> weak =
        std::static_pointer_cast<controls::ActiveBar>(bar.shared_from_this());
    for (const auto& band : bar.Bands()) {
        if (band->Type == controls::BandMenuBar) {
            for (const auto& tool : band->Tools()) {
                if (!tool->Visible) continue;
                if (!tool->SubBand.empty()) {
                    QMenu* menu = MakeMenu(bar, tool->SubBand, tool->Caption, menuBar);
                    menu->setEnabled(tool->Enabled);
                    menuBar->addMenu(menu);
                } else {
                    QAction* a = menuBar->addAction(Q(tool->Caption));
                    a->setEnabled(tool->Enabled);
                    std::shared_ptr<controls::Tool> t = tool;
                    connect(a, &QAction::triggered, this, [this, weak, t] {
                        if (auto b = weak.lock())
                            PostTo(*static_cast<forms::Element*>(b.get()),
                                   [b, t](forms::Element&) { b->ClickTool(t); });
                    });
                }
            }
        } else if (band->Type == controls::BandNormal && band->Visible) {
            auto* tb = main_->addToolBar(Q(band->Caption.empty() ? band->Name : band->Caption));
            tb->setObjectName(Q(band->Name));
            tb->setMovable(false);
            tb->setIconSize(QSize(16, 16));
            toolbars_.push_back(tb);
            int captions = 0;
            for (const auto& tool : band->Tools()) {
                if (!tool->Visible) continue;
                if (tool->BeginGroup && !tb->actions().isEmpty()) tb->addSeparator();
                QAction* a = tb->addAction(IconOf(*tool), Q(tool->Caption));
                a->setObjectName(Q(tool->Name));
                a->setEnabled(tool->Enabled);
                a->setCheckable(tool->Checked);
                a->setChecked(tool->Checked);
                a->setToolTip(Q(tool->ToolTipText.empty() ? tool->Caption : tool->ToolTipText));
                if (tool->Style == controls::ToolStyleLeadCaption ||
                    tool->Style == controls::ToolStyleTrailCaption)
                    ++captions;
                std::shared_ptr<controls::Tool> t = tool;
                connect(a, &QAction::triggered, this, [this, weak, t] {
                    if (auto b = weak.lock())
                        PostTo(*static_cast<forms::Element*>(b.get()),
                               [b, t](forms::Element&) { b->ClickTool(t); });
                });
            }
            tb->setToolButtonStyle(captions > 0 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
            // An empty toolbar would still take a strip of the window.
            tb->setVisible(!tb->actions().isEmpty());
        }
    }
}

void Desktop::SyncStatus(controls::StatusBar& sb) {
    if (!main_) return;
    std::string sig;
    for (const auto& p : sb.Panels())
        sig += p->Text() + '\t' + p->ToolTipText() + '\t' + std::to_string(p->Width()) + '\t' +
               std::to_string(p->Alignment()) + '\n';
    if (sig == statusSignature_) return;
    statusSignature_ = sig;
    QStatusBar* bar = main_->statusBar();
    bar->setSizeGripEnabled(true);
    QList<QLabel*> labels = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    const int count = sb.Panels().Count();
    while (labels.size() > count) {
        QLabel* l = labels.takeLast();
        bar->removeWidget(l);
        l->deleteLater();
    }
    statusBar_ = std::static_pointer_cast<controls::StatusBar>(sb.shared_from_this());
    for (auto i = static_cast<int>(labels.size()); i < count; ++i) {
        auto* l = new QLabel(bar);
        // A click on a panel is the status bar's PanelClick (the event filter posts it).
        l->setProperty("qavPanel", i + 1);
        l->installEventFilter(this);
        bar->addWidget(l, i + 1 == count ? 1 : 0);
        labels.push_back(l);
    }
    qsizetype i = 0;
    for (const auto& p : sb.Panels()) {
        QLabel* l = labels[i++];
        l->setText(Q(p->Text()));
        l->setToolTip(Q(p->ToolTipText()));
        l->setAccessibleName(Q(p->Text()));
        l->setMinimumWidth(forms::ToPixels(p->Width()));
        l->setAlignment((p->Alignment() == controls::PanelCenter  ? Qt::AlignHCenter
                         : p->Alignment() == controls::PanelRight ? Qt::AlignRight
                                                                  : Qt::AlignLeft) |
                        Qt::AlignVCenter);
        l->setFrameStyle(p->Bevel() == controls::BevelNone     ? QFrame::NoFrame
                         : p->Bevel() == controls::BevelRaised ? (QFrame::Panel | QFrame::Raised)
                                                               : (QFrame::Panel | QFrame::Sunken));
    }
}

}  // namespace view
