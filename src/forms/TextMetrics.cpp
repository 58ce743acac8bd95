// Built-in text metrics.
#include "forms/TextMetrics.h"

#include <cmath>

#include "forms/Control.h"
#include "forms/Runtime.h"
#include "win32/Surface.h"

namespace forms {

// The size scales linearly from 9 points. At 12 points the factor is 12/9, so a base width of 12
// pixels rounds to 16.
std::pair<int, int> TextMetrics::Measure(std::string_view text, const Font& font) const {
    double scale = font.Size / 9.0;
    int w = static_cast<int>(std::lround(win32::Surface::TextWidth(text) * scale));
    int h = static_cast<int>(std::lround(win32::Surface::kCellHeight * scale));
    return {w, h};
}

// Pixels from the current metrics are converted to twips.
std::pair<double, double> TextSize(std::string_view text, const Font& font) {
    auto [w, h] = TheRuntime().Metrics().Measure(text, font);
    return {ToTwips(w), ToTwips(h)};
}

}  // namespace forms
