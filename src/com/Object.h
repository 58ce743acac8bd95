// A shared handle to a late-bound object; the object goes with its last handle.
#pragma once

#include <concepts>
#include <memory>
#include <string_view>
#include <utility>

#include "com/Dispatch.h"

namespace com {

namespace detail {
inline void AddArg(Args& a, ByRef r) {
    a.addRef(r.target);
}
template <class T>
void AddArg(Args& a, T&& v) {
    a.addValue(Variant(std::forward<T>(v)));
}
}  // namespace detail

class Object {
public:
    Object() = default;  // Nothing
    Object(std::shared_ptr<Dispatch> p) : p_(std::move(p)) {}
    // Straight from a handle of a concrete class: com::Object o = zpl::Dictionary::New();
    template <std::derived_from<Dispatch> T>
    Object(std::shared_ptr<T> p) : p_(std::move(p)) {}
    Object(std::nullptr_t) {}
    // From a Variant holding an object (or Nothing); any other subtype is a type mismatch.
    explicit Object(const Variant& v);

    explicit operator bool() const noexcept { return static_cast<bool>(p_); }
    Dispatch* operator->() const;  // error 91 on Nothing
    Dispatch& operator*() const { return *operator->(); }
    const std::shared_ptr<Dispatch>& ptr() const noexcept { return p_; }
    operator Variant() const { return Variant(p_); }
    void reset() noexcept { p_.reset(); }
    bool operator==(const Object& o) const noexcept { return p_ == o.p_; }

    // obj.get("Name"), obj.get("Item", key)
    template <class... A>
    Variant get(std::string_view name, A&&... args) const {
        Args a;
        (detail::AddArg(a, std::forward<A>(args)), ...);
        return target()->Get(name, a);
    }
    // Reading the object itself with arguments goes to its default member: dict.item("AcctID").
    // Writing it is put("", key, value).
    template <class... A>
    Variant item(A&&... args) const {
        return get("", std::forward<A>(args)...);
    }
    // obj.call("GetRpt131Data", props, com::ByRef(filter)) -- the same as get; reads like the original call.
    template <class... A>
    Variant call(std::string_view name, A&&... args) const {
        return get(name, std::forward<A>(args)...);
    }
    // obj.put("RptID", vb::Integer(2167)); with index arguments before the value: obj.put("Item", key, value)
    template <class... A>
    void put(std::string_view name, A&&... argsThenValue) const {
        Args a;
        Variant value = Split(a, std::forward<A>(argsThenValue)...);
        target()->Put(name, a, value);
    }
    template <class... A>
    void putRef(std::string_view name, A&&... argsThenValue) const {
        Args a;
        Variant value = Split(a, std::forward<A>(argsThenValue)...);
        target()->PutRef(name, a, value);
    }
    // Dispatch-id call (a control's key methods).
    template <class... A>
    Variant callById(int dispId, A&&... args) const {
        Args a;
        (detail::AddArg(a, std::forward<A>(args)), ...);
        return target()->CallById(dispId, a);
    }

private:
    // The callee is held for the length of the call: a member that drops the caller's last handle (a
    // global reset from inside a callback) must not pull the object out from under itself.
    std::shared_ptr<Dispatch> target() const;  // error 91 on Nothing

    template <class Last>
    static Variant Split(Args&, Last&& last) {
        return Variant(std::forward<Last>(last));
    }
    template <class First, class... Rest>
    static Variant Split(Args& a, First&& first, Rest&&... rest) {
        detail::AddArg(a, std::forward<First>(first));
        return Split(a, std::forward<Rest>(rest)...);
    }

    std::shared_ptr<Dispatch> p_;
};

// Creates a new object of a Dispatch-derived class: com::New<ZplDictionary>().
template <class T, class... A>
std::shared_ptr<T> New(A&&... args) {
    return std::make_shared<T>(std::forward<A>(args)...);
}

}  // namespace com
