// Format: numbers and dates written by a pattern, as the original's Format function wrote them.
#pragma once

#include <string>
#include <string_view>

#include "runtime/Variant.h"

namespace vb {

// Number patterns: "0" digit or zero, "#" digit or nothing, "." decimal point, "," thousands separator
// between digits (and, right before the point or the end, a division by 1000), "%" times 100, "\x" and
// "quoted" literal text, other characters as they stand; up to four sections "positive;negative;zero;Null".
// Rounding is half away from zero on the number's 15 significant digits, as the original did
// (Format(1234.567, "#,##0.00") is "1,234.57", Format(2.675, "0.00") is "2.68"). A negative number whose
// digits all round to zero loses its minus sign ("0.00", not "-0.00").
// Date patterns (any letter case): yyyy yy y q m mm mmm mmmm d dd ddd dddd w h hh n nn s ss and AM/PM,
// am/pm, A/P, a/p; "m" after an hour or before a second is minutes ("yyyy-mm-dd hh:mm:ss").
// Named patterns: "General Number", "Fixed", "Standard", "Percent", "General Date", "Long Date",
// "Short Date", "Long Time", "Medium Time", "Short Time", "Yes/No", "True/False", "On/Off".
// Values: numbers and Boolean (-1/0) by number patterns, dates by date patterns, a date serial by the other
// kind; a text that is a number or a date is formatted as one, any other text comes back unchanged. Null is
// "" (or its section); Empty is "" without a pattern and 0 with one. No pattern gives the text CStr gives.
std::string Format(const Variant& value, std::string_view pattern = {});

}  // namespace vb
