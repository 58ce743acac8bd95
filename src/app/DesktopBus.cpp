// The session bus under the desktop view. The headless console sleeps on the bus's sockets itself; on the
// desktop Qt's loop watches them, and a call that arrives runs as the person's input does: through the
// model's posted work, then the view mirrors what it changed.
#include "app/DesktopBus.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

#include "app/Server.h"
#include "bus/Bus.h"
#include "com/Event.h"
#include "view/qt/Desktop.h"

namespace app {
namespace {

class DesktopBus final : public QObject {
public:
    DesktopBus() {
        timeout_.setSingleShot(true);
        QObject::connect(&timeout_, &QTimer::timeout, this, [this] { Serve(); });
        auto& bus = bus::Connection::Process();
        // Both may be raised from inside libdbus: act once the loop runs again.
        watchesChanged_ =
            bus.WatchesChanged.connect([this] { QTimer::singleShot(0, this, [this] { Rewatch(); }); });
        workArrived_ = bus.WorkArrived.connect([this] { QTimer::singleShot(0, this, [this] { Serve(); }); });
        Rewatch();
        QTimer::singleShot(0, this, [this] { Serve(); });
    }

private:
    void Rewatch() {
        for (auto& n : notifiers_) n.release()->deleteLater();
        notifiers_.clear();
        if (!bus::Connection::Connected()) return;
        for (const bus::Watch& w : bus::Connection::Process().Watches()) {
            if (w.readable) Add(w.fd, QSocketNotifier::Read);
            if (w.writable) Add(w.fd, QSocketNotifier::Write);
        }
    }
    void Add(int fd, QSocketNotifier::Type type) {
        auto n = std::make_unique<QSocketNotifier>(fd, type);
        QObject::connect(n.get(), &QSocketNotifier::activated, this, [this, fd, type] {
            if (!bus::Connection::Connected()) return;
            bus::Connection::Process().Handle(fd, type == QSocketNotifier::Read,
                                              type == QSocketNotifier::Write);
            Serve();
        });
        notifiers_.push_back(std::move(n));
    }
    // Runs the calls that may run now, then the model's posted work, and sleeps until libdbus's next timer.
    void Serve() {
        view::Desktop* desktop = view::Desktop::Current();
        if (!desktop || !bus::Connection::Connected()) return;
        desktop->Guard([] { bus::Connection::Process().Pump(); });
        desktop->Pump();
        if (!bus::Connection::Connected()) return;
        const int next = bus::Connection::Process().NextTimeoutMs();
        if (next >= 0) timeout_.start(next);
    }

    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
    QTimer timeout_;
    com::ScopedConnection watchesChanged_, workArrived_;
};

}  // namespace

void WatchBusOnDesktop() {
    if (!bus::Connection::Connected()) return;
    // Lives as long as the desktop's application object.
    static DesktopBus* watcher = nullptr;
    if (!watcher) watcher = new DesktopBus;
}

bool ServeEmbeddingOnDesktop() {
    view::Desktop* desktop = view::Desktop::Current();
    if (!desktop || !bus::Connection::Connected()) return false;
    WatchBusOnDesktop();
    const auto started = std::chrono::steady_clock::now();
    desktop->KeepRunningWhile([started] { return ClientsKeepServing(started); });
    // A client that never came: the desktop looks again once the wait is over. Everything else that ends
    // the run (the last release, the last window closed) arrives as an event that pumps anyway.
    QTimer::singleShot(ClientWait() + std::chrono::milliseconds(10), QCoreApplication::instance(), [] {
        if (view::Desktop* d = view::Desktop::Current()) d->Pump();
    });
    return true;
}

}  // namespace app
