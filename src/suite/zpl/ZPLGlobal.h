// The foundation library's global object: the registry object and text formatting, one per process.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "com/Dispatch.h"

namespace zpl {

// The registry object: per-user settings and registry values, over the process registry store.
// Late-bound members: SaveSetting, GetSetting, SetValue, GetValue (their arguments as below).
class ZPLRegistry final : public com::Dispatch {
public:
    ZPLRegistry();
    std::string ClassName() const override { return "Registry"; }

    // Raises error 70 or 75 when the setting cannot be written.
    void SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                     std::string_view value);
    // The stored setting, or the default ("" when not given late-bound) when there is none.
    std::string GetSetting(std::string_view app, std::string_view section, std::string_view key,
                           std::string_view defaultValue = {});
    // Writes one value under a full key path ("HKEY_CURRENT_USER\...", "HKLM\..."), creating the key.
    void SetValue(std::string_view keyPath, std::string_view valueName, std::string_view value);
    // True when the value exists, and then `value` holds its text; an empty value name is the key's default
    // value. Late-bound, the third argument is the caller's holder, passed by reference.
    bool GetValue(std::string_view keyPath, std::string_view valueName, std::string& value);
};

class ZPLGlobal final : public com::Dispatch {
public:
    // The process's global object, created on first use.
    static std::shared_ptr<ZPLGlobal> Instance();
    // Drops the process's object (tests); the next Instance() is a new one.
    static void Reset();

    ZPLGlobal();
    std::string ClassName() const override { return "ZPLGlobal"; }

    // The same registry object on every call. Late-bound: the property Registry.
    const std::shared_ptr<ZPLRegistry>& Registry() const noexcept { return registry_; }

    // The text with each "%n" (n = 1, 2, ...) replaced by the text of argument n, read as a whole number so
    // that "%12" is never "%1" followed by "2". A placeholder without an argument stays as written, and a
    // replacement is never scanned again. Arguments are written as CStr writes them; Null writes nothing.
    // Late-bound: FormatString(text, array of arguments), or the arguments one by one after the text.
    static std::string FormatString(std::string_view text, std::span<const vb::Variant> args);

private:
    std::shared_ptr<ZPLRegistry> registry_;
};

}  // namespace zpl
