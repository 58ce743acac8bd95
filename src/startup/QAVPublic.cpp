// Base-scheme INI readers, editions, the process dictionary, the screen scale and the client-cache processes.
#include "startup/QAVPublic.h"

#include <cstdlib>

#include "com/Registry.h"
#include "forms/Interaction.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/ProcessState.h"
#include "win32/Gdi.h"
#include "win32/Ini.h"
#include "win32/Paths.h"
#include "win32/Process.h"
#include "win32/System.h"
#include "win32/Window.h"

namespace QAVPublic {
namespace {

// The profile reader's buffer holds 256 characters; the suite's code gave it as 255.
constexpr size_t kIniBufferSize = 255;

// The INI's full path is rebuilt on every read, so a change of QAV_SYSTEM_DIR between calls takes
// effect at the next read.
std::filesystem::path BaseSchemeIni() {
    return GetCommonDir() + kBaseSchemeIni;
}

// Every base-scheme reader goes through here, so they all read the same file in the Common folder
// with the default the caller gives.
std::string Read(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return ReadIniString(BaseSchemeIni(), section, key, defaultValue);
}

// The box of a reader that failed: where, and the error's description.
void ShowReadError(std::string_view where, const vb::Error& e) {
    // The box shows an information icon, and its text is not translated; each reader that fails
    // shows it and then falls back to its own default.
    forms::MsgBox(std::string("位于：") + std::string(where) + "\r\n明细：" + e.Description(),
                  forms::vbInformation, "错误");
}

// The property name is the process id in decimal, for example process 4120 publishes under "4120".
// Each running console therefore has its own entry on the shared desktop window, and only the same
// process finds it again.
std::string ProcessDictionaryName() {
    return std::to_string(win32::GetCurrentProcessId());
}

}  // namespace

std::string GetSystemDir() {
    // A variable that is set but empty counts as unset; the value is trimmed but otherwise used as
    // given.
    if (const char* dir = std::getenv(kSystemDirVariable); dir && *dir) return vb::Trim(dir);
    return vb::Trim((win32::paths::DataDir() / "system").string());
}

std::string GetCommonDir() {
    // For example, a system folder "D:/qav/system" gives "D:/qav/system/Common/", and
    // BaseSchemeIni appends the INI's file name to it.
    return GetSystemDir() + "/Common/";
}

std::string ReadIniString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    return win32::GetPrivateProfileString(section, key, defaultValue, file, kIniBufferSize);
}

// Only 0, 1, 2, 11 and 12 have a name; any other number, negatives included, gives "Version
// Unknown".
std::string GetEditionName(int32_t appType) {
    switch (appType) {
        case 0:
            return "翎川QAV蓝版";
        case 1:
            return "翎川QAV橙版";
        case 2:
            return "翎川QAV灰版";
        case 11:
            return "翎川QAV蓝版-一型";
        case 12:
            return "翎川QAV蓝版-二型";
        default:
            return "Version Unknown";
    }
}

int32_t QAV_GetAppType() {
    auto& state = startup::Process();
    // Once a read has succeeded, the INI is not read again in this process; ResetProcess clears
    // the cached record.
    if (state.editionLoaded) return state.edition.AppType;
    try {
        EditionInfo edition;
        // Text that is no number, such as AppType=abc, raises here and lands in the catch. The box
        // is shown and 0 is returned, nothing is cached, and the next call reads the INI and shows
        // the box again.
        edition.AppType = vb::CLng(Read("Version", "AppType", "0"));
        edition.OEM = vb::CBool(Read("Version", "OEM", "0"));
        if (edition.OEM) {
            // An OEM build takes its name from the INI with CR LF pairs removed and its icon from
            // the bmp folder under Common. Any other build gets the fixed name of its number and
            // keeps an empty icon path.
            edition.AppName = vb::Replace(Read("Version", "AppName", ""), "\r\n", "");
            edition.IconPath = GetCommonDir() + "bmp/QAV.ico";
        } else {
            edition.AppName = GetEditionName(edition.AppType);
        }
        // The record is stored only after every field has been read, so a failure half-way leaves
        // no partial edition behind.
        state.edition = edition;
        state.editionLoaded = true;
        return edition.AppType;
    } catch (const vb::Error& e) {
        ShowReadError("QAV_GetAppType", e);
        return 0;
    }
}

EditionInfo GetEditionInfo() {
    // Called only to load the record; if loading failed, the default record is returned (AppType
    // 0, empty name, not OEM).
    QAV_GetAppType();
    return startup::Process().edition;
}

int32_t QAV_HangYeType() {
    try {
        // Val reads the leading number and ignores the rest, so "3a" gives 3 and "x" gives 0.
        return vb::CLng(vb::Val(Read("Version", "HangYeType", "0")));
    } catch (const vb::Error& e) {
        ShowReadError("QAV_HangYeType", e);
        return 0;
    }
}

void QAV_industryType(int16_t& industryID, std::string& industryName, int16_t& Demo) {
    try {
        // The fields are written one at a time, so an error on Demo leaves industryID and
        // industryName already updated while Demo keeps the caller's value.
        industryID = vb::CInt(vb::Val(Read("industry", "industryID", "0")));
        industryName = vb::Trim(Read("industry", "industryName", ""));
        Demo = vb::CInt(vb::Val(Read("industry", "Demo", "0")));
    } catch (const vb::Error& e) {
        ShowReadError("QAV_industryType", e);
    }
}

void PublishProcessDictionary() {
    // Only an object that really is a zpl::Dictionary passes; anything else raises a type mismatch
    // before the process state or the window is touched.
    auto dict = std::dynamic_pointer_cast<zpl::Dictionary>(com::CreateObject("ZPL.Dictionary").ptr());
    if (!dict) throw vb::Error(vb::ErrNum::TypeMismatch);
    // The window property holds no reference: the process state keeps the dictionary alive.
    startup::Process().processDictionary = dict;
    win32::Windows().SetPropObject(win32::GetDesktopWindow(), ProcessDictionaryName(), com::Object(dict));
}

void ReleaseProcessDictionary() {
    auto& state = startup::Process();
    // A second call, or one made without publishing first, returns here.
    if (!state.processDictionary) return;
    // The entries are cleared before the property goes, so any other reference to this dictionary
    // sees it empty.
    state.processDictionary->RemoveAll();
    win32::RemoveProp(win32::GetDesktopWindow(), ProcessDictionaryName());
    state.processDictionary.reset();
}

double GetDpiScale(win32::HDC hdc, bool horizontal) {
    int32_t dpi = win32::GetDeviceCaps(hdc, horizontal ? win32::LOGPIXELSX : win32::LOGPIXELSY);
    // A device context that is gone reports no resolution; the screen's stands in rather than a scale that
    // is infinite and would throw every layout built on it off the screen.
    if (dpi <= 0) dpi = win32::System().dpi;
    // For example, 96 gives 1.0, 120 gives 0.8 and 144 gives about 0.667; the scale falls as the
    // resolution rises.
    double scale = 96.0 / dpi;
    // Each call overwrites the kept value, so the process holds whichever axis was measured last.
    startup::Process().dpiScale = scale;
    return scale;
}

void KillClientCacheProcesses() {
    // Each process found under that executable name is terminated in turn.
    vb::Step([] {
        for (const win32::ProcessInfo& p : win32::FindProcesses("M7ClientCache.exe"))
            win32::TerminateProcess(p.pid);
    });
}

}  // namespace QAVPublic
