// Run-time controls by ProgID and their extenders.
#include "forms/Hosting.h"

#include <algorithm>

#include "com/Interface.h"
#include "com/Registry.h"
#include "forms/Form.h"
#include "forms/Runtime.h"
#include "runtime/Error.h"
#include "runtime/Strings.h"

namespace forms {

// Get and Put send a name to the hosted object only when HasMember does not find it, so every
// member registered below hides a member of the same name on the hosted object.
ControlExtender::ControlExtender(com::Object object, std::string progId)
    : object_(std::move(object)), progId_(std::move(progId)) {
    backColor_ = vbWindowBackground;
    Property("Object", [this](com::Args&) { return vb::Variant(object_); });
    Property("Name", [this](com::Args&) { return vb::Variant(name_); });
    Property(
        "Visible", [this](com::Args&) { return vb::Variant(visible_); },
        [this](com::Args&, const vb::Variant& v) { SetVisible(v.asBool()); });
    Property(
        "Enabled", [this](com::Args&) { return vb::Variant(enabled_); },
        [this](com::Args&, const vb::Variant& v) { SetEnabled(v.asBool()); });
    Property(
        "Tag", [this](com::Args&) { return vb::Variant(tag_); },
        [this](com::Args&, const vb::Variant& v) { SetTag(v.asString()); });
    // A value that is not numeric becomes 0 and raises nothing: setting Left to "abc" moves the
    // control to Left 0.
    auto number = [](const vb::Variant& v) { return v.isNumeric() ? v.asDouble() : 0.0; };
    Property(
        "Left", [this](com::Args&) { return vb::Variant(left_); },
        [this, number](com::Args&, const vb::Variant& v) { SetLeft(number(v)); });
    Property(
        "Top", [this](com::Args&) { return vb::Variant(top_); },
        [this, number](com::Args&, const vb::Variant& v) { SetTop(number(v)); });
    Property(
        "Width", [this](com::Args&) { return vb::Variant(width_); },
        [this, number](com::Args&, const vb::Variant& v) { SetWidth(number(v)); });
    Property(
        "Height", [this](com::Args&) { return vb::Variant(height_); },
        [this, number](com::Args&, const vb::Variant& v) { SetHeight(number(v)); });
    // Only the first argument (Left) is always read. Omitted Top, Width and Height go to Move as
    // empty optionals, so Move 100 passes only Left.
    Method("Move", [this, number](com::Args& a) {
        std::optional<double> t, w, h;
        if (a.given(1)) t = number(a[1]);
        if (a.given(2)) w = number(a[2]);
        if (a.given(3)) h = number(a[3]);
        Move(number(a[0]), t, w, h);
        return vb::Variant();
    });
    Method("SetFocus", [this](com::Args&) {
        SetFocus();
        return vb::Variant();
    });
}

ControlExtender::~ControlExtender() = default;

// The order here is: destroy the window, leave the container's child list, then tell the container
// of the structural change. Remove calls this before the collection drops its reference.
void ControlExtender::Detach() {
    if (hwnd_) DestroyWindowTree();
    if (container_) {
        auto& siblings = container_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        container_->Changed("ChildRemoved", ChangeKind::Structure);
        container_ = nullptr;
    }
    visible_ = false;
}

// With no hosted object, unknown names also go to Dispatch::Get instead of being forwarded.
vb::Variant ControlExtender::Get(std::string_view name, com::Args& args) {
    if (HasMember(name) || !object_) return Dispatch::Get(name, args);
    return object_->Get(name, args);
}

void ControlExtender::Put(std::string_view name, com::Args& args, const vb::Variant& value) {
    if (HasMember(name) || !object_) return Dispatch::Put(name, args, value);
    object_->Put(name, args, value);
}

// After the base class has handled the new size, a hosted object that implements HostedControl is
// told the extender's width and height.
void ControlExtender::Sized() {
    Control::Sized();
    if (auto hosted = com::QueryInterface<HostedControl>(object_)) hosted->Resized(width_, height_);
}

// The name is checked before CreateObject, so a taken name creates no object. Sited runs only
// after the extender is named, placed and stored, so the hosted object sees it complete. The
// owner's change notice comes last.
std::shared_ptr<ControlExtender> ControlsCollection::Add(std::string_view progId, std::string_view name,
                                                         Element* container) {
    if (Item(name)) vb::Raise(FormErr::ObjectAlreadyLoaded, {}, "Object already loaded");
    com::Object object = com::CreateObject(progId);
    auto ext = std::make_shared<ControlExtender>(object, std::string(progId));
    ext->SetName(std::string(name));
    ext->SetContainer(container ? *container : owner_);
    items_.push_back(ext);
    if (auto hosted = com::QueryInterface<HostedControl>(object)) hosted->Sited(*ext);
    owner_.Changed("ControlAdded", ChangeKind::Structure);
    return ext;
}

// This is a linear search with both sides lower-cased, so "Text1" finds "TEXT1".
std::shared_ptr<ControlExtender> ControlsCollection::Item(std::string_view name) const {
    std::string key = vb::LCase(name);
    for (const auto& c : items_)
        if (vb::LCase(c->Name()) == key) return c;
    return nullptr;
}

// Detach runs while the extender is still held here, and only then is it erased from items_.
void ControlsCollection::Remove(std::string_view name) {
    auto c = Item(name);
    if (!c) vb::Raise(FormErr::ElementDoesNotExist, {}, "Control '" + std::string(name) + "' not found");
    c->Detach();
    items_.erase(std::remove(items_.begin(), items_.end(), c), items_.end());
    owner_.Changed("ControlRemoved", ChangeKind::Structure);
}

}  // namespace forms
