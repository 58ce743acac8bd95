// The console on the desktop.
#include "app/DesktopMain.h"

#include <QApplication>
#include <QFont>

#include "forms/App.h"
#include "view/qt/Desktop.h"

namespace app {

int RunDesktop(int argc, char** argv, const std::function<bool()>& start) {
    QApplication qt(argc, argv);
    // The console's face is 12 px wide for Chinese and 6 px for Latin: the model's layout counts on it.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(false);
    view::Desktop desktop;
    try {
        if (!start()) return 1;
        return desktop.Run();
    } catch (const forms::EndProgram&) {
        return 0;
    }
}

}  // namespace app

// The font library keeps its caches for the life of the process; that is no leak of ours (sanitizer builds).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
