// Exposing a class's com::Event to sinks in other processes: bus::ExposeEvent("Click", &ActiveBar::Click).
#pragma once

#include <array>
#include <concepts>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bus/Bus.h"
#include "runtime/Conversion.h"

namespace bus {

namespace detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
    using element = T;
};

template <class X>
vb::Variant ToVariant(const X& x) {
    if constexpr (IsSharedPtr<X>::value) {
        return vb::Variant(std::dynamic_pointer_cast<com::Dispatch>(x));
    } else {
        return vb::Variant(x);
    }
}

// A by-reference argument takes what the sink wrote; a value the argument cannot hold leaves it unchanged.
template <class X>
void WriteBack(X& x, const vb::Variant& v) {
    if constexpr (IsSharedPtr<X>::value) {
        if (!vb::IsObject(v)) return;
        if (!v.asObject()) {
            x.reset();
        } else if (auto p = std::dynamic_pointer_cast<typename IsSharedPtr<X>::element>(v.asObject())) {
            x = std::move(p);
        }
    } else if constexpr (std::same_as<X, bool>) {
        x = vb::CBool(v);
    } else if constexpr (std::same_as<X, std::string>) {
        x = vb::CStr(v);
    } else if constexpr (std::same_as<X, int16_t>) {
        x = vb::CInt(v);
    } else if constexpr (std::integral<X>) {
        x = static_cast<X>(vb::CLng(v));
    } else if constexpr (std::floating_point<X>) {
        x = static_cast<X>(vb::CDbl(v));
    }
}

template <class A>
inline constexpr bool kByRef = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

template <class A, class X>
void WriteBackIfByRef(X& x, const vb::Variant& v) {
    if constexpr (kByRef<A>) WriteBack(x, v);
}

template <class... A, size_t... I>
void Forward(const EventFire& fire, std::tuple<A&...> args, std::index_sequence<I...>) {
    std::array<vb::Variant, sizeof...(A)> values{ToVariant(std::get<I>(args))...};
    com::Args call;
    ((kByRef<A> ? call.addRef(values[I]) : call.addValue(values[I])), ...);
    fire(call);
    (WriteBackIfByRef<A>(std::get<I>(args), values[I]), ...);
}

}  // namespace detail

// Sinks in other processes may hear the event `name` of every T; a by-reference argument (bool& Cancel, a
// tool passed by reference) takes back what the sink wrote.
template <class T, class... A>
void ExposeEvent(std::string name, com::Event<A...> T::*event) {
    RegisterEvent(
        std::move(name), [event](com::Dispatch& d, EventFire fire) -> std::optional<com::Connection> {
            auto* obj = dynamic_cast<T*>(&d);
            if (!obj) return std::nullopt;
            return (obj->*event).connect([fire = std::move(fire)](A... args) {
                detail::Forward<A...>(fire, std::tuple<A&...>(args...), std::index_sequence_for<A...>{});
            });
        });
}

}  // namespace bus
