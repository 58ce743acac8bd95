// The application object, the screen, the command line and per-user settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "win32/Settings.h"

namespace forms {

class Form;
class Control;

// App.End: execution stops here. Deliberately no std::exception, so no error handler of the program catches
// it; main() does and ends the process. (Inside vb::Step, which lets nothing out, it ends the process at
// once.)
struct EndProgram {};

class Application {
public:
    Application() = default;
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The program folder: the executable's folder unless set.
    std::filesystem::path Path() const;
    void SetPath(std::filesystem::path folder) { path_ = std::move(folder); }
    std::string EXEName() const;
    void SetEXEName(std::string name) { exeName_ = std::move(name); }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // True when another instance of this program runs for the same user: the first instance holds a lock
    // file in the user's state folder for as long as it lives. Decided at the first call.
    bool PrevInstance();
    std::filesystem::path InstanceLockFile() const;

    // The texts and time-outs of the dialogs shown while an outgoing call waits for a busy component.
    std::string OleRequestPendingMsgTitle, OleRequestPendingMsgText;
    std::string OleServerBusyMsgTitle, OleServerBusyMsgText;
    int32_t OleRequestPendingTimeout = 5000;
    int32_t OleServerBusyTimeout = 10000;

    // Ends the program at once: no QueryUnload, Unload or Terminate runs; every window goes.
    [[noreturn]] void End();
    bool Ended() const { return ended_; }

private:
    std::optional<std::filesystem::path> path_;
    std::string exeName_;
    std::string title_ = "QAVMIRDRptMain";
    std::optional<bool> prevInstance_;
    int lockFd_ = -1;
    bool ended_ = false;
};

Application& App();

class ScreenObject {
public:
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;
    double Width() const;  // twips
    double Height() const;
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int pointer);
    Form* ActiveForm() const;
    Control* ActiveControl() const;

private:
    int mousePointer_ = 0;
};

ScreenObject& Screen();

// The program's arguments as one text (without the program's name), as the original's Command gave them.
std::string Command();
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::string text);

// Per-user settings (application, section, key), kept in the registry store.
inline std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                              std::string_view defaultValue = {}) {
    return win32::GetSetting(app, section, key, defaultValue);
}
inline void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                        std::string_view value) {
    win32::SaveSetting(app, section, key, value);
}

}  // namespace forms
