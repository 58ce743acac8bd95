// Message boxes and modal forms for a run without a desktop view: boxes are written to the terminal.
#pragma once

#include <ostream>

#include "forms/Interaction.h"

namespace app {

class TerminalInteraction final : public forms::Interaction {
public:
    explicit TerminalInteraction(std::ostream& out) : out_(out) {}
    // Writes the title and the text, and answers with the box's default button.
    int MessageBox(const std::string& prompt, int style, const std::string& title) override;
    // A form cannot be shown here: it is closed unanswered, as if the user cancelled it.
    void RunModal(forms::Form& form) override;

private:
    std::ostream& out_;
};

}  // namespace app
