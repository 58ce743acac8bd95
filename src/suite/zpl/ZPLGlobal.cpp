// The foundation library's global object and its registry object.
#include "suite/zpl/ZPLGlobal.h"

#include <vector>

#include "runtime/Conversion.h"
#include "win32/Registry.h"
#include "win32/Settings.h"

namespace zpl {
namespace {

std::string Text(const vb::Variant& v) {
    // Null becomes an empty text and every other value the text CStr makes of it.
    return vb::IsNull(v) ? std::string() : vb::CStr(v);
}

std::shared_ptr<ZPLGlobal>& ProcessGlobal() {
    // One holder per process, shared by Instance and Reset; it starts empty, so the object is made
    // at the first Instance.
    static std::shared_ptr<ZPLGlobal> global;
    return global;
}

}  // namespace

// --- Registry object -------------------------------------------------------------------------------------

ZPLRegistry::ZPLRegistry() {
    Method("SaveSetting", [this](com::Args& a) {
        SaveSetting(Text(a[0]), Text(a[1]), Text(a[2]), Text(a[3]));
        return vb::Variant();
    });
    Method("GetSetting", [this](com::Args& a) {
        // The fourth argument is the default and is "" when it is not given.
        return vb::Variant(GetSetting(Text(a[0]), Text(a[1]), Text(a[2]), a.given(3) ? Text(a[3]) : ""));
    });
    Method("SetValue", [this](com::Args& a) {
        SetValue(Text(a[0]), Text(a[1]), Text(a[2]));
        return vb::Variant();
    });
    Method("GetValue", [this](com::Args& a) {
        std::string value;
        bool found = GetValue(Text(a[0]), Text(a[1]), value);
        // The caller's holder is written only when the value exists; otherwise it keeps what it
        // had, and the result tells which case happened.
        if (found) a.ref(2) = value;
        return vb::Variant(found);
    });
}

void ZPLRegistry::SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                              std::string_view value) {
    win32::SaveSetting(app, section, key, value);
}

std::string ZPLRegistry::GetSetting(std::string_view app, std::string_view section, std::string_view key,
                                    std::string_view defaultValue) {
    return win32::GetSetting(app, section, key, defaultValue);
}

void ZPLRegistry::SetValue(std::string_view keyPath, std::string_view valueName, std::string_view value) {
    win32::ProcessRegistry().SetValue(keyPath, valueName, value);
}

bool ZPLRegistry::GetValue(std::string_view keyPath, std::string_view valueName, std::string& value) {
    auto found = win32::ProcessRegistry().GetValue(keyPath, valueName);
    // When the value is missing, `value` stays as the caller passed it.
    if (found) value = std::move(*found);
    return found.has_value();
}

// --- Global object ---------------------------------------------------------------------------------------

std::shared_ptr<ZPLGlobal> ZPLGlobal::Instance() {
    auto& global = ProcessGlobal();
    // After Reset the next call makes a new global object, and with it a new registry object.
    if (!global) global = std::make_shared<ZPLGlobal>();
    return global;
}

void ZPLGlobal::Reset() {
    ProcessGlobal().reset();
}

ZPLGlobal::ZPLGlobal() : registry_(std::make_shared<ZPLRegistry>()) {
    // The same registry object is returned for as long as this global object lives.
    Property("Registry", [this](com::Args&) { return vb::Variant(vb::ObjectPtr(registry_)); });
    Method("FormatString", [](com::Args& a) {
        std::vector<vb::Variant> args;
        // When the second argument is an array, its items are the arguments and any arguments
        // after it are ignored; otherwise every argument after the text counts as one.
        if (vb::IsArray(a[1])) {
            args = a[1].asArray().items;
        } else {
            for (size_t i = 1; i < a.size(); ++i) args.push_back(a[i]);
        }
        return vb::Variant(FormatString(Text(a[0]), args));
    });
}

std::string ZPLGlobal::FormatString(std::string_view text, std::span<const vb::Variant> args) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t percent = text.find('%', pos);
        if (percent == std::string_view::npos) break;
        size_t digits = percent + 1;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
        // Copies the text up to and including the placeholder; the placeholder is cut off again
        // below only when it is replaced.
        out.append(text.substr(pos, digits - pos));
        pos = digits;
        std::string_view number = text.substr(percent + 1, digits - percent - 1);
        // Nine digits cannot overflow and already exceed any argument count.
        if (number.empty() || number.size() > 9) continue;
        size_t n = std::stoul(std::string(number));
        if (n < 1 || n > args.size()) continue;
        // Removes the "%n" just appended, which is digits - percent long. For "a%2b" with two
        // arguments: percent is 1 and digits is 3, so "a%2" is appended and cut back to "a", then
        // argument 2 is appended; pos is 3, and "b" is added after the loop.
        out.resize(out.size() - (digits - percent));
        out += Text(args[n - 1]);
    }
    // Adds the text after the last placeholder, or the whole text when there is none.
    out.append(text.substr(pos));
    return out;
}

}  // namespace zpl
