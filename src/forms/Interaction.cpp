// Scripted message boxes and modal forms.
#include "forms/Interaction.h"

#include <iostream>

#include "forms/App.h"
#include "forms/Form.h"
#include "forms/Runtime.h"
#include "runtime/Strings.h"

namespace forms {

// Answers are used first in, first out. An empty expectedPrompt accepts any prompt.
void ScriptedInteraction::Answer(int result, std::string expectedPrompt) {
    answers_.push_back(Answered{result, std::move(expectedPrompt)});
}

void ScriptedInteraction::OnModal(std::string formName, std::function<void(Form&)> script) {
    modals_.push_back(ModalScript{std::move(formName), std::move(script)});
}

// The failure is kept and printed before the throw, so it survives a handler that catches the
// exception. Callers rely on this never returning.
void ScriptedInteraction::Fail(std::string message) {
    failures_.push_back(message);
    std::cerr << "[forms script] " << message << std::endl;
    throw ScriptFailure(message);
}

// For style 36 (vbYesNo + vbQuestion), buttons is 36 & 0x0F = 4 and icon is 36 & 0x70 = 32. The
// box is recorded even when no answer is left.
int ScriptedInteraction::MessageBox(const std::string& prompt, int style, const std::string& title) {
    MessageBoxRecord box{prompt, style & 0x0F, style & 0x70, title, 0};
    if (answers_.empty()) {
        boxes_.push_back(box);
        Fail("no scripted answer for the message box \"" + prompt + "\" titled \"" + title + "\"");
    }
    Answered next = answers_.front();
    answers_.pop_front();
    box.result = next.result;
    boxes_.push_back(box);
    // This check runs after the answer is consumed and recorded, so a mismatched box still uses up
    // its answer.
    if (!next.expected.empty() && prompt.find(next.expected) == std::string::npos)
        Fail("the message box \"" + prompt + "\" came where the script expected \"" + next.expected + "\"");
    return next.result;
}

// The name is recorded before matching, so ModalForms also lists unscripted forms. Only the front
// script is tried, so scripts must be queued in the order the forms appear.
void ScriptedInteraction::RunModal(Form& form) {
    modalForms_.push_back(form.Name());
    if (modals_.empty() || vb::LCase(modals_.front().name) != vb::LCase(form.Name()))
        Fail("no script for the modal form \"" + form.Name() + "\"");
    ModalScript next = std::move(modals_.front());
    modals_.pop_front();
    next.script(form);
    // A script must leave the form either unloaded or hidden. Anything else fails.
    if (form.IsLoaded() && form.Visible())
        Fail("the script left the modal form \"" + form.Name() + "\" open");
}

int MsgBox(std::string_view prompt, int buttons, std::string_view title) {
    std::string t = title.empty() ? App().Title() : std::string(title);
    return TheRuntime().CurrentInteraction().MessageBox(std::string(prompt), buttons, t);
}

ScriptedInteraction& Script() {
    // When the interaction is not a ScriptedInteraction, the cast yields null.
    auto* s = dynamic_cast<ScriptedInteraction*>(&TheRuntime().CurrentInteraction());
    if (!s) throw ScriptFailure("the runtime's interaction is not scripted");
    return *s;
}

}  // namespace forms
