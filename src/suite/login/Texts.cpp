// Translation of the login components' texts through the suite's resource loaders.
#include "suite/login/Texts.h"

#include "com/Registry.h"
#include "forms/Form.h"
#include "forms/Interaction.h"
#include "runtime/Conversion.h"
#include "suite/common/MessageService.h"

namespace suite::login {

std::string Text(std::string_view text) {
    std::string result(text);
    // An empty language is the suite's current one.
    vb::Step([&] {
        result = vb::CStr(com::CreateObject("M7ResLoader.Loader").call("LoadString", std::string(text)));
    });
    return result;
}

void TranslateForm(forms::Form& form) {
    vb::Step([&] {
        com::CreateObject("QAVFrmRes.FrmResLoader")
            .call("LoadFrmResStrings", vb::Long(form.hWnd()), "", "", "M7Base", vb::Variant(nullptr));
    });
}

std::string FailureMessage(const LoginOutcome& outcome) {
    std::string message = Text(FailureReason(outcome.failure));
    if (outcome.failure == LoginFailure::DatabaseUnavailable) message += outcome.detail;
    return message;
}

int Box(std::string_view text, int style) {
    return forms::MsgBox(text, style, common::kMessageTitle);
}

}  // namespace suite::login
