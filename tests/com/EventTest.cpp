// Events: order of handlers, connecting and disconnecting, also while the event is being raised.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "com/Event.h"
#include "runtime/Error.h"

namespace com {
namespace {

TEST(Event, HandlersRunInConnectionOrderWithArguments) {
    Event<std::string, int> click;
    std::vector<std::string> seen;
    click.connect([&](std::string tool, int n) { seen.push_back("a:" + tool + std::to_string(n)); });
    // The Connection is kept only so that b can be disconnected later.
    Connection b = click.connect([&](std::string tool, int) { seen.push_back("b:" + tool); });
    click.connect([&](std::string, int) { seen.push_back("c"); });
    // Calling the event and raise() both raise it.
    click("Quit", 1);
    b.disconnect();
    click.raise("Help", 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:Quit1", "b:Quit", "c", "a:Help2", "c"}));
    // Three handlers were connected and one was disconnected, leaving two.
    EXPECT_EQ(click.size(), 2u);
    EXPECT_FALSE(b.connected());
}

TEST(Event, ReferenceArgumentAnswersBack) {
    Event<int16_t&> queryUnload;
    queryUnload.connect([](int16_t& cancel) { cancel = 1; });
    int16_t cancel = 0;
    queryUnload(cancel);
    EXPECT_EQ(cancel, 1);
}

// A handler disconnected during a raise does not run later in that raise, and one connected during
// a raise first runs on the next raise.
TEST(Event, DisconnectingAndConnectingDuringRaise) {
    Event<> changed;
    std::vector<std::string> seen;
    Connection self, later;
    self = changed.connect([&] {
        seen.push_back("self");
        self.disconnect();  // the running handler goes away under itself
    });
    changed.connect([&] {
        seen.push_back("second");
        later.disconnect();
        changed.connect([&] { seen.push_back("added"); });
    });
    later = changed.connect([&] { seen.push_back("later"); });
    changed();
    // later was disconnected by "second" before its turn came, and "added" was connected too late
    // for this raise.
    EXPECT_EQ(seen, (std::vector<std::string>{"self", "second"}));
    seen.clear();
    changed();
    // "second" adds a handler on every raise, but only the one added during the first raise runs
    // here.
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "added"}));
}

TEST(Event, EventDestroyedByItsOwnHandler) {
    std::optional<Event<>> owner;
    owner.emplace();
    int calls = 0;
    owner->connect([&] {
        ++calls;
        owner.reset();
    });
    owner->connect([&] { ++calls; });
    // The first handler destroys the event, so the second never runs and calls stays 1.
    owner->raise();
    EXPECT_EQ(calls, 1);
}

TEST(Event, ScopedConnectionEndsWithItsScopeAndMayOutliveTheEvent) {
    int calls = 0;
    Event<> tick;
    {
        ScopedConnection c = tick.connect([&] { ++calls; });
        tick();
        // Only the moved-to connection disconnects at the end of the scope; the tick below proves
        // the handler is gone.
        ScopedConnection moved = std::move(c);
        tick();
    }
    tick();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(tick.empty());

    Connection kept;
    {
        ScopedConnection c = tick.connect([&] { ++calls; });
        // release() hands over the connection, so leaving the scope no longer disconnects it.
        kept = c.release();
    }
    tick();
    EXPECT_EQ(calls, 3);
    tick.disconnect(kept);
    EXPECT_TRUE(tick.empty());

    auto ev = std::make_unique<Event<>>();
    ScopedConnection outliving = ev->connect([] {});
    // The event dies first, and the scoped connection then reports itself disconnected instead of
    // disconnecting from a dead event.
    ev.reset();
    EXPECT_FALSE(outliving.connection().connected());
}

TEST(Event, ErrorInHandlerReachesRaiserAndStopsTheRest) {
    Event<> e;
    bool secondRan = false;
    e.connect([] { throw vb::Error(vb::ErrNum::InvalidProcedureCall); });
    e.connect([&] { secondRan = true; });
    EXPECT_THROW(e(), vb::Error);
    // The throw in the first handler keeps the second from running.
    EXPECT_FALSE(secondRan);
}

}  // namespace
}  // namespace com
