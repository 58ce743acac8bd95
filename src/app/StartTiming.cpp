// Timing of the desktop start for the benchmarks (QAV_BENCH_VIEW): first paint of the ready dashboard, then a
// click on the second analysis tab sent as the mouse sends it, until the chart has been painted again.
#include "app/StartTiming.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/AnalysisPanel.h"
#include "dashboard/dlgDataFlow.h"
#include "forms/Types.h"
#include "shell/DashboardSeam.h"
#include "startup/ProcessState.h"
#include "view/qt/Desktop.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
// Taken when this file's statics are initialised, and every step and paint time printed is
// measured from it.
const Clock::time_point kStart = Clock::now();

double MillisSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Peak resident memory of the process, in kB.
long PeakRss() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::vector<std::pair<const char*, double>>& Steps() {
    // It is created on first use, so MarkStartStep can record steps before anything else here has
    // been touched.
    static std::vector<std::pair<const char*, double>> steps;
    return steps;
}

// Processor time the process has used so far (all threads), in ms: steadier than the wall clock on a busy
// machine.
double CpuMillis() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    // User plus system time is computed as seconds times 1000 plus microseconds divided by 1000,
    // for example 1 s and 500000 µs give 1500 ms.
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

dlgDataFlow* Dashboard() {
    return dynamic_cast<dlgDataFlow*>(shell::CurrentDashboard().get());
}

class StartTiming final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sees every event of every object in the application and always returns false,
        // so no paint is ever held back; only widget paints are looked at.
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        dlgDataFlow* dash = Dashboard();
        view::Desktop* desktop = view::Desktop::Current();
        // Until the dashboard exists, the desktop is current and the ready flag is set, paints are
        // ignored and the state does not move.
        if (!dash || !desktop || !startup::Process().g_bDashboardReady) return false;
        if (state_ == State::Starting) {
            const double painted = MillisSince(kStart);
            for (const auto& [name, ms] : Steps()) std::printf("step-%s-ms %.1f\n", name, ms);
            std::printf("first-paint-ms %.1f\n", painted);
            std::printf("first-paint-cpu-ms %.1f\n", CpuMillis());
            state_ = State::Painted;
            // The click is sent 200 ms later from the event loop rather than from inside this
            // paint; paints while the state is Painted fall through doing nothing.
            QTimer::singleShot(200, this, [this] { ClickTab(); });
        } else if (state_ == State::Clicked && dash->Panel().m_iCurAnalysis == 1 &&
                   watched == desktop->WidgetOf(dash->Panel().MSChart)) {
            // Reached only on a paint of the chart's own widget after the click, once the second
            // analysis (index 1) is current; _exit skips stdio's flush at exit, hence the explicit
            // fflush before it.
            std::printf("tab-click-to-paint-ms %.1f\n", MillisSince(clicked_));
            std::printf("peak-rss-kb %ld\n", PeakRss());
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }

private:
    void ClickTab() {
        dlgDataFlow* dash = Dashboard();
        view::Desktop* desktop = view::Desktop::Current();
        forms::Label& tab = dash->Panel().lblWork[1];
        // The click goes to the surface of the second tab, with the label's centre converted from
        // the form's units to pixels and taken in that surface's coordinates.
        QWidget* surface = desktop ? desktop->WidgetOf(dash->Panel().picWork[1]) : nullptr;
        if (!surface) {
            std::fprintf(stderr, "qav-console: no analysis tab to click\n");
            // Without that surface the measurement cannot finish, so the process ends with status
            // 1.
            _exit(1);
        }
        const QPointF at(forms::ToPixels(tab.Left() + tab.Width() / 2),
                         forms::ToPixels(tab.Top() + tab.Height() / 2));
        const QPointF global = surface->mapToGlobal(at);
        clicked_ = Clock::now();
        // The time and state are set before the press is sent, so any paint that follows from the
        // click is already matched against Clicked.
        state_ = State::Clicked;
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &release);
    }

    enum class State { Starting, Painted, Clicked } state_ = State::Starting;
    Clock::time_point clicked_;
};

}  // namespace

Clock::time_point ProcessStart() {
    return kStart;
}

void MarkStartStep(const char* name) {
    // The variable is read once, on the first call, and the answer is kept for later calls.
    static const bool on = std::getenv("QAV_BENCH_VIEW") != nullptr;
    if (on) Steps().emplace_back(name, MillisSince(kStart));
}

void InstallStartTiming() {
    if (!std::getenv("QAV_BENCH_VIEW")) return;
    // Installed on the application object, so the filter sees paints of every widget; nothing is
    // installed unless QAV_BENCH_VIEW is set.
    qApp->installEventFilter(new StartTiming);
}

}  // namespace app
