// The ProgID registry and object creation.
#include "com/Registry.h"

namespace com {

// A function-local static, so the process's one registry is built at its first use and lives to
// the end of the process.
Registry& Registry::Process() {
    static Registry registry;
    return registry;
}

void Registry::Register(std::string_view progId, Factory factory) {
    // The lookup folds case, so registering "zpl.dictionary" over "ZPL.Dictionary" replaces the
    // factory but keeps the key as first spelled.
    if (auto it = factories_.find(progId); it != factories_.end())
        it->second = std::move(factory);
    else
        factories_.emplace(std::string(progId), std::move(factory));
    // Any registration change drops the shared objects, so the next Shared call creates one from
    // the new factory.
    Changed();
}

bool Registry::Unregister(std::string_view progId) {
    const auto it = factories_.find(progId);
    const bool removed = it != factories_.end();
    if (removed) factories_.erase(it);
    // Called even when nothing was removed, so the shared objects are dropped either way.
    Changed();
    return removed;
}

void Registry::SetFallback(Fallback fallback) {
    fallback_ = std::move(fallback);
    Changed();
}

void Registry::Reset() {
    factories_.clear();
    Changed();
}

void Registry::Changed() noexcept {
    // The objects move into a local and are released only when it goes out of scope, after clear()
    // has left shared_ empty. A destructor that calls back into the registry then finds no stale
    // entries.
    auto gone = std::move(shared_);
    shared_.clear();
}

// Unlike factories_, shared_ is keyed by the exact spelling asked, so "ZPL.X" and "zpl.x" each get
// their own shared object.
Object Registry::Shared(std::string_view progId) {
    if (auto it = shared_.find(progId); it != shared_.end()) return it->second;
    // Create throws before anything is stored, so a failed creation caches nothing and is tried
    // again on the next call.
    Object obj = Create(progId);
    shared_.insert_or_assign(std::string(progId), obj);
    return obj;
}

bool Registry::IsRegistered(std::string_view progId) const {
    return factories_.contains(progId);
}

Factory Registry::Find(std::string_view progId) const {
    auto it = factories_.find(progId);
    return it == factories_.end() ? Factory{} : it->second;
}

Object Registry::Create(std::string_view progId) const {
    // A copy: the factory may change the registry while it runs.
    Factory factory = Find(progId);
    if (!factory) {
        // Copied for the same reason as the factory: the fallback may replace itself while it
        // runs.
        Fallback fallback = fallback_;
        Object obj = fallback ? fallback(progId) : Object();
        if (!obj) throw vb::Error(vb::ErrNum::CantCreateObject);
        return obj;
    }
    Object obj = factory();
    if (!obj) throw vb::Error(vb::ErrNum::CantCreateObject);
    return obj;
}

Object CreateObject(std::string_view progId) {
    return Registry::Process().Create(progId);
}

ScopedRegistration::ScopedRegistration(std::string progId, Factory factory, Registry& registry)
    : registry_(registry), progId_(std::move(progId)), previous_(registry.Find(progId_)) {
    registry_.Register(progId_, std::move(factory));
}

ScopedRegistration::~ScopedRegistration() {
    // Puts back the factory found at construction; if there was none, the ProgID is removed.
    if (previous_)
        registry_.Register(progId_, std::move(previous_));
    else
        registry_.Unregister(progId_);
}

}  // namespace com
