// The login dialog: account set, user name and password, OK and Cancel.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/Controls.h"
#include "forms/Form.h"
#include "suite/login/LoginSession.h"

namespace suite::login {

class frmLogin final : public forms::Form {
public:
    using Checker =
        std::function<LoginOutcome(int accountSetId, const std::string& user, const std::string& pwd)>;

    // The sets offered, in this order; the one with preferredId (else the first) and preferredUser are
    // filled in when the dialog loads.
    frmLogin(std::vector<catalog::AccountSet> sets, const std::string& systemName, Checker check,
             int preferredId = 0, std::string preferredUser = {});

    // The login once OK succeeded; nothing after Cancel or the close box.
    const std::optional<LoginSession>& Session() const { return session_; }

    forms::Label lblAcct, lblUser, lblPassword;
    forms::ComboBox cboAcct;
    forms::TextBox txtUser, txtPassword;
    forms::CommandButton cmdOK, cmdCancel;

private:
    void Design();
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    // A refusal: the box, then the field to correct gets the focus.
    void Refuse(const std::string& message, forms::TextBox& field);

    std::vector<catalog::AccountSet> sets_;
    std::string systemName_;
    Checker check_;
    int preferredId_;
    std::string preferredUser_;
    std::optional<LoginSession> session_;
};

}  // namespace suite::login
