// Typed interfaces on late-bound objects: asking whether an object implements one, and taking it as one.
#pragma once

#include <memory>

#include "com/Object.h"

namespace com {

// An interface is an abstract class. One that callers also reach by member name derives virtually from
// Dispatch, so a class can implement several of them and stay one Dispatch:
//     struct IBizConsole : virtual com::Dispatch { virtual std::string GetSubSysID() = 0; ... };
//     class Ledger final : public IBizConsole, public CacheFacade { ... };
// A marker interface may stand alone; it needs a virtual destructor.

// The object as interface I, or null when it does not implement it (or is Nothing).
template <class I>
std::shared_ptr<I> QueryInterface(const Object& obj) {
    return std::dynamic_pointer_cast<I>(obj.ptr());
}

template <class I>
std::shared_ptr<I> QueryInterface(const vb::Variant& v) {
    return vb::IsObject(v) ? std::dynamic_pointer_cast<I>(v.asObject()) : nullptr;
}

// Assigning an object to a variable of interface type: Nothing stays Nothing, an object that does not
// implement I is type mismatch 13.
template <class I>
std::shared_ptr<I> Cast(const Object& obj) {
    if (!obj) return nullptr;
    auto p = QueryInterface<I>(obj);
    if (!p) throw vb::Error(vb::ErrNum::TypeMismatch);
    return p;
}

// The same from a Variant; a Variant holding no object is type mismatch 13 as well.
template <class I>
std::shared_ptr<I> Cast(const vb::Variant& v) {
    return Cast<I>(Object(v));
}

// Back from an interface to a late-bound handle (needed only for interfaces that stand alone).
template <class I>
Object AsObject(const std::shared_ptr<I>& p) {
    if (!p) return nullptr;
    auto d = std::dynamic_pointer_cast<Dispatch>(p);
    if (!d) throw vb::Error(vb::ErrNum::TypeMismatch);
    return d;
}

}  // namespace com
