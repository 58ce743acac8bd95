// The runtime's conversions and date functions on any text. The first byte chooses the function (and an
// interval or first day of the week); the rest is the text, or for Format the value, a line break, the
// pattern. Besides not crashing: a date text read back reads as the same date.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "runtime/Conversion.h"
#include "runtime/DateTime.h"
#include "runtime/Error.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"

namespace {

constexpr const char* kIntervals[] = {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s", "M", "x"};

// The date a text gives when it names one: its own reading, else a number taken as a serial.
vb::Date DateOf(std::string_view text) {
    if (auto d = vb::ParseDate(text)) return *d;
    return vb::CDate(vb::Variant(text));
}

void CheckDateText(vb::Date d) {
    const std::string text = vb::DateText(d);
    const auto again = vb::ParseDate(text);
    if (!again || vb::DateText(*again) != text) qavfuzz::Fail("a date's own text does not read back");
}

void Run(uint8_t op, std::string_view text) {
    const vb::Variant v(text);
    const auto parts = qavfuzz::Parts(text, 3);
    switch (op % 16) {
        case 0: (void)vb::CBool(v); break;
        case 1: (void)vb::CInt(v); break;
        case 2: (void)vb::CLng(v); break;
        case 3: {
            const double d = vb::CDbl(v);
            (void)vb::CStr(vb::Variant(d));
            (void)vb::Str(vb::Variant(d));
            (void)vb::Hex(vb::Variant(d));
            break;
        }
        case 4: {
            const double d = vb::Val(v);
            (void)vb::IsNumeric(v);
            (void)vb::CStr(vb::Variant(d));
            (void)vb::Round(d, (op >> 4) % 8);
            (void)vb::Fix(d);
            (void)vb::Int(d);
            break;
        }
        case 5:
            if (auto d = vb::ParseDate(text)) CheckDateText(*d);
            (void)vb::IsDate(v);
            break;
        case 6: CheckDateText(vb::CDate(v)); break;
        case 7:
            (void)vb::DateValue(v);
            (void)vb::TimeValue(v);
            break;
        case 8:
        case 9: {
            const vb::Date d = parts.size() > 2 ? DateOf(parts[2]) : vb::Date(46053.0);
            const vb::Date r = vb::DateAdd(kIntervals[(op >> 4) % 12], vb::Val(vb::Variant(parts[0])), d);
            CheckDateText(r);
            (void)vb::Parts(r);
            break;
        }
        case 10: {
            if (parts.size() < 2) break;
            (void)vb::DateDiff(kIntervals[(op >> 4) % 12], DateOf(parts[0]), DateOf(parts[1]), (op >> 4) % 8);
            break;
        }
        case 11: (void)vb::Weekday(DateOf(text), (op >> 4) % 9); break;
        case 12:
            if (parts.size() < 2) break;
            (void)vb::Format(vb::Variant(parts[0]), parts[1]);
            (void)vb::Format(vb::Variant(vb::Val(vb::Variant(parts[0]))), parts[1]);
            break;
        case 13:
            if (parts.size() < 2) break;
            (void)vb::Format(vb::Variant(DateOf(parts[0])), parts[1]);
            break;
        case 14: {
            if (parts.size() < 3) break;
            const vb::Date d = vb::DateSerial(vb::CInt(vb::Variant(parts[0])), vb::CInt(vb::Variant(parts[1])),
                                              vb::CInt(vb::Variant(parts[2])));
            (void)vb::Parts(d);
            break;
        }
        case 15:
            (void)vb::Compare(v, vb::Variant(vb::Val(v)), static_cast<vb::CompareMethod>(op >> 7));
            (void)vb::CompareNumeric(v, 0.0);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1024) return 0;
    try {
        Run(data[0], qavfuzz::AsText(data + 1, size - 1));
    } catch (const vb::Error&) {
    }
    return 0;
}
