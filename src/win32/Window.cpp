// The window table and the window API over it.
#include "win32/Window.h"

#include <algorithm>

#include "com/Dispatch.h"
#include "win32/Gdi.h"
#include "win32/System.h"

namespace win32 {
namespace {

// Handles are never given out twice in a process, also across a reset, so a stale handle stays unknown.
HWND NextHandle() {
    // Handles start at 0x00010020 and step by 4, so none is 0. The counter lives outside any
    // table, so ResetWindows does not restart it.
    static HWND next = 0x00010020;
    HWND h = next;
    next += 4;
    return h;
}

std::unique_ptr<WindowTable>& ProcessTable() {
    // Created lazily by Windows() and replaced as a whole by ResetWindows().
    static std::unique_ptr<WindowTable> table;
    return table;
}

RECT Offset(RECT r, int32_t dx, int32_t dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

}  // namespace

WindowTable::WindowTable() {
    // Painting asks the table where a window's pixels are.
    SetWindowSurfaceProvider([](HWND h) { return Windows().SurfaceForDrawing(h); });
}

WindowTable::Window* WindowTable::Find(HWND h) {
    auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : &it->second;
}

const WindowTable::Window* WindowTable::Find(HWND h) const {
    auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : &it->second;
}

// Parent 0 and kDesktop share the top-level list. For any other handle, operator[] creates an
// empty child list on first use; the const overload returns null instead.
std::vector<HWND>& WindowTable::SiblingsOf(HWND parent) {
    return parent == 0 || parent == kDesktop ? topLevel_ : children_[parent];
}

const std::vector<HWND>* WindowTable::SiblingsOf(HWND parent) const {
    if (parent == 0 || parent == kDesktop) return &topLevel_;
    auto it = children_.find(parent);
    return it == children_.end() ? nullptr : &it->second;
}

HWND WindowTable::Create(const WindowDesc& desc) {
    // A window made after a GDI reset must still be reachable by painting.
    SetWindowSurfaceProvider([](HWND h) { return Windows().SurfaceForDrawing(h); });
    // The desktop is stored as parent 0, so every top-level window has parent 0. An unknown parent
    // makes creation fail with handle 0.
    HWND parent = desc.parent == kDesktop ? 0 : desc.parent;
    if (parent != 0 && !Find(parent)) return 0;
    HWND h = NextHandle();
    Window& w = windows_[h];
    w.parent = parent;
    // Only top-level windows keep an owner; a child's owner is 0.
    w.owner = parent == 0 ? desc.owner : 0;
    w.title = desc.title;
    w.className = desc.className;
    w.rect = desc.rect;
    w.normalRect = desc.rect;
    w.frame = desc.frame;
    w.visible = desc.visible;
    w.background = desc.background;
    w.handler = desc.handler;
    ResizeSurface(w);
    auto& siblings = SiblingsOf(parent);
    // New windows go to the front of their siblings, the top of the Z order, so GW_CHILD yields
    // the most recently made child.
    siblings.insert(siblings.begin(), h);
    return h;
}

bool WindowTable::Destroy(HWND h) {
    if (!Find(h)) return false;
    // The window first, then everything below it and the popups it owns, as the platform does.
    std::vector<HWND> doomed{h};
    // Breadth-first: doomed grows while it is scanned, so grandchildren and popups owned by doomed
    // popups are reached too.
    for (size_t i = 0; i < doomed.size(); ++i) {
        if (auto it = children_.find(doomed[i]); it != children_.end())
            doomed.insert(doomed.end(), it->second.begin(), it->second.end());
        for (const auto& [other, rec] : windows_)
            if (rec.owner == doomed[i]) doomed.push_back(other);
    }
    // Every WM_DESTROY is sent before any record is erased, so handlers can still read the whole
    // doomed tree. The Find check skips a window an earlier handler already destroyed.
    for (HWND d : doomed)
        if (Find(d)) Dispatch(d, WM_DESTROY, 0, 0);
    for (HWND d : doomed) {
        Window* w = Find(d);
        if (!w) continue;
        auto& siblings = SiblingsOf(w->parent);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), d), siblings.end());
        // Only the child list itself is dropped; the children are in doomed and get erased in
        // their own turn.
        children_.erase(d);
        windows_.erase(d);
        // The table-wide handles are cleared so none of them names a destroyed window.
        if (foreground_ == d) foreground_ = 0;
        if (capture_ == d) capture_ = 0;
        if (focus_ == d) focus_ = 0;
        if (locked_ == d) locked_ = 0;
    }
    return true;
}

bool WindowTable::Exists(HWND h) const {
    // The desktop counts as existing although it has no record.
    return h == kDesktop || Find(h) != nullptr;
}

void WindowTable::SetHandler(HWND h, MessageHandler handler) {
    if (Window* w = Find(h)) w->handler = std::move(handler);
}

// Client size is the outer rect minus the frame, clamped at zero. A rect 200x100 with frame
// 4,24,4,4 gives a 192x72 surface.
void WindowTable::ResizeSurface(Window& w) {
    int32_t cw = std::max(0, w.rect.width() - w.frame.left - w.frame.right);
    int32_t ch = std::max(0, w.rect.height() - w.frame.top - w.frame.bottom);
    if (!w.surface) {
        w.surface = std::make_unique<Surface>(cw, ch, w.background);
    } else if (w.surface->Width() != cw || w.surface->Height() != ch) {
        w.surface->Resize(cw, ch, true, w.background);
    }
}

void WindowTable::Place(HWND h, const RECT& rect) {
    Window* w = Find(h);
    if (!w) return;
    w->rect = rect;
    // normalRect follows only while the state is Normal, so a maximized window keeps the place a
    // restore returns it to.
    if (w->state == WindowState::Normal) w->normalRect = rect;
    ResizeSurface(*w);
}

void WindowTable::SetFrame(HWND h, const RECT& frame) {
    if (Window* w = Find(h)) {
        w->frame = frame;
        ResizeSurface(*w);
    }
}

void WindowTable::SetVisible(HWND h, bool visible) {
    if (Window* w = Find(h)) w->visible = visible;
}

void WindowTable::SetEnabled(HWND h, bool enabled) {
    if (Window* w = Find(h)) w->enabled = enabled;
}

void WindowTable::SetState(HWND h, WindowState state) {
    if (Window* w = Find(h)) w->state = state;
}

void WindowTable::SetTitle(HWND h, std::string_view title) {
    if (Window* w = Find(h)) w->title = std::string(title);
}

void WindowTable::SetBackground(HWND h, COLORREF colour) {
    if (Window* w = Find(h)) w->background = colour;
}

void WindowTable::SetZOrder(HWND h, bool front) {
    Window* w = Find(h);
    if (!w) return;
    auto& siblings = SiblingsOf(w->parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
    // Sibling lists run front to back, so front means index 0.
    siblings.insert(front ? siblings.begin() : siblings.end(), h);
}

void WindowTable::SetOwner(HWND h, HWND owner) {
    // Ownership applies only to top-level windows, and a window cannot own itself.
    if (Window* w = Find(h); w && w->parent == 0 && owner != h) w->owner = owner;
}

void WindowTable::SetParent(HWND h, HWND parent) {
    Window* w = Find(h);
    if (parent == kDesktop) parent = 0;
    // Invalid requests are ignored silently. A reparented window goes to the front of its new
    // siblings.
    if (!w || (parent != 0 && !Find(parent)) || parent == h) return;
    auto& old = SiblingsOf(w->parent);
    old.erase(std::remove(old.begin(), old.end(), h), old.end());
    w->parent = parent;
    auto& siblings = SiblingsOf(parent);
    siblings.insert(siblings.begin(), h);
}

HWND WindowTable::Parent(HWND h) const {
    const Window* w = Find(h);
    return w ? w->parent : 0;
}

HWND WindowTable::Owner(HWND h) const {
    const Window* w = Find(h);
    return w ? w->owner : 0;
}

HWND WindowTable::Root(HWND h) const {
    const Window* w = Find(h);
    // Climbs parents until a top-level window. Returns 0 for an unknown handle or a chain that
    // reaches a missing record.
    while (w && w->parent != 0) {
        h = w->parent;
        w = Find(h);
    }
    return w ? h : 0;
}

std::string WindowTable::Title(HWND h) const {
    const Window* w = Find(h);
    return w ? w->title : std::string();
}

std::string WindowTable::ClassName(HWND h) const {
    const Window* w = Find(h);
    return w ? w->className : std::string();
}

bool WindowTable::Visible(HWND h) const {
    if (h == kDesktop) return true;
    const Window* w = Find(h);
    return w && w->visible;
}

bool WindowTable::Enabled(HWND h) const {
    if (h == kDesktop) return true;
    const Window* w = Find(h);
    return w && w->enabled;
}

WindowState WindowTable::State(HWND h) const {
    const Window* w = Find(h);
    return w ? w->state : WindowState::Normal;
}

RECT WindowTable::Rect(HWND h) const {
    // The desktop is the screen size from the system facts; an unknown handle gives an empty rect.
    if (h == kDesktop) return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const Window* w = Find(h);
    return w ? w->rect : RECT{};
}

RECT WindowTable::NormalRect(HWND h) const {
    const Window* w = Find(h);
    return w ? w->normalRect : RECT{};
}

RECT WindowTable::ScreenRect(HWND h) const {
    const Window* w = Find(h);
    if (!w) return Rect(h);
    if (w->parent == 0) return w->rect;
    // A child's rect is relative to its parent's client area, and ClientOrigin calls back into
    // ScreenRect, so the recursion climbs to the top level. With the parent at (100,50) and frame
    // left 4, top 24, a child at (10,10) lands at (114,84).
    POINT o = ClientOrigin(w->parent);
    return Offset(w->rect, o.x, o.y);
}

POINT WindowTable::ClientOrigin(HWND h) const {
    const Window* w = Find(h);
    if (!w) return POINT{};
    RECT r = ScreenRect(h);
    return POINT{r.left + w->frame.left, r.top + w->frame.top};
}

RECT WindowTable::ClientRect(HWND h) const {
    if (h == kDesktop) return Rect(h);
    const Window* w = Find(h);
    if (!w) return RECT{};
    // Always at (0,0), sized like the surface from ResizeSurface.
    return RECT{0, 0, std::max(0, w->rect.width() - w->frame.left - w->frame.right),
                std::max(0, w->rect.height() - w->frame.top - w->frame.bottom)};
}

std::vector<HWND> WindowTable::Children(HWND parent) const {
    const auto* siblings = SiblingsOf(parent);
    return siblings ? *siblings : std::vector<HWND>{};
}

MessageHandler WindowTable::Handler(HWND h) const {
    const Window* w = Find(h);
    return w ? w->handler : MessageHandler{};
}

Surface* WindowTable::SurfaceOf(HWND h) {
    Window* w = Find(h);
    return w ? w->surface.get() : nullptr;
}

Surface* WindowTable::SurfaceForDrawing(HWND h) {
    Window* w = Find(h);
    if (!w) return nullptr;
    // Counts each time painting asks for the surface; DrawStamp reads the count. SurfaceOf leaves
    // it alone.
    ++w->drawn;
    return w->surface.get();
}

uint64_t WindowTable::DrawStamp(HWND h) const {
    const Window* w = Find(h);
    return w ? w->drawn : 0;
}

std::map<std::string, WindowTable::Prop>* WindowTable::PropsOf(HWND h) {
    // The desktop has no record, so its properties live in a map of their own.
    if (h == kDesktop) return &desktopProps_;
    Window* w = Find(h);
    return w ? &w->props : nullptr;
}

void WindowTable::SetProp(HWND h, std::string_view name, HANDLE value) {
    // Names are stored under com::FoldName and every lookup folds the same way, so names that fold
    // alike share one entry.
    if (auto* props = PropsOf(h)) (*props)[com::FoldName(name)] = Prop{value, {}, false};
}

void WindowTable::SetPropObject(HWND h, std::string_view name, const com::Object& value) {
    auto* props = PropsOf(h);
    if (!props) return;
    (*props)[com::FoldName(name)] =
        Prop{reinterpret_cast<HANDLE>(value.ptr().get()), std::weak_ptr<com::Dispatch>(value.ptr()), true};
}

HANDLE WindowTable::GetProp(HWND h, std::string_view name) const {
    // const_cast only reuses PropsOf, which does not change the table.
    const auto* props = const_cast<WindowTable*>(this)->PropsOf(h);
    if (!props) return 0;
    auto it = props->find(com::FoldName(name));
    if (it == props->end()) return 0;
    // An object that is gone reads as no property rather than as an address that points nowhere.
    if (it->second.isObject && it->second.object.expired()) return 0;
    return it->second.value;
}

com::Object WindowTable::GetPropObject(HWND h, std::string_view name) const {
    const auto* props = const_cast<WindowTable*>(this)->PropsOf(h);
    if (!props) return {};
    auto it = props->find(com::FoldName(name));
    if (it == props->end() || !it->second.isObject) return {};
    // lock() yields an empty object once the target is gone.
    return com::Object(it->second.object.lock());
}

HANDLE WindowTable::RemoveProp(HWND h, std::string_view name) {
    auto* props = PropsOf(h);
    if (!props) return 0;
    // Read through GetProp first, so an expired object returns 0 while its entry is still erased.
    HANDLE value = GetProp(h, name);
    props->erase(com::FoldName(name));
    return value;
}

void WindowTable::SetForeground(HWND h) {
    // Activation always goes to the top-level root. The Z order and stamp are refreshed even when
    // it is already foreground; only the messages are skipped then.
    h = Root(h);
    if (!h) return;
    SetZOrder(h, true);
    Find(h)->activated = ++activationClock_;
    HWND previous = foreground_;
    if (previous == h) return;
    foreground_ = h;
    // The old window hears first, then the new one, each given the other's handle. The Find checks
    // cover a handler that destroys a window.
    if (previous && Find(previous)) Dispatch(previous, WM_ACTIVATE, WA_INACTIVE, h);
    if (Find(h)) Dispatch(h, WM_ACTIVATE, WA_ACTIVE, previous);
}

uint64_t WindowTable::ActivationStamp(HWND h) const {
    const Window* w = Find(h);
    return w ? w->activated : 0;
}

HWND WindowTable::SetCaptureWindow(HWND h) {
    HWND previous = capture_;
    // An unknown handle clears capture. The previous holder is returned either way.
    capture_ = Find(h) ? h : 0;
    return previous;
}

bool WindowTable::Lock(HWND h) {
    // Handle 0 unlocks and reports whether anything was locked. Only one window can be locked, so
    // a second lock fails until an unlock.
    if (h == 0) {
        bool was = locked_ != 0;
        locked_ = 0;
        return was;
    }
    if (locked_ != 0 || !Find(h)) return false;
    locked_ = h;
    return true;
}

size_t WindowTable::PumpPosted() {
    size_t ran = 0;
    // Work is moved out before it runs, so it may post more. That work runs in the same pump and
    // is counted too.
    while (!posted_.empty()) {
        auto work = std::move(posted_.front());
        posted_.pop_front();
        ++ran;
        work();
    }
    return ran;
}

std::optional<LRESULT> WindowTable::Dispatch(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = Find(h);
    // nullopt means no window or no handler. Callers take it as unhandled and apply their own
    // default.
    if (!w || !w->handler) return std::nullopt;
    auto handler = w->handler;  // the handler may replace itself or destroy the window
    return handler(h, msg, wp, lp);
}

WindowTable& Windows() {
    auto& t = ProcessTable();
    if (!t) t = std::make_unique<WindowTable>();
    return *t;
}

void ResetWindows() {
    ProcessTable() = std::make_unique<WindowTable>();
}

HWND GetDesktopWindow() {
    return Windows().Desktop();
}

bool IsWindow(HWND h) {
    return h != 0 && Windows().Exists(h);
}

bool DestroyWindow(HWND h) {
    return Windows().Destroy(h);
}

// A top-level window has parent 0, so its owner is reported instead.
HWND GetParent(HWND h) {
    auto& t = Windows();
    HWND p = t.Parent(h);
    return p ? p : t.Owner(h);
}

HWND GetWindow(HWND h, UINT relation) {
    auto& t = Windows();
    if (!t.Exists(h)) return 0;
    if (relation == GW_OWNER) return t.Owner(h);
    if (relation == GW_CHILD) {
        auto kids = t.Children(h);
        return kids.empty() ? 0 : kids.front();
    }
    // A top-level window's siblings are the top-level list, since Parent gives 0 for it.
    auto siblings = t.Children(t.Parent(h));
    auto it = std::find(siblings.begin(), siblings.end(), h);
    if (it == siblings.end()) return 0;
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            return std::next(it) == siblings.end() ? 0 : *std::next(it);
        case GW_HWNDPREV:
            return it == siblings.begin() ? 0 : *std::prev(it);
        default:
            return 0;
    }
}

HWND FindWindow(std::optional<std::string_view> className, std::optional<std::string_view> title) {
    auto& t = Windows();
    // Searches top-level windows front to back and returns the first match. An absent criterion
    // matches anything; comparisons are exact.
    for (HWND h : t.Children(0)) {
        if (title && t.Title(h) != *title) continue;
        if (className && t.ClassName(h) != *className) continue;
        return h;
    }
    return 0;
}

std::vector<HWND> EnumWindows() {
    return Windows().Children(0);
}

std::string GetWindowText(HWND h) {
    return Windows().Title(h);
}

bool SetWindowText(HWND h, std::string_view text) {
    auto& t = Windows();
    if (!t.Exists(h)) return false;
    std::string copy(text);
    // lParam points at a copy that lives through the call. Any answer from the handler counts as
    // handled, and the table's title is then left alone.
    if (!t.Dispatch(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()))) t.SetTitle(h, copy);
    return true;
}

bool GetWindowRect(HWND h, RECT& rect) {
    if (!IsWindow(h)) return false;
    rect = Windows().ScreenRect(h);
    return true;
}

bool GetClientRect(HWND h, RECT& rect) {
    if (!IsWindow(h)) return false;
    rect = Windows().ClientRect(h);
    return true;
}

bool ScreenToClient(HWND h, POINT& p) {
    if (!IsWindow(h)) return false;
    POINT o = h == GetDesktopWindow() ? POINT{} : Windows().ClientOrigin(h);
    p.x -= o.x;
    p.y -= o.y;
    return true;
}

bool ClientToScreen(HWND h, POINT& p) {
    if (!IsWindow(h)) return false;
    POINT o = h == GetDesktopWindow() ? POINT{} : Windows().ClientOrigin(h);
    p.x += o.x;
    p.y += o.y;
    return true;
}

bool MoveWindow(HWND h, int32_t x, int32_t y, int32_t width, int32_t height, bool) {
    auto& t = Windows();
    if (!IsWindow(h) || h == t.Desktop()) return false;
    RECT before = t.Rect(h);
    RECT after{x, y, x + width, y + height};
    t.Place(h, after);
    // The owner hears of it as a window procedure does and may place the window otherwise.
    if (before.left != after.left || before.top != after.top)
        t.Dispatch(h, WM_MOVE, 0, (static_cast<LPARAM>(y) << 16) | (x & 0xFFFF));
    // Each value is packed with width or x in the low 16 bits and the other above: 640x480 gives
    // 0x01E00280.
    if (before.width() != after.width() || before.height() != after.height())
        t.Dispatch(h, WM_SIZE, SIZE_RESTORED, (static_cast<LPARAM>(height) << 16) | (width & 0xFFFF));
    return true;
}

bool ShowWindow(HWND h, int32_t command) {
    auto& t = Windows();
    if (!IsWindow(h) || h == t.Desktop()) return false;
    bool wasVisible = t.Visible(h);
    bool show = command != SW_HIDE;
    // A non-null answer to WM_SYSCOMMAND means the handler took over. Maximizing fills the
    // parent's client area, or the screen for a top-level window; minimizing only changes the
    // state.
    auto stateCommand = [&](WPARAM sc, WindowState target) {
        if (t.State(h) == target) return;
        if (t.Dispatch(h, WM_SYSCOMMAND, sc, 0)) return;
        // No owner took it: a plain window changes by itself, a restored one going back to its last place.
        RECT normal = t.NormalRect(h);
        t.SetState(h, target);
        if (target == WindowState::Maximized) {
            HWND parent = t.Parent(h);
            t.Place(h, t.ClientRect(parent ? parent : t.Desktop()));
        } else if (target == WindowState::Normal) {
            t.Place(h, normal);
        }
    };
    switch (command) {
        case SW_MAXIMIZE:
            stateCommand(SC_MAXIMIZE, WindowState::Maximized);
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            stateCommand(SC_MINIMIZE, WindowState::Minimized);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            stateCommand(SC_RESTORE, WindowState::Normal);
            break;
        default:
            break;
    }
    // Exists is checked again because a handler above may have destroyed the window.
    if (show != wasVisible && t.Exists(h) && !t.Dispatch(h, WM_SHOWWINDOW, show ? 1 : 0, 0))
        t.SetVisible(h, show);
    // Only top-level windows are activated, and SW_MINIMIZE and SW_SHOWMINNOACTIVE never activate.
    bool activates = command == SW_SHOWNORMAL || command == SW_MAXIMIZE || command == SW_SHOW ||
                     command == SW_RESTORE || command == SW_SHOWMINIMIZED;
    if (activates && t.Exists(h) && t.Parent(h) == 0) t.SetForeground(h);
    return wasVisible;
}

bool IsWindowVisible(HWND h) {
    auto& t = Windows();
    if (!IsWindow(h)) return false;
    // Any hidden ancestor makes the window count as hidden.
    for (HWND w = h; w != 0; w = t.Parent(w))
        if (!t.Visible(w)) return false;
    return true;
}

bool IsWindowEnabled(HWND h) {
    return IsWindow(h) && Windows().Enabled(h);
}

bool EnableWindow(HWND h, bool enable) {
    if (!IsWindow(h)) return false;
    // Returns whether the window was disabled before, not whether the call changed anything.
    bool wasDisabled = !Windows().Enabled(h);
    Windows().SetEnabled(h, enable);
    return wasDisabled;
}

bool IsIconic(HWND h) {
    return IsWindow(h) && Windows().State(h) == WindowState::Minimized;
}

bool IsZoomed(HWND h) {
    return IsWindow(h) && Windows().State(h) == WindowState::Maximized;
}

bool BringWindowToTop(HWND h) {
    auto& t = Windows();
    if (!IsWindow(h) || h == t.Desktop()) return false;
    t.SetZOrder(h, true);
    // A top-level window brought to the top of the order is the one the user works in.
    if (t.Parent(h) == 0) t.SetForeground(h);
    return true;
}

bool SetForegroundWindow(HWND h) {
    if (!IsWindow(h) || h == GetDesktopWindow()) return false;
    Windows().SetForeground(h);
    return true;
}

HWND GetForegroundWindow() {
    return Windows().Foreground();
}

HWND GetLastActivePopup(HWND h) {
    auto& t = Windows();
    if (!IsWindow(h)) return 0;
    HWND best = h;
    // Among visible, enabled top-level windows that h owns directly, picks the one activated most
    // recently. h itself stays the answer unless a popup has a later stamp; ties keep the earlier
    // pick.
    for (HWND w : t.Children(0)) {
        if (t.Owner(w) != h || !t.Visible(w) || !t.Enabled(w)) continue;
        if (t.ActivationStamp(w) > t.ActivationStamp(best)) best = w;
    }
    return best;
}

HWND SetCapture(HWND h) {
    return Windows().SetCaptureWindow(h);
}

bool ReleaseCapture() {
    Windows().SetCaptureWindow(0);
    return true;
}

HWND GetCapture() {
    return Windows().Capture();
}

bool LockWindowUpdate(HWND h) {
    return Windows().Lock(h);
}

bool SetProp(HWND h, std::string_view name, HANDLE value) {
    if (!IsWindow(h)) return false;
    Windows().SetProp(h, name, value);
    return true;
}

HANDLE GetProp(HWND h, std::string_view name) {
    return IsWindow(h) ? Windows().GetProp(h, name) : 0;
}

HANDLE RemoveProp(HWND h, std::string_view name) {
    return IsWindow(h) ? Windows().RemoveProp(h, name) : 0;
}

bool PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!IsWindow(h)) return false;
    // The message waits until PumpPosted runs it. The window is checked again then, and an
    // unhandled WM_CLOSE destroys it.
    Windows().Post([h, msg, wp, lp] {
        if (!IsWindow(h)) return;
        if (!Windows().Dispatch(h, msg, wp, lp) && msg == WM_CLOSE) DestroyWindow(h);
    });
    return true;
}

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!IsWindow(h)) return 0;
    // Runs at once. An unhandled WM_CLOSE destroys the window, and an unhandled message answers 0.
    auto answer = Windows().Dispatch(h, msg, wp, lp);
    if (!answer && msg == WM_CLOSE) DestroyWindow(h);
    return answer.value_or(0);
}

}  // namespace win32
