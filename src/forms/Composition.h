// A screenshot of the headless program: a form composed with everything in it into one image.
#pragma once

#include <filesystem>

#include "win32/Surface.h"

namespace forms {

class Element;

// The element's inner area as the user would see it: its window pixels (background, picture, what painting
// drew), then its windowless controls (labels' text in the built-in font, images), then its windowed
// controls back to front (text boxes and lists as flat boxes, picture boxes and child forms composed the
// same way). Pending paints run first. A form's MDI children appear in the MDI window's child area.
win32::Surface Compose(Element& element);

// The element's inner area without its windowed controls: its window pixels, then its windowless controls.
// Pending paints do not run (a desktop view shows each window on its own and asks after the model painted).
win32::Surface ComposeOwn(Element& element);

// Compose, written as PNG.
void SaveImage(Element& element, const std::filesystem::path& file);

}  // namespace forms
