// Text extents for labels that size themselves: deterministic built-in metrics, replaceable by a view.
#pragma once

#include <string_view>
#include <utility>

#include "forms/Types.h"

namespace forms {

// Measures one line of text in pixels. The built-in metrics follow the raster font of the window pixels:
// at 9 points an ASCII character is 6 pixels wide, a wide (East Asian) character 12, a line 12 high; other
// sizes scale with the point size. A desktop view may install metrics of real fonts.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual std::pair<int, int> Measure(std::string_view text, const Font& font) const;
};

// The text's width and height in twips with the runtime's current metrics.
std::pair<double, double> TextSize(std::string_view text, const Font& font);

}  // namespace forms
