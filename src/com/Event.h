// Events an object raises to its handlers (a toolbar's Click, a form proxy's PropertyChanged).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace com {

namespace detail {
struct SlotBase {
    explicit SlotBase(uint64_t i) : id(i) {}
    virtual ~SlotBase() = default;
    uint64_t id;
    bool connected = true;
};

// The handlers of one event, shared with the connections so that they outlive neither side.
struct SlotList {
    std::vector<std::shared_ptr<SlotBase>> slots;
    uint64_t nextId = 1;

    void disconnect(uint64_t id) {
        auto it = std::find_if(slots.begin(), slots.end(), [id](const auto& s) { return s->id == id; });
        if (it == slots.end()) return;
        (*it)->connected = false;
        slots.erase(it);
    }
    bool contains(uint64_t id) const {
        return std::any_of(slots.begin(), slots.end(), [id](const auto& s) { return s->id == id; });
    }
};
}  // namespace detail

// A handle to one connected handler; copies refer to the same connection. It may outlive the event.
class Connection {
public:
    Connection() = default;

    uint64_t id() const noexcept { return id_; }
    bool connected() const {
        auto list = list_.lock();
        return list && list->contains(id_);
    }
    void disconnect() {
        if (auto list = list_.lock()) list->disconnect(id_);
    }

private:
    template <class...>
    friend class Event;
    Connection(std::weak_ptr<detail::SlotList> list, uint64_t id) : list_(std::move(list)), id_(id) {}

    std::weak_ptr<detail::SlotList> list_;
    uint64_t id_ = 0;
};

// Disconnects its handler when it goes (a form's handlers end with the form).
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : c_(std::move(c)) {}
    ~ScopedConnection() { c_.disconnect(); }
    ScopedConnection(ScopedConnection&& o) noexcept : c_(std::exchange(o.c_, {})) {}
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            c_.disconnect();
            c_ = std::exchange(o.c_, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    const Connection& connection() const noexcept { return c_; }
    // Keeps the handler connected beyond this object.
    Connection release() { return std::exchange(c_, {}); }

private:
    Connection c_;
};

// A signal with arguments A...; a handler may take reference arguments to answer back (Cancel).
// Handlers run in the order they were connected. A handler may disconnect itself or others, or connect
// new ones, while the event is raised: one disconnected meanwhile is not called, one connected meanwhile
// is first called on the next raise. An error a handler raises ends the raise and reaches the raiser.
template <class... A>
class Event {
public:
    using Handler = std::function<void(A...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        // A raise in progress (the event's owner destroyed by a handler) calls no one after this.
        for (auto& s : list_->slots) s->connected = false;
    }

    Connection connect(Handler handler) {
        uint64_t id = list_->nextId++;
        list_->slots.push_back(std::make_shared<Slot>(id, std::move(handler)));
        return Connection(list_, id);
    }
    void disconnect(const Connection& c) {
        if (c.list_.lock() == list_) list_->disconnect(c.id());
    }
    void clear() {
        for (auto& s : list_->slots) s->connected = false;
        list_->slots.clear();
    }
    size_t size() const noexcept { return list_->slots.size(); }
    bool empty() const noexcept { return list_->slots.empty(); }

    void raise(A... args) const {
        // A copy of the list keeps every handler alive until it returns, even one disconnected by itself.
        auto snapshot = list_->slots;
        for (const auto& s : snapshot)
            if (s->connected) static_cast<const Slot&>(*s).fn(args...);
    }
    void operator()(A... args) const { raise(std::forward<A>(args)...); }

private:
    struct Slot : detail::SlotBase {
        Slot(uint64_t i, Handler h) : SlotBase(i), fn(std::move(h)) {}
        Handler fn;
    };
    std::shared_ptr<detail::SlotList> list_ = std::make_shared<detail::SlotList>();
};

}  // namespace com
