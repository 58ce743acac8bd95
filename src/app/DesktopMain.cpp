// The console on the desktop.
#include "app/DesktopMain.h"

#include <QApplication>
#include <QFont>

#include <malloc.h>

#include "app/StartTiming.h"
#include "forms/App.h"
#include "view/qt/Desktop.h"

namespace app {

int RunDesktop(int argc, char** argv, const std::function<bool()>& start) {
    // The view lays out and recomposes the model's rasters (up to a few MB each) again and again; kept in the
    // heap they are reused instead of being mapped, faulted in and unmapped each time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    MarkStartStep("main");
    QApplication qt(argc, argv);
    MarkStartStep("qt");
    // The console's face is 12 px wide for Chinese and 6 px for Latin: the model's layout counts on it.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(false);
    view::Desktop desktop;
    MarkStartStep("view");
    try {
        if (!start()) return 1;
        MarkStartStep("model");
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
