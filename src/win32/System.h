// Facts about the screen, the host and the session, kept as settings of the process that tests can set.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32/Types.h"

namespace win32 {

// One process as the process list shows it.
struct ProcessInfo {
    uint32_t pid = 0;
    std::string name;         // executable file name without its folder, e.g. "M7ClientCache.exe"
    std::string commandLine;  // arguments joined by blanks
    bool operator==(const ProcessInfo&) const = default;
};

// System colour indexes (GetSysColor).
inline constexpr int32_t COLOR_SCROLLBAR = 0;
inline constexpr int32_t COLOR_BACKGROUND = 1;
inline constexpr int32_t COLOR_ACTIVECAPTION = 2;
inline constexpr int32_t COLOR_INACTIVECAPTION = 3;
inline constexpr int32_t COLOR_MENU = 4;
inline constexpr int32_t COLOR_WINDOW = 5;
inline constexpr int32_t COLOR_WINDOWFRAME = 6;
inline constexpr int32_t COLOR_MENUTEXT = 7;
inline constexpr int32_t COLOR_WINDOWTEXT = 8;
inline constexpr int32_t COLOR_CAPTIONTEXT = 9;
inline constexpr int32_t COLOR_ACTIVEBORDER = 10;
inline constexpr int32_t COLOR_INACTIVEBORDER = 11;
inline constexpr int32_t COLOR_APPWORKSPACE = 12;
inline constexpr int32_t COLOR_HIGHLIGHT = 13;
inline constexpr int32_t COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int32_t COLOR_BTNFACE = 15;
inline constexpr int32_t COLOR_BTNSHADOW = 16;
inline constexpr int32_t COLOR_GRAYTEXT = 17;
inline constexpr int32_t COLOR_BTNTEXT = 18;
inline constexpr int32_t COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int32_t COLOR_BTNHIGHLIGHT = 20;
inline constexpr int32_t COLOR_3DDKSHADOW = 21;
inline constexpr int32_t COLOR_3DLIGHT = 22;
inline constexpr int32_t COLOR_INFOTEXT = 23;
inline constexpr int32_t COLOR_INFOBK = 24;
inline constexpr int32_t kSysColorCount = 25;

// Everything the process knows about its surroundings. Unset optionals are read from the host; tests and
// the command line set them. ResetSystemFacts() returns to the defaults below.
struct SystemFacts {
    int32_t screenWidth = 1024;  // pixels
    int32_t screenHeight = 768;
    int32_t dpi = 96;  // dots per inch, the same across and down
    uint32_t ansiCodePage = 936;
    std::array<COLORREF, kSysColorCount> sysColors = DefaultSysColors();

    std::optional<std::string> computerName;
    std::optional<uint32_t> processId;
    uint32_t sessionId = 0;
    bool remoteSession = false;
    std::optional<std::string> localAddress;

    // Opens an address for the user: gets the program and its arguments (never a shell command line) and
    // tells whether the program could be started. The default starts xdg-open without waiting for it.
    std::function<bool(const std::vector<std::string>& argv)> launcher;
    // The running processes and the way to end one; the defaults read /proc and send SIGTERM.
    std::function<std::vector<ProcessInfo>()> processSource;
    std::function<bool(uint32_t pid)> terminator;

    static std::array<COLORREF, kSysColorCount> DefaultSysColors();
};

SystemFacts& System();
void ResetSystemFacts();

// Metrics indexes (GetSystemMetrics).
inline constexpr int32_t SM_CXSCREEN = 0;
inline constexpr int32_t SM_CYSCREEN = 1;
inline constexpr int32_t SM_REMOTESESSION = 0x1000;
// The metric's value; 0 for an index this system does not know.
int32_t GetSystemMetrics(int32_t index);

// 1440 / dots per inch as a whole number, as the forms runtime reports it: 15 at 96 dpi, 12 at 120.
int32_t TwipsPerPixel();

// 0 (black) for an unknown index, as the window system does.
COLORREF GetSysColor(int32_t index);
// A colour as forms store it: either &HBBGGRR, or &H800000nn for system colour nn.
COLORREF ResolveColor(uint32_t value);
inline constexpr uint32_t kSysColorFlag = 0x80000000u;

uint32_t GetACP();  // the ANSI code page
uint32_t GetCurrentProcessId();
uint32_t GetCurrentSessionId();
// The host's name up to its first dot (the part a workstation is known by); empty when it cannot be read.
std::string GetComputerName();
// The first IPv4 address of an interface that is up and not loopback, "127.0.0.1" when there is none.
std::string GetLocalAddress();

}  // namespace win32
