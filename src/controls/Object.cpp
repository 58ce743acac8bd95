// Field-bound members and the errors the controls share.
#include "controls/Object.h"

#include "runtime/Conversion.h"

namespace controls {

using com::Args;
using vb::Variant;

// Both closures capture the field by reference, so the field has to live as long as this object's
// member table. A write stores the converted value straight into the field, with no range check
// and no change notice.
void Object::Field(std::string name, bool& field) {
    Property(
        std::move(name), [&field](Args&) { return Variant(field); },
        [&field](Args&, const Variant& v) { field = vb::CBool(v); });
}

void Object::Field(std::string name, int32_t& field) {
    Property(
        std::move(name), [&field](Args&) { return Variant(field); },
        [&field](Args&, const Variant& v) { field = vb::CLng(v); });
}

void Object::Field(std::string name, double& field) {
    Property(
        std::move(name), [&field](Args&) { return Variant(field); },
        [&field](Args&, const Variant& v) { field = vb::CDbl(v); });
}

void Object::Field(std::string name, std::string& field) {
    Property(
        std::move(name), [&field](Args&) { return Variant(field); },
        [&field](Args&, const Variant& v) { field = vb::CStr(v); });
}

// A read casts the colour to a signed Long, so a system colour such as 0x8000000D reads back
// negative. A write casts the Long back, so every bit survives the round trip.
void Object::ColourField(std::string name, win32::COLORREF& field) {
    Property(
        std::move(name), [&field](Args&) { return vb::Long(static_cast<int32_t>(field)); },
        [&field](Args&, const Variant& v) { field = static_cast<win32::COLORREF>(vb::CLng(v)); });
}

namespace {
// Bands("Menu") reads the part's default member with the arguments given; without any, the part itself.
std::function<Variant(Args&)> ReadPart(std::shared_ptr<com::Dispatch> part) {
    // The closure holds its own shared reference to the part, so the part lives as long as the
    // member does.
    return [part = std::move(part)](Args& a) { return a.size() == 0 ? Variant(part) : part->Get("", a); };
}
}  // namespace

void Object::Part(std::string name, std::shared_ptr<com::Dispatch> part) {
    Property(std::move(name), ReadPart(std::move(part)));
}

void Object::Part(std::string name, std::shared_ptr<com::Dispatch> part,
                  std::function<void(const Variant&)> put) {
    // put gets only the value: any arguments given with the write are dropped.
    Property(std::move(name), ReadPart(std::move(part)),
             [put = std::move(put)](Args&, const Variant& v) { put(v); });
}

// Only the variant's kind decides; callers then convert with CLng for an index or CStr for a key.
bool IsIndex(const Variant& indexOrKey) {
    return indexOrKey.isNumeric();
}

// Declared [[noreturn]], so callers go on past a failed check as if the item exists. Panels::Item
// indexes its vector straight after the check.
void NoSuchItem(std::string_view what) {
    throw vb::Error(vb::ErrNum::SubscriptOutOfRange, {}, "Subscript out of range: " + std::string(what));
}

void InvalidValue(std::string_view what) {
    throw vb::Error(vb::ErrNum::InvalidPropertyValue, {}, "Invalid property value: " + std::string(what));
}

}  // namespace controls
