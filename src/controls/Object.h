// The base of the controls' late-bound objects: members bound to fields, collection indexes, item errors.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "com/Dispatch.h"
#include "win32/Types.h"

namespace controls {

// A control, or a part of one (a band, a panel, an axis), callable by member name. Most members are plain
// values, so they are declared by binding a name to the field that holds them.
class Object : public com::Dispatch {
protected:
    // Read and write; the value is converted with the runtime's rules (CBool, CLng, CDbl, CStr).
    void Field(std::string name, bool& field);
    void Field(std::string name, int32_t& field);
    void Field(std::string name, double& field);
    void Field(std::string name, std::string& field);
    // A colour as a Long (&HBBGGRR).
    void ColourField(std::string name, win32::COLORREF& field);
    // A part of this object, read only; its own members are reached through it (Plot.Axis(1).ValueScale).
    // Read with arguments, it gives its default member's item: Bands("Menu"), SeriesCollection(1).
    void Part(std::string name, std::shared_ptr<com::Dispatch> part);
    // A part that also takes a plain value (a colour part set straight from a number).
    void Part(std::string name, std::shared_ptr<com::Dispatch> part,
              std::function<void(const vb::Variant&)> put);
};

// Where a collection item is asked for by a number (1-based or 0-based by collection) or by its key.
bool IsIndex(const vb::Variant& indexOrKey);

// Error 9 with a description that names what is missing ("no band \"mnuFile\"").
[[noreturn]] void NoSuchItem(std::string_view what);
// Error 380 for a value a property does not take.
[[noreturn]] void InvalidValue(std::string_view what);

}  // namespace controls
