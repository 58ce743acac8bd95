// Assistive technology on painted surfaces: the windowless labels the model draws (the dashboard's links)
// appear as named objects, and a link's press action is the model's click.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include <map>

#include "forms/Controls.h"
#include "forms/Runtime.h"
#include "view/qt/Desktop.h"
#include "view/qt/Widgets.h"

namespace view {
namespace {

// The labels of a surface that a person can read: windowless, shown, with a caption.
std::vector<forms::Label*> LabelsOf(forms::Element* surface) {
    std::vector<forms::Label*> out;
    if (!surface) return out;
    // Only the surface's direct children are looked at; a label inside a nested container is not
    // listed here.
    for (forms::Control* c : surface->Children())
        if (auto* l = dynamic_cast<forms::Label*>(c); l && l->Visible() && !l->Caption().empty()) out.push_back(l);
    return out;
}

class LabelAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LabelAccessible(SurfaceWidget* surface, forms::Label* label) : surface_(surface), label_(label) {}

    // Finds the label again among the surface's readable labels, so a label that was hidden, lost
    // its caption or left the surface (or a surface that was destroyed) yields null, and every
    // member below then answers empty or invalid instead of using the stored pointer.
    forms::Label* Label() const {
        if (!surface_) return nullptr;
        for (forms::Label* l : LabelsOf(surface_->Element()))
            if (l == label_) return l;
        return nullptr;
    }

    bool isValid() const override { return Label() != nullptr; }
    QObject* object() const override { return nullptr; }
    // The window handle comes from the surface's top-level widget.
    QWindow* window() const override { return surface_ ? surface_->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        // Through the installed factory this is the surface's SurfaceAccessible.
        return surface_ ? QAccessible::queryAccessibleInterface(surface_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        forms::Label* l = Label();
        if (!l) return {};
        // The '&' marks of the caption are dropped, so "&Open" is named "Open".
        if (t == QAccessible::Name) return QString::fromStdString(l->Caption()).remove(QLatin1Char('&'));
        if (t == QAccessible::Description) return QString::fromStdString(l->ToolTipText());
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        forms::Label* l = Label();
        if (!l) return {};
        QRect r(forms::ToPixels(l->Left()), forms::ToPixels(l->Top()), forms::ToPixels(l->Width()),
                forms::ToPixels(l->Height()));
        // The label's model position becomes pixels inside the surface, then screen coordinates
        // through the surface's inner offset.
        return r.translated(surface_->mapToGlobal(surface_->InnerOffset()));
    }
    QAccessible::Role role() const override {
        forms::Label* l = Label();
        // Only a label with a click handler reads as a link.
        return l && l->OnClick ? QAccessible::Link : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        forms::Label* l = Label();
        s.invisible = !l || !surface_->isVisible();
        s.disabled = l && !l->Enabled();
        s.linked = l && l->OnClick;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the action interface is offered, which carries the press action below.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        forms::Label* l = Label();
        return l && l->OnClick ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        forms::Label* l = Label();
        Desktop* d = Desktop::Current();
        // The press goes to the model as a posted click; Pump then lets the model run it.
        if (!l || !d || name != pressAction()) return;
        forms::PostClick(*l);
        d->Pump();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SurfaceWidget> surface_;
    forms::Label* label_;  // compared only; looked up again among the surface's labels before use
};

// The surface's own widget children come first, then its readable labels: with 2 widget children,
// the first label is child 2.
class SurfaceAccessible final : public QAccessibleWidget {
public:
    explicit SurfaceAccessible(SurfaceWidget* w) : QAccessibleWidget(w, QAccessible::Pane) {}
    // The label interfaces were registered by Of, so they are unregistered and deleted along with
    // the surface's.
    ~SurfaceAccessible() override {
        for (auto& [label, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    }

    SurfaceWidget* Surface() const { return static_cast<SurfaceWidget*>(widget()); }

    int childCount() const override {
        // The labels are listed anew on every call, so the count follows the model's current
        // labels.
        return QAccessibleWidget::childCount() + static_cast<int>(LabelsOf(Surface()->Element()).size());
    }
    QAccessibleInterface* child(int index) const override {
        const int base = QAccessibleWidget::childCount();
        if (index < base) return QAccessibleWidget::child(index);
        auto labels = LabelsOf(Surface()->Element());
        auto i = static_cast<size_t>(index - base);
        // An index past the labels gives null.
        return i < labels.size() ? Of(labels[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto labels = LabelsOf(Surface()->Element());
        // A label matches only when Of has already registered an interface for it.
        for (size_t i = 0; i < labels.size(); ++i)
            if (auto it = ids_.find(labels[i]);
                it != ids_.end() && QAccessible::accessibleInterface(it->second) == child)
                return QAccessibleWidget::childCount() + static_cast<int>(i);
        return QAccessibleWidget::indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override {
        // The model element's name is used when the surface still has an element.
        if (t == QAccessible::Name && Surface()->Element())
            return QString::fromStdString(Surface()->Element()->Name());
        return QAccessibleWidget::text(t);
    }

private:
    // Hands out one interface per label, kept by its registry id. A known interface that is no
    // longer valid is deleted and replaced by a new one, so a stale one is not handed out. ids_ is
    // mutable because child(), a const method, fills it.
    QAccessibleInterface* Of(forms::Label* label) const {
        auto it = ids_.find(label);
        if (it != ids_.end()) {
            QAccessibleInterface* known = QAccessible::accessibleInterface(it->second);
            if (known && known->isValid()) return known;
            if (known) QAccessible::deleteAccessibleInterface(it->second);
            ids_.erase(it);
        }
        auto* made = new LabelAccessible(Surface(), label);
        ids_[label] = QAccessible::registerAccessibleInterface(made);
        return made;
    }
    mutable std::map<forms::Label*, QAccessible::Id> ids_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    // Only SurfaceWidget gets an interface here; for any other object the factory gives null.
    if (auto* s = dynamic_cast<SurfaceWidget*>(object)) return new SurfaceAccessible(s);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    // The flag installs the factory once, however many times this is called.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

}  // namespace view
