// Command-line options of qav-console and the check of the program folder.
#include "app/Options.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/Server.h"
#include "forms/App.h"
#include "forms/Picture.h"

namespace app {

Options ParseOptions(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a.starts_with("--")) {
            // Only the first unknown "--" option is kept and later ones are dropped, so "--foo
            // --bar" leaves unknown as "--foo".
            if (o.unknown.empty()) o.unknown = a;
        } else {
            // Everything without "--" lands here unchanged and in command-line order, such as
            // "-Embedding", "/RegServer" or "ULMParams=...;AlgID=2".
            o.model.emplace_back(a);
        }
    }
    return o;
}

std::string HelpText() {
    std::string text = R"(usage: qav-console [options] [arguments]

The main console of the suite: logs into an account set and shows the dashboard of today's figures. With a
display (DISPLAY or WAYLAND_DISPLAY, or a Qt platform chosen with QT_QPA_PLATFORM) it opens its window;
without one it runs headless: it writes what the main window shows and closes.

Options:
  --headless         run without the desktop view even where a display is present (scripts, CI)
  --help             show this text
  --version          show the version

Arguments the start-up reads (as other programs of the suite pass them):
  ULMParams=TEXT;AlgID=N
                     log in without the login dialog (qav-ulm-params writes them); without them the
                     console shows the login dialog
  -Embedding         started by the session bus for a client: shows nothing until the client enters, then
                     runs while a client holds a reference or, on a desktop, a window is open
)";
    // Registration options of the console as a server are listed here, after the start-up's arguments.
    text += ServerOptionsHelp();
    // The environment section comes after the server's options, so the help reads as usage,
    // options, start-up arguments, server options and then environment.
    text += R"(
Environment:
  QAV_HOME           folder for the per-user files (settings, account sets) instead of the user's own
  QAV_SCREENSHOT     headless: write a picture of the main window to this PNG file
  QAV_CLIENT_WAIT_SECONDS
                     -Embedding: end after this many seconds when no client came (default 60)
  QAV_ANSWER_BOXES   desktop: answer every message box with its default button on the terminal instead
                     of showing it (unattended runs)
)";
    return text;
}

bool DisplayPresent() {
    // A variable that is set but empty counts as absent, so DISPLAY="" alone does not make a
    // display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    // A platform chosen outright (offscreen, vnc, ...) needs no display server.
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"))
        return *platform && std::string_view(platform) != "xcb" && std::string_view(platform) != "wayland";
    // Reached when both display variables are unset or empty and QT_QPA_PLATFORM is unset; an
    // empty platform or a plain "xcb" or "wayland" with no display also ends false, while
    // "offscreen" gives true.
    return false;
}

// Only the first problem is reported: the data file is checked first, then the resource folder.
std::string MissingProgramFiles() {
    namespace fs = std::filesystem;
    const fs::path folder = forms::App().Path();
    // Because ec is passed, the filesystem checks return false on an error instead of throwing, so
    // an unreadable folder reads as a missing file.
    std::error_code ec;
    if (!fs::is_regular_file(folder / "QAV_Mird.dat", ec))
        return "the local file QAV_Mird.dat is missing beside the program (" + folder.string() +
               "); install the console with its files or run it from its build folder";
    const fs::path resources = forms::ResourceDir();
    if (!fs::is_directory(resources, ec))
        return "the folder of pictures and translations is missing (" + resources.string() + ")";
    // An empty string means both the data file and the resource folder are in place.
    return {};
}

}  // namespace app
