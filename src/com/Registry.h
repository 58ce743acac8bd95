// Creating objects by ProgID: the process's table of factories.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "com/Object.h"

namespace com {

using Factory = std::function<Object()>;
// Creation of a ProgID that nothing in the process registered: a class another program serves. It gives
// Nothing when it does not know the ProgID either; an error it raises reaches the creator.
using Fallback = std::function<Object(std::string_view progId)>;

// ProgID -> factory. ProgIDs compare without regard to case, as the system's class registration did.
// The process has one (Registry::Process()); stand-ins register there at start-up and tests put fakes
// over them.
class Registry {
public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    static Registry& Process();

    // Registers or replaces.
    void Register(std::string_view progId, Factory factory);
    template <class T>
    void Register(std::string_view progId) {
        Register(progId, [] { return Object(New<T>()); });
    }
    // False when nothing was registered under the ProgID.
    bool Unregister(std::string_view progId);
    bool IsRegistered(std::string_view progId) const;
    // The factory, or an empty one.
    Factory Find(std::string_view progId) const;
    // A new object; error 429 when nothing is registered (and the fallback does not know the ProgID) or the
    // factory gives Nothing. An error the factory or the fallback raises passes through unchanged.
    Object Create(std::string_view progId) const;
    // The one object of a ProgID that the process's callers share: for a service without state of its own
    // (the shared property store) that callers would otherwise create anew on every call. Made by Create at
    // first use, and made again after any change of the registrations (or the fallback), so that a
    // registration put over it is seen at once.
    Object Shared(std::string_view progId);
    // Installs (or with an empty function removes) the fallback; it stays across Reset.
    void SetFallback(Fallback fallback);
    // Forgets every registration (tests start from an empty table).
    void Reset();

private:
    // Drops the shared objects; one whose release uses the registry finds the table already empty.
    void Changed() noexcept;

    std::unordered_map<std::string, Factory, FoldedHash, FoldedEqual> factories_;  // ProgID -> factory
    Fallback fallback_;
    std::map<std::string, Object, std::less<>> shared_;  // ProgID as asked -> object
};

// CreateObject("ZPL.Dictionary") through the process's registry.
Object CreateObject(std::string_view progId);

// Registers a factory for its own lifetime and then puts back whatever was registered before (or
// nothing). Nested registrations of one ProgID must end in reverse order.
class ScopedRegistration {
public:
    ScopedRegistration(std::string progId, Factory factory, Registry& registry = Registry::Process());
    ~ScopedRegistration();
    ScopedRegistration(const ScopedRegistration&) = delete;
    ScopedRegistration& operator=(const ScopedRegistration&) = delete;

private:
    Registry& registry_;
    std::string progId_;
    Factory previous_;
};

}  // namespace com
