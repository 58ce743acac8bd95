// Variant storage, subtype access and inspection.
#include "runtime/Variant.h"

#include <ostream>

namespace vb {

// Copies of the resulting Variant share one Array until a non-const asArray call clones it.
Variant::Variant(Array a) : v_(std::make_shared<Array>(std::move(a))) {}

// Date and String are never numeric here, while Boolean is.
bool Variant::isNumeric() const noexcept {
    switch (kind()) {
        case Kind::Boolean:
        case Kind::Integer:
        case Kind::Long:
        case Kind::Double:
            return true;
        default:
            return false;
    }
}

namespace {
// No conversion between subtypes: an Integer read with asLong throws a type mismatch just as a
// String would.
template <class T, class V>
const T& Get(const V& v) {
    if (const T* p = std::get_if<T>(&v)) return *p;
    throw Error(ErrNum::TypeMismatch);
}
}  // namespace

bool Variant::asBool() const {
    return Get<bool>(v_);
}
int16_t Variant::asInteger() const {
    return Get<int16_t>(v_);
}
int32_t Variant::asLong() const {
    return Get<int32_t>(v_);
}
double Variant::asDouble() const {
    return Get<double>(v_);
}
Date Variant::asDate() const {
    return Get<Date>(v_);
}
const std::string& Variant::asString() const {
    return Get<std::string>(v_);
}
const ObjectPtr& Variant::asObject() const {
    return Get<ObjectPtr>(v_);
}
const Array& Variant::asArray() const {
    return *Get<std::shared_ptr<Array>>(v_);
}

// Copy-on-write: when another Variant still holds the same array, this one first gets a private
// copy, so writes through the returned reference do not show in the other copies. Only the outer
// array is cloned; nested arrays among its items stay shared until they are written through in
// turn. The const_cast only removes the constness Get adds, since v_ is not const here.
Array& Variant::asArray() {
    auto& p = const_cast<std::shared_ptr<Array>&>(Get<std::shared_ptr<Array>>(v_));
    if (p.use_count() > 1) p = std::make_shared<Array>(*p);
    return *p;
}

// Kinds must match, so Integer 1 and Long 1 are unequal. Arrays compare by lbound and items; for
// other kinds std::variant equality compares the held values, object references by pointer.
bool Variant::operator==(const Variant& o) const {
    if (kind() != o.kind()) return false;
    if (kind() == Kind::Array) return asArray() == o.asArray();
    return v_ == o.v_;
}

// With lbound 1 and three items, UBound is 3, at(3) is items[2] and at(0) throws; with no items
// UBound is lbound - 1 and every index throws.
const Variant& Array::at(int32_t i) const {
    if (i < lbound || i > UBound()) throw Error(ErrNum::SubscriptOutOfRange);
    return items[static_cast<size_t>(i - lbound)];
}

Variant& Array::at(int32_t i) {
    if (i < lbound || i > UBound()) throw Error(ErrNum::SubscriptOutOfRange);
    return items[static_cast<size_t>(i - lbound)];
}

// Integer(40000) throws Overflow instead of storing a wrapped value; the int16_t constructor keeps
// the Integer subtype.
Variant Integer(int64_t n) {
    if (!std::in_range<int16_t>(n)) throw Error(ErrNum::Overflow);
    return Variant(static_cast<int16_t>(n));
}

Variant Long(int64_t n) {
    if (!std::in_range<int32_t>(n)) throw Error(ErrNum::Overflow);
    return Variant(static_cast<int32_t>(n));
}

Variant MakeArray(std::vector<Variant> items, int32_t lbound) {
    return Variant(Array{lbound, std::move(items)});
}

// Missing reports as vbError, and an array as vbArray | vbVariant, which is 8204.
int VarType(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Empty:
            return vbEmpty;
        case Variant::Kind::Null:
            return vbNull;
        case Variant::Kind::Missing:
            return vbError;
        case Variant::Kind::Boolean:
            return vbBoolean;
        case Variant::Kind::Integer:
            return vbInteger;
        case Variant::Kind::Long:
            return vbLong;
        case Variant::Kind::Double:
            return vbDouble;
        case Variant::Kind::Date:
            return vbDate;
        case Variant::Kind::String:
            return vbString;
        case Variant::Kind::Object:
            return vbObject;
        case Variant::Kind::Array:
            return vbArray | vbVariant;
    }
    return vbEmpty;
}

std::string TypeName(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Empty:
            return "Empty";
        case Variant::Kind::Null:
            return "Null";
        case Variant::Kind::Missing:
            return "Error";
        case Variant::Kind::Boolean:
            return "Boolean";
        case Variant::Kind::Integer:
            return "Integer";
        case Variant::Kind::Long:
            return "Long";
        case Variant::Kind::Double:
            return "Double";
        case Variant::Kind::Date:
            return "Date";
        case Variant::Kind::String:
            return "String";
        case Variant::Kind::Object:
            // An Object subtype holding a null pointer is named Nothing.
            return v.asObject() ? "Object" : "Nothing";
        case Variant::Kind::Array:
            return "Variant()";
    }
    return "Empty";
}

// Example: Integer 5 prints Integer(5), and an array of Long 1 and String a prints
// Variant()(Long(1), String("a")); Empty, Null, Missing and objects print only their name.
std::ostream& operator<<(std::ostream& os, const Variant& v) {
    os << TypeName(v);
    switch (v.kind()) {
        case Variant::Kind::Boolean:
            return os << '(' << (v.asBool() ? "True" : "False") << ')';
        case Variant::Kind::Integer:
            return os << '(' << v.asInteger() << ')';
        case Variant::Kind::Long:
            return os << '(' << v.asLong() << ')';
        case Variant::Kind::Double:
            return os << '(' << v.asDouble() << ')';
        case Variant::Kind::Date:
            return os << '(' << v.asDate().serial << ')';
        case Variant::Kind::String:
            return os << "(\"" << v.asString() << "\")";
        case Variant::Kind::Array: {
            os << '(';
            const auto& a = v.asArray();
            for (size_t i = 0; i < a.items.size(); ++i) os << (i ? ", " : "") << a.items[i];
            return os << ')';
        }
        default:
            return os;
    }
}

}  // namespace vb
