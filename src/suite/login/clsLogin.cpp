// The interactive and pass-through logins.
#include "suite/login/clsLogin.h"

#include "forms/Interaction.h"
#include "runtime/Conversion.h"
#include "suite/login/AccountContext.h"
#include "suite/login/NoUILogin.h"
#include "suite/login/Texts.h"
#include "suite/login/frmLogin.h"
#include "win32/Settings.h"

namespace suite::login {

clsLogin::clsLogin() {
    Method("Login", [this](com::Args& a) {
        bool cancelled = false;
        int32_t result = Login(TextArg(a, 0), TextArg(a, 1), cancelled);
        // The cancelled flag is written back only when the caller passed the third argument.
        if (a.given(2)) a.ref(2) = cancelled;
        return vb::Variant(result);
    });
    Method("LoginStraight", [this](com::Args& a) {
        return vb::Variant(LoginStraight(TextArg(a, 0), TextArg(a, 1), vb::CLng(a[2])));
    });
}

int32_t clsLogin::Login(std::string_view subId, std::string_view systemName, bool& cancelled) {
    std::vector<catalog::AccountSet> sets;
    // A catalogue that cannot be read, or that holds no account set, ends the call with a box,
    // LogStatus 0 and a return of 0, and cancelled is left false.
    try {
        sets = catalog::Catalogue::Open().List();
    } catch (const std::exception& e) {
        Box(Text("无法读取账套列表：") + e.what(), forms::vbCritical);
        Failed(kLogStatusNone);
        return 0;
    }
    if (sets.empty()) {
        Box(Text("没有可以登录的账套，请先建立账套。"), forms::vbCritical);
        Failed(kLogStatusNone);
        return 0;
    }
    int lastId = 0;
    std::string lastUser;
    vb::Step([&] {
        lastId = static_cast<int>(vb::Val(win32::GetSetting(kSettingsApp, kSettingsSection, "LastAcctID")));
        lastUser = win32::GetSetting(kSettingsApp, kSettingsSection, "LastUser");
    });

    // The subsystem is copied into a string owned by this frame, because the login callback
    // captures it by reference and runs while the dialog is shown.
    const std::string sub(subId);
    frmLogin dialog(
        std::move(sets), std::string(systemName),
        [&sub](int id, const std::string& user, const std::string& pwd) { return LogIn(id, user, pwd, sub); },
        lastId, lastUser);
    // Unloads the dialog on every way out of this function, including exceptions thrown after it
    // was shown.
    struct Unloader {
        frmLogin& f;
        ~Unloader() {
            if (f.IsLoaded()) f.Unload();
        }
    } unloader{dialog};
    dialog.Show(forms::vbModal);

    // A dialog closed without a successful login counts as cancelled.
    if (!dialog.Session()) {
        cancelled = true;
        Failed(kLogStatusNone);
        return 0;
    }
    const LoginSession& session = *dialog.Session();
    vb::Step([&] {
        win32::SaveSetting(kSettingsApp, kSettingsSection, "LastAcctID", std::to_string(session.set.id));
        win32::SaveSetting(kSettingsApp, kSettingsSection, "LastUser", session.userName);
    });
    // The session is copied, not moved, because it still belongs to the dialog. The return of -1
    // reports success to the late-bound caller.
    Succeeded(session, kLogStatusLoggedIn);
    return -1;
}

bool clsLogin::LoginStraight(std::string_view subId, std::string_view, int32_t accountSetId) {
    auto context = ReadAccountContext(accountSetId);
    // The scrambled password is read once and not left behind, whatever the login's outcome.
    vb::Step([&] { ForgetPassword(accountSetId); });
    if (!context) {
        Box(Text("没有找到自动登录账套所需的登录信息。"), forms::vbCritical);
        Failed(kLogStatusNone);
        return false;
    }
    LoginOutcome outcome = LogIn(accountSetId, context->userName, context->password, subId);
    if (!outcome.session) {
        // The refusal text is translated and, for DatabaseUnavailable, carries the underlying
        // error.
        Box(Text("自动登录账套失败：") + FailureMessage(outcome), forms::vbCritical);
        Failed(kLogStatusNone);
        return false;
    }
    // LogStatus 2 tells a caller that the login came from the stored context rather than from the
    // dialog.
    Succeeded(std::move(*outcome.session), kLogStatusPassThrough);
    return true;
}

void Register(com::Registry& registry) {
    registry.Register<clsLogin>("QAVMIRDLogin.clsLogin");
    registry.Register<NoUILogin>("QAVLogin.NoUILogin");
}

}  // namespace suite::login
