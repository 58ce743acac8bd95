// The window table: every form and windowed control has a handle here with its parent, title, state and
// pixels.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/Object.h"
#include "win32/Surface.h"
#include "win32/Types.h"

namespace win32 {

using UINT = uint32_t;
using WPARAM = uint64_t;
using LPARAM = int64_t;
using LRESULT = int64_t;
using HANDLE = intptr_t;

// Messages the table sends to a window's handler.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// Show commands.
inline constexpr int32_t SW_HIDE = 0;
inline constexpr int32_t SW_SHOWNORMAL = 1;
inline constexpr int32_t SW_SHOWMINIMIZED = 2;
inline constexpr int32_t SW_MAXIMIZE = 3;
inline constexpr int32_t SW_SHOWNOACTIVATE = 4;
inline constexpr int32_t SW_SHOW = 5;
inline constexpr int32_t SW_MINIMIZE = 6;
inline constexpr int32_t SW_SHOWMINNOACTIVE = 7;
inline constexpr int32_t SW_SHOWNA = 8;
inline constexpr int32_t SW_RESTORE = 9;

// GetWindow relations.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

enum class WindowState { Normal, Minimized, Maximized };

// A window's handler. It answers a message or returns nothing, which lets the table do what a window
// does by default (a close message destroys the window, a show command changes its state).
using MessageHandler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

struct WindowDesc {
    HWND parent = 0;  // 0: a top-level window
    HWND owner = 0;   // the window a top-level popup belongs to
    std::string title;
    std::string className;
    RECT rect;   // in the parent's client area, or on the screen for a top-level window
    RECT frame;  // thickness of the non-client area on each side (border, caption)
    bool visible = false;
    COLORREF background = RGB(255, 255, 255);
    MessageHandler handler;
};

// One process's windows. The forms layer owns most of them and keeps them in step with its controls
// through the owner-side setters, which send nothing; the API calls (MoveWindow, ShowWindow, close
// messages) reach the owner through its handler, as the platform's messages reach a window procedure.
class WindowTable {
public:
    WindowTable();
    WindowTable(const WindowTable&) = delete;
    WindowTable& operator=(const WindowTable&) = delete;

    HWND Create(const WindowDesc& desc);
    // Destroys the window and every window below it (children first, then owned popups); each gets
    // WM_DESTROY. False for an unknown handle or the desktop.
    bool Destroy(HWND h);
    bool Exists(HWND h) const;
    HWND Desktop() const { return kDesktop; }

    // Owner-side setters: change the record and send nothing.
    void SetHandler(HWND h, MessageHandler handler);
    void Place(HWND h, const RECT& rect);  // in the parent's client area (screen for top-level)
    void SetFrame(HWND h, const RECT& frame);
    void SetVisible(HWND h, bool visible);
    void SetEnabled(HWND h, bool enabled);
    void SetState(HWND h, WindowState state);
    void SetTitle(HWND h, std::string_view title);
    void SetBackground(HWND h, COLORREF colour);
    // Moves a window to the front (or the back) of its siblings.
    void SetZOrder(HWND h, bool front);
    // The window a top-level window belongs to (a modal dialog's opener).
    void SetOwner(HWND h, HWND owner);
    // Sets the parent (0: top level); the window goes to the front of its new siblings.
    void SetParent(HWND h, HWND parent);

    // Reading.
    HWND Parent(HWND h) const;
    HWND Owner(HWND h) const;
    HWND Root(HWND h) const;  // the top-level window that holds h
    std::string Title(HWND h) const;
    std::string ClassName(HWND h) const;
    bool Visible(HWND h) const;  // its own flag
    bool Enabled(HWND h) const;
    WindowState State(HWND h) const;
    RECT Rect(HWND h) const;                        // as placed: in the parent's client area
    RECT ScreenRect(HWND h) const;                  // outer rectangle on the screen
    RECT NormalRect(HWND h) const;                  // the last place it had in the normal state
    RECT ClientRect(HWND h) const;                  // 0, 0, client width, client height
    POINT ClientOrigin(HWND h) const;               // top-left of the client area on the screen
    std::vector<HWND> Children(HWND parent) const;  // front to back; parent 0 or the desktop: top-level
    MessageHandler Handler(HWND h) const;

    // The pixels of the window's client area; sized with it, new pixels in the background colour.
    Surface* SurfaceOf(HWND h);
    // How often drawing (GDI through a device context) reached the window's pixels: a desktop view shows a
    // window anew when this moved, whether or not a Paint event did the drawing.
    uint64_t DrawStamp(HWND h) const;

    // Window properties.
    void SetProp(HWND h, std::string_view name, HANDLE value);
    void SetPropObject(HWND h, std::string_view name, const com::Object& value);
    HANDLE GetProp(HWND h, std::string_view name) const;
    com::Object GetPropObject(HWND h, std::string_view name) const;
    HANDLE RemoveProp(HWND h, std::string_view name);

    // Activation, capture, focus and drawing lock.
    HWND Foreground() const { return foreground_; }
    void SetForeground(HWND h);
    uint64_t ActivationStamp(HWND h) const;
    HWND Capture() const { return capture_; }
    HWND SetCaptureWindow(HWND h);
    HWND Focus() const { return focus_; }
    void SetFocusWindow(HWND h) { focus_ = h; }
    HWND Locked() const { return locked_; }
    bool Lock(HWND h);

    // Work posted to the window thread, run in order by PumpPosted (DoEvents).
    void Post(std::function<void()> work) { posted_.push_back(std::move(work)); }
    // Runs posted work until none is left (work posted meanwhile included); returns how many ran.
    size_t PumpPosted();
    size_t PendingPosted() const { return posted_.size(); }

    // Sends a message to the window's handler; nullopt when it has none or leaves it to the default.
    std::optional<LRESULT> Dispatch(HWND h, UINT msg, WPARAM wp, LPARAM lp);

private:
    static constexpr HWND kDesktop = 0x00010010;

    struct Prop {
        HANDLE value = 0;
        std::weak_ptr<com::Dispatch> object;
        bool isObject = false;
    };
    struct Window {
        HWND parent = 0;
        HWND owner = 0;
        std::string title;
        std::string className;
        RECT rect;
        RECT frame;
        bool visible = false;
        bool enabled = true;
        WindowState state = WindowState::Normal;
        RECT normalRect;  // where a restored window goes back to (windows without an owner handler)
        COLORREF background = RGB(255, 255, 255);
        std::unique_ptr<Surface> surface;
        std::map<std::string, Prop> props;  // folded name -> value
        MessageHandler handler;
        uint64_t activated = 0;
        uint64_t drawn = 0;
    };

    Window* Find(HWND h);
    const Window* Find(HWND h) const;
    std::vector<HWND>& SiblingsOf(HWND parent);
    const std::vector<HWND>* SiblingsOf(HWND parent) const;
    void ResizeSurface(Window& w);
    Surface* SurfaceForDrawing(HWND h);
    std::map<std::string, Prop>* PropsOf(HWND h);

    std::map<HWND, Window> windows_;
    std::map<std::string, Prop> desktopProps_;
    std::vector<HWND> topLevel_;                  // front to back
    std::map<HWND, std::vector<HWND>> children_;  // front to back
    std::deque<std::function<void()>> posted_;
    HWND foreground_ = 0;
    HWND capture_ = 0;
    HWND focus_ = 0;
    HWND locked_ = 0;
    uint64_t activationClock_ = 0;
};

// The process's window table, created on first use.
WindowTable& Windows();
// A fresh table (tests): every window, property, posted message and the drawing lock are gone.
void ResetWindows();

// The window API over the process's table.
HWND GetDesktopWindow();
bool IsWindow(HWND h);
bool DestroyWindow(HWND h);
HWND GetParent(HWND h);  // the parent of a child window, the owner of a popup, else 0
HWND GetWindow(HWND h, UINT relation);
// The first top-level window, front to back, whose title is exactly `title` (nullopt: any title) and whose
// class is `className` (nullopt: any class); 0 when there is none. Hidden windows count, as on the platform.
HWND FindWindow(std::optional<std::string_view> className, std::optional<std::string_view> title);
std::vector<HWND> EnumWindows();  // top-level windows, front to back
std::string GetWindowText(HWND h);
bool SetWindowText(HWND h, std::string_view text);
bool GetWindowRect(HWND h, RECT& rect);
bool GetClientRect(HWND h, RECT& rect);
bool ScreenToClient(HWND h, POINT& p);
bool ClientToScreen(HWND h, POINT& p);
bool MoveWindow(HWND h, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint = true);
// Returns whether the window was visible before.
bool ShowWindow(HWND h, int32_t command);
bool IsWindowVisible(HWND h);  // visible together with every window above it
bool IsWindowEnabled(HWND h);
bool EnableWindow(HWND h, bool enable);
bool IsIconic(HWND h);
bool IsZoomed(HWND h);
bool BringWindowToTop(HWND h);
bool SetForegroundWindow(HWND h);
HWND GetForegroundWindow();
// The popup owned by h that was active most recently, or h itself when h was active later or it has none.
HWND GetLastActivePopup(HWND h);
HWND SetCapture(HWND h);
bool ReleaseCapture();
HWND GetCapture();
// One window at a time; LockWindowUpdate(0) unlocks. False when another window holds the lock.
bool LockWindowUpdate(HWND h);
bool SetProp(HWND h, std::string_view name, HANDLE value);
HANDLE GetProp(HWND h, std::string_view name);
HANDLE RemoveProp(HWND h, std::string_view name);
// Posts to the window thread; false when the window does not exist. A message whose window is gone by the
// time it is dispatched is dropped.
bool PostMessage(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
// Dispatches at once and returns the handler's answer (0 when the default handled it).
LRESULT SendMessage(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0);

}  // namespace win32
