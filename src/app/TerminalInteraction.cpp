// Boxes on the terminal, answered with their default button.
#include "app/TerminalInteraction.h"

#include <vector>

#include "forms/Form.h"
#include "forms/Types.h"

namespace app {
namespace {

std::vector<int> Buttons(int style) {
    // The low three bits of the style pick the button set, and any value without a case here gives
    // OK alone.
    switch (style & 7) {
        case forms::vbOKCancel:
            return {forms::vbOK, forms::vbCancel};
        case forms::vbAbortRetryIgnore:
            return {forms::vbAbort, forms::vbRetry, forms::vbIgnore};
        case forms::vbYesNoCancel:
            return {forms::vbYes, forms::vbNo, forms::vbCancel};
        case forms::vbYesNo:
            return {forms::vbYes, forms::vbNo};
        case forms::vbRetryCancel:
            return {forms::vbRetry, forms::vbCancel};
        default:
            return {forms::vbOK};
    }
}

}  // namespace

int TerminalInteraction::MessageBox(const std::string& prompt, int style, const std::string& title) {
    out_ << "[" << title << "] " << prompt << "\n";
    std::vector<int> buttons = Buttons(style);
    // Bits 8 and 9 give the default button's index: adding 256 to a Yes/No style picks index 1,
    // No; an index past the set, like the third of two buttons, falls back to the first.
    size_t defaultButton = static_cast<size_t>((style >> 8) & 3);
    return defaultButton < buttons.size() ? buttons[defaultButton] : buttons.front();
}

// No modal loop runs: the caption is written and the form hidden, so the caller continues as after
// a cancel.
void TerminalInteraction::RunModal(forms::Form& form) {
    out_ << "[" << form.Caption() << "] needs the desktop view; closed.\n";
    form.Hide();
}

}  // namespace app
