// Screen, host and session facts of the process.
#include "win32/System.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "win32/Process.h"
#include "win32/Shell.h"

namespace win32 {
namespace {

// Only the three hooks are filled in here. Every other field keeps the initializer from the struct
// declaration, so a reset brings back 1024x768, 96 dpi and code page 936, and clears every
// optional override.
SystemFacts Defaults() {
    SystemFacts f;
    f.launcher = LaunchDetached;
    f.processSource = ReadProcFs;
    f.terminator = SendTerminate;
    return f;
}

}  // namespace

// Every index from 0 to kSysColorCount - 1 is assigned. RGB puts red in the low byte, so RGB(0,
// 120, 215) packs to 0xD77800.
std::array<COLORREF, kSysColorCount> SystemFacts::DefaultSysColors() {
    std::array<COLORREF, kSysColorCount> c{};
    c[COLOR_SCROLLBAR] = RGB(200, 200, 200);
    c[COLOR_BACKGROUND] = RGB(0, 0, 0);
    c[COLOR_ACTIVECAPTION] = RGB(153, 180, 209);
    c[COLOR_INACTIVECAPTION] = RGB(191, 205, 219);
    c[COLOR_MENU] = RGB(240, 240, 240);
    c[COLOR_WINDOW] = RGB(255, 255, 255);
    c[COLOR_WINDOWFRAME] = RGB(100, 100, 100);
    c[COLOR_MENUTEXT] = RGB(0, 0, 0);
    c[COLOR_WINDOWTEXT] = RGB(0, 0, 0);
    c[COLOR_CAPTIONTEXT] = RGB(0, 0, 0);
    c[COLOR_ACTIVEBORDER] = RGB(180, 180, 180);
    c[COLOR_INACTIVEBORDER] = RGB(244, 247, 252);
    c[COLOR_APPWORKSPACE] = RGB(171, 171, 171);
    c[COLOR_HIGHLIGHT] = RGB(0, 120, 215);
    c[COLOR_HIGHLIGHTTEXT] = RGB(255, 255, 255);
    c[COLOR_BTNFACE] = RGB(240, 240, 240);
    c[COLOR_BTNSHADOW] = RGB(160, 160, 160);
    c[COLOR_GRAYTEXT] = RGB(109, 109, 109);
    c[COLOR_BTNTEXT] = RGB(0, 0, 0);
    c[COLOR_INACTIVECAPTIONTEXT] = RGB(0, 0, 0);
    c[COLOR_BTNHIGHLIGHT] = RGB(255, 255, 255);
    c[COLOR_3DDKSHADOW] = RGB(105, 105, 105);
    c[COLOR_3DLIGHT] = RGB(227, 227, 227);
    c[COLOR_INFOTEXT] = RGB(0, 0, 0);
    c[COLOR_INFOBK] = RGB(255, 255, 225);
    return c;
}

// A function-local static is built on first use and shared by the whole process. Tests and the
// command line write through the returned reference.
SystemFacts& System() {
    static SystemFacts facts = Defaults();
    return facts;
}

void ResetSystemFacts() {
    // Assigns over the same object rather than replacing it, so references taken earlier from
    // System() stay valid and see the defaults.
    System() = Defaults();
}

// Only the two screen sizes and the remote-session flag are known, all read from the facts rather
// than from the host.
int32_t GetSystemMetrics(int32_t index) {
    switch (index) {
        case SM_CXSCREEN:
            return System().screenWidth;
        case SM_CYSCREEN:
            return System().screenHeight;
        case SM_REMOTESESSION:
            return System().remoteSession ? 1 : 0;
        default:
            return 0;
    }
}

int32_t TwipsPerPixel() {
    const int32_t dpi = System().dpi;
    // Integer division truncates: 1440/96 is 15, 1440/120 is 12 and 1440/100 is 14. A dpi of zero
    // or less gives 15 instead of dividing by zero.
    return dpi > 0 ? 1440 / dpi : 15;
}

COLORREF GetSysColor(int32_t index) {
    return index >= 0 && index < kSysColorCount ? System().sysColors[static_cast<size_t>(index)] : 0;
}

COLORREF ResolveColor(uint32_t value) {
    // With the flag set, only the low byte counts: 0x80000008 reads system colour 8, and nn above
    // 24 gives 0. Without it the top byte is cleared, so 0xAB0000FF resolves to 0x0000FF.
    if (value & kSysColorFlag) return GetSysColor(static_cast<int32_t>(value & 0xFF));
    return value & 0x00FFFFFF;
}

uint32_t GetACP() {
    return System().ansiCodePage;
}

namespace {

// The process id, asked of the system once: the components ask for it on every report (it keys the shared
// property store), and each asking is a call into the kernel. A child made by fork asks again.
uint32_t& KnownProcessId() {
    // The fork handler is registered inside the once-only initializer, so it is installed a single
    // time. It runs in the child and overwrites the cached id there.
    static uint32_t known = [] {
        ::pthread_atfork(nullptr, nullptr, [] { KnownProcessId() = static_cast<uint32_t>(::getpid()); });
        return static_cast<uint32_t>(::getpid());
    }();
    return known;
}

}  // namespace

uint32_t GetCurrentProcessId() {
    // An id set in the facts always wins over the real one.
    if (const auto& fixed = System().processId) return *fixed;
    return KnownProcessId();
}

uint32_t GetCurrentSessionId() {
    return System().sessionId;
}

std::string GetComputerName() {
    if (System().computerName) return *System().computerName;
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer is zeroed and gethostname is given one byte less, so the name always ends in a
    // terminator even when truncated.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    std::string host(name);
    // "ws12.example" gives "ws12". A name with no dot is returned whole, because find yields npos
    // and substr keeps everything.
    return host.substr(0, host.find('.'));
}

std::string GetLocalAddress() {
    if (System().localAddress) return *System().localAddress;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return "127.0.0.1";
    // Ties the list to freeifaddrs, so it is freed on every return from the loop.
    const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> owner(list, &::freeifaddrs);
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        // Returns the first match in the order the list gives. If formatting fails, the next
        // interface is tried.
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return text;
    }
    return "127.0.0.1";
}

}  // namespace win32
