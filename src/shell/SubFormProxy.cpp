// The form proxy between a hosted control and its child window.
#include "shell/SubFormProxy.h"

#include "runtime/Conversion.h"

// Handle reports only whether a picture is held (1) or not (0).
StdPicture::StdPicture(forms::Picture p) : picture(std::move(p)) {
    Property("Handle", [this](com::Args&) { return vb::Variant(picture ? 1 : 0); });
}

// Registers the late-bound members. Each property setter goes through the matching Set method, so
// every assignment raises PropertyChanged.
SubFormProxy::SubFormProxy() {
    // Anything that is not a Band is ignored. When the caller passed by reference, the band
    // MapBand left behind is written back to it.
    Method("MapBand", [this](com::Args& a) {
        auto band = std::dynamic_pointer_cast<controls::Band>(vb::IsObject(a[0]) ? a[0].asObject() : nullptr);
        if (band) {
            MapBand(band);
            if (a.isByRef(0)) a.ref(0) = vb::Variant(std::shared_ptr<com::Dispatch>(band));
        }
        return vb::Variant();
    });
    // Object properties (EventSink, ToolBar, Icon) take their setter in the last slot with the
    // slot before it empty. Caption and StatusString take theirs in the third. The sink is kept
    // weakly, so the getter yields Nothing once the sink is gone.
    Property(
        "EventSink", [this](com::Args&) { return vb::Variant(sink_.lock()); }, {},
        [this](com::Args&, const vb::Variant& v) { sink_ = com::Object(v).ptr(); });
    Property(
        "Caption", [this](com::Args&) { return vb::Variant(caption_); },
        [this](com::Args&, const vb::Variant& v) { SetCaption(vb::CStr(v)); });
    Property(
        "ToolBar", [this](com::Args&) { return vb::Variant(toolBar_); }, {},
        [this](com::Args&, const vb::Variant& v) { SetToolBar(com::Object(v)); });
    Property(
        "StatusString", [this](com::Args&) { return vb::Variant(status_); },
        [this](com::Args&, const vb::Variant& v) { SetStatusString(vb::CStr(v)); });
    Property(
        "Icon", [this](com::Args&) { return vb::Variant(icon_); }, {},
        [this](com::Args&, const vb::Variant& v) { SetIcon(com::Object(v)); });
    Method("FireToolBarClick", [this](com::Args& a) {
        // tool is null when the argument is not a Tool.
        auto tool = std::dynamic_pointer_cast<controls::Tool>(com::Object(a[0]).ptr());
        FireToolBarClick(tool);
        return vb::Variant();
    });
}

// The value is stored before the event fires, so handlers such as frmSub's read the new value
// through the getter.
void SubFormProxy::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    PropertyChanged.raise("Caption");
}

void SubFormProxy::SetStatusString(std::string text) {
    status_ = std::move(text);
    PropertyChanged.raise("StatusString");
}

void SubFormProxy::SetToolBar(com::Object toolBar) {
    toolBar_ = std::move(toolBar);
    PropertyChanged.raise("ToolBar");
}

// Null when no toolbar is set or the object is not an ActiveBar.
controls::ActiveBar* SubFormProxy::ToolBarControl() const {
    return dynamic_cast<controls::ActiveBar*>(toolBar_.ptr().get());
}

void SubFormProxy::SetIcon(com::Object icon) {
    icon_ = std::move(icon);
    PropertyChanged.raise("Icon");
}

void SubFormProxy::MapBand(std::shared_ptr<controls::Band>&) {
    // The main window's own bands are shown as they are; a control changes its menus through ToolBar.
}

void SubFormProxy::FireToolBarClick(std::shared_ptr<controls::Tool>& tool) {
    // bUse starts False. Only the sink can change it, and whatever it leaves is passed on to
    // ToolBarClick. With no live sink the window hears False.
    bool bUse = false;
    // The control hears the click first; the window's own handler may then close the window.
    if (auto sink = sink_.lock()) {
        vb::Variant toolArg{std::shared_ptr<com::Dispatch>(tool)};
        vb::Variant use(bUse);
        com::Object(sink).call("ToolBarClick", com::ByRef(toolArg), com::ByRef(use));
        // The sink may leave any Variant in use; CBool turns it into the flag.
        bUse = vb::CBool(use);
    }
    ToolBarClick.raise(tool, bUse);
}
