// Message boxes and modal forms: what the user is asked. Headless runs answer from a script and record.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/Types.h"

namespace forms {

class Form;

// One message box as it was shown: buttons (vbOKOnly ... vbRetryCancel), icon (vbCritical ... vbInformation),
// title and the answer it got.
struct MessageBoxRecord {
    std::string prompt;
    int buttons = vbOKOnly;
    int icon = 0;
    std::string title;
    int result = 0;
    bool operator==(const MessageBoxRecord&) const = default;
};

// Where boxes and modal forms go. The headless runtime scripts them; a desktop view shows real dialogs.
class Interaction {
public:
    virtual ~Interaction() = default;
    // style: buttons + icon + default button, as MsgBox takes it. Returns vbOK, vbYes, ...
    virtual int MessageBox(const std::string& prompt, int style, const std::string& title) = 0;
    // Called with the form shown modally; returns once the form is hidden or unloaded.
    virtual void RunModal(Form& form) = 0;
};

// A script that has no answer for a box or a modal form, or a modal form its script left open. It is no
// runtime error (vb::Error), so the program's own error handlers pass it on and the test that caused it fails
// with the message; a handler that swallows every exception cannot hide it either, since the interaction
// keeps it in Failures(), which test fixtures check at the end of each test.
class ScriptFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers from a script the test sets, in order; records every box and every modal form.
class ScriptedInteraction final : public Interaction {
public:
    // The answer to the next box; with expectedPrompt, that box's prompt must contain it.
    void Answer(int result, std::string expectedPrompt = {});
    // What happens while the next modal form of that name is shown (compared without regard to case). The
    // script must hide or unload the form.
    void OnModal(std::string formName, std::function<void(Form&)> script);

    const std::vector<MessageBoxRecord>& Boxes() const { return boxes_; }
    const std::vector<std::string>& ModalForms() const { return modalForms_; }
    const std::vector<std::string>& Failures() const { return failures_; }
    // The failures so far, forgotten here (a test that provokes them on purpose).
    std::vector<std::string> TakeFailures() { return std::exchange(failures_, {}); }
    size_t PendingAnswers() const { return answers_.size(); }
    size_t PendingModals() const { return modals_.size(); }

    int MessageBox(const std::string& prompt, int style, const std::string& title) override;
    void RunModal(Form& form) override;

private:
    [[noreturn]] void Fail(std::string message);
    struct Answered {
        int result;
        std::string expected;
    };
    struct ModalScript {
        std::string name;
        std::function<void(Form&)> script;
    };
    std::deque<Answered> answers_;
    std::deque<ModalScript> modals_;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<std::string> modalForms_;
    std::vector<std::string> failures_;
};

// A message box; an empty title is the application's title.
int MsgBox(std::string_view prompt, int buttons = vbOKOnly, std::string_view title = {});

// The runtime's scripted interaction; a ScriptFailure when a desktop view's interaction is in place.
ScriptedInteraction& Script();

}  // namespace forms
