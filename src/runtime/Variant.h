// The runtime's Variant: a value of one of the original runtime's subtypes, kept through copies and calls.
#pragma once

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/Date.h"
#include "runtime/Error.h"

namespace com {
class Dispatch;
}

namespace vb {

struct NullT {
    bool operator==(const NullT&) const = default;
};
struct MissingT {
    bool operator==(const MissingT&) const = default;
};
// Null (no valid data) and Missing (an optional argument that was not given).
inline constexpr NullT Null{};
inline constexpr MissingT Missing{};

// The subtype numbers VarType reports, as in the original runtime.
enum VbVarType : int {
    vbEmpty = 0,
    vbNull = 1,
    vbInteger = 2,
    vbLong = 3,
    vbSingle = 4,
    vbDouble = 5,
    vbCurrency = 6,
    vbDate = 7,
    vbString = 8,
    vbObject = 9,
    vbError = 10,  // Missing is an error value (parameter not found)
    vbBoolean = 11,
    vbVariant = 12,
    vbArray = 8192,
};

class Variant;
struct Array;

using ObjectPtr = std::shared_ptr<com::Dispatch>;

class Variant {
public:
    // Order of the alternatives follows Kind.
    enum class Kind { Empty, Null, Missing, Boolean, Integer, Long, Double, Date, String, Object, Array };

    Variant() = default;
    Variant(NullT) : v_(NullT{}) {}
    Variant(MissingT) : v_(MissingT{}) {}
    Variant(Date d) : v_(d) {}
    Variant(double d) : v_(d) {}
    Variant(float f) : v_(static_cast<double>(f)) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(ObjectPtr o) : v_(std::move(o)) {}
    Variant(std::nullptr_t) : v_(ObjectPtr{}) {}  // Nothing
    Variant(Array a);
    // bool is Boolean, int16_t is Integer, other integers are Long when they fit and Double otherwise.
    template <std::integral T>
    Variant(T n) {
        if constexpr (std::same_as<T, bool>) {
            v_ = n;
        } else if constexpr (std::same_as<T, int16_t>) {
            v_ = n;
        } else if (std::in_range<int32_t>(n)) {
            v_ = static_cast<int32_t>(n);
        } else {
            v_ = static_cast<double>(n);
        }
    }

    Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
    bool is(Kind k) const noexcept { return kind() == k; }
    bool isNumeric() const noexcept;  // Boolean, Integer, Long, Double (a number subtype, not a text)

    // Raw access to the stored subtype; a different subtype is a type mismatch.
    bool asBool() const;
    int16_t asInteger() const;
    int32_t asLong() const;
    double asDouble() const;
    Date asDate() const;
    const std::string& asString() const;
    const ObjectPtr& asObject() const;
    const Array& asArray() const;
    Array& asArray();

    // Same subtype and same value (object references by identity).
    bool operator==(const Variant& o) const;

private:
    // Arrays copy by value like the original's; the shared pointer is cloned before a write.
    std::variant<std::monostate, NullT, MissingT, bool, int16_t, int32_t, double, Date, std::string,
                 ObjectPtr, std::shared_ptr<Array>>
        v_;
};

struct Array {
    int32_t lbound = 0;
    std::vector<Variant> items;

    int32_t LBound() const { return lbound; }
    int32_t UBound() const { return lbound + static_cast<int32_t>(items.size()) - 1; }
    // Element by index counted from lbound; outside the bounds is error 9.
    const Variant& at(int32_t i) const;
    Variant& at(int32_t i);
    bool operator==(const Array&) const = default;
};

// Builders that say the subtype where it matters: Integer(2167) is a 16-bit value (error 6 when it does not
// fit).
Variant Integer(int64_t n);
Variant Long(int64_t n);
Variant MakeArray(std::vector<Variant> items, int32_t lbound = 0);

int VarType(const Variant& v);
std::string TypeName(const Variant& v);
inline bool IsEmpty(const Variant& v) {
    return v.is(Variant::Kind::Empty);
}
inline bool IsNull(const Variant& v) {
    return v.is(Variant::Kind::Null);
}
inline bool IsMissing(const Variant& v) {
    return v.is(Variant::Kind::Missing);
}
inline bool IsObject(const Variant& v) {
    return v.is(Variant::Kind::Object);
}
inline bool IsArray(const Variant& v) {
    return v.is(Variant::Kind::Array);
}
// An Object subtype holding no object.
inline bool IsNothing(const Variant& v) {
    return IsObject(v) && !v.asObject();
}

// For test output: subtype and value.
std::ostream& operator<<(std::ostream& os, const Variant& v);

}  // namespace vb
