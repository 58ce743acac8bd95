// The login dialog's design and handlers.
#include "suite/login/frmLogin.h"

#include "forms/Interaction.h"
#include "runtime/Strings.h"
#include "suite/login/Texts.h"

namespace suite::login {

frmLogin::frmLogin(std::vector<catalog::AccountSet> sets, const std::string& systemName, Checker check,
                   int preferredId, std::string preferredUser)
    : sets_(std::move(sets)),
      systemName_(systemName),
      check_(std::move(check)),
      preferredId_(preferredId),
      preferredUser_(std::move(preferredUser)) {
    // Controls are designed before any handler is wired; each handler captures this, so the dialog
    // must outlive the events it raises.
    Design();
    OnLoad = [this] { Form_Load(); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    cmdCancel.OnClick = [this] { cmdCancel_Click(); };
}

void frmLogin::Design() {
    SetName("frmLogin");
    SetCaption("系统登录");
    SetBorderStyle(3);
    Move(0, 0, 5100, 2900);
    struct Row {
        forms::Label& label;
        forms::Control& field;
        const char* name;
        const char* fieldName;
        const char* caption;
    };
    const Row rows[] = {{lblAcct, cboAcct, "lblAcct", "cboAcct", "账套(&A):"},
                        {lblUser, txtUser, "lblUser", "txtUser", "用户名(&U):"},
                        {lblPassword, txtPassword, "lblPassword", "txtPassword", "密码(&P):"}};
    double top = 300;
    for (const Row& r : rows) {
        r.label.SetName(r.name);
        r.label.SetCaption(r.caption);
        r.label.SetContainer(*this);
        // Labels sit 60 below their fields so the texts line up; rows are 480 apart, so fields
        // start at 300, 780 and 1260, and top ends at 1740, which puts both buttons at 1860.
        r.label.Move(360, top + 60, 1200, 255);
        r.field.SetName(r.fieldName);
        r.field.SetContainer(*this);
        r.field.Move(1620, top, 3000, 315);
        top += 480;
    }
    cboAcct.SetStyle(2);
    txtPassword.SetPasswordChar("*");
    cmdOK.SetName("cmdOK");
    cmdOK.SetCaption("确定");
    cmdOK.SetContainer(*this);
    cmdOK.Move(2100, top + 120, 1200, 375);
    cmdCancel.SetName("cmdCancel");
    cmdCancel.SetCaption("取消");
    cmdCancel.SetContainer(*this);
    cmdCancel.Move(3420, top + 120, 1200, 375);
}

void frmLogin::Form_Load() {
    TranslateForm(*this);
    // The caller's system name is translated on its own: the catalogues know the caption without it.
    if (!systemName_.empty()) SetCaption(Caption() + " - " + Text(systemName_));
    // With no sets nothing is selected (-1), which cmdOK_Click refuses; otherwise the first set is
    // chosen unless one has preferredId, the last such one winning if ids repeat.
    int chosen = sets_.empty() ? -1 : 0;
    for (size_t i = 0; i < sets_.size(); ++i) {
        cboAcct.AddItem(sets_[i].number + " - " + sets_[i].name);
        // The set's id rides on the item, so cmdOK_Click passes the id, not the list position.
        cboAcct.SetItemData(cboAcct.NewIndex(), sets_[i].id);
        if (sets_[i].id == preferredId_) chosen = static_cast<int>(i);
    }
    cboAcct.SetListIndex(chosen);
    txtUser.SetText(preferredUser_);
}

void frmLogin::cmdOK_Click() {
    if (cboAcct.ListIndex() < 0) {
        Box(Text("请选择要登录的账套。"), forms::vbExclamation);
        return;
    }
    LoginOutcome outcome = check_(cboAcct.ItemData(cboAcct.ListIndex()), txtUser.Text(), txtPassword.Text());
    if (!outcome.session) {
        // Only a missing user name sends the focus to txtUser; every other failure goes to
        // txtPassword, which Refuse also clears.
        Refuse(FailureMessage(outcome), outcome.failure == LoginFailure::NoUserName ? txtUser : txtPassword);
        return;
    }
    session_ = std::move(outcome.session);
    // The password has done its work; it does not stay in the dialog.
    txtPassword.SetText("");
    // Hidden, not unloaded: the caller reads Session() once the dialog is gone.
    Hide();
}

void frmLogin::cmdCancel_Click() {
    // Cancel sets no session.
    txtPassword.SetText("");
    Hide();
}

void frmLogin::Refuse(const std::string& message, forms::TextBox& field) {
    Box(message, forms::vbExclamation);
    if (&field == &txtPassword) txtPassword.SetText("");
    // Focus is set through vb::Step; field is captured by reference, which holds because both text
    // boxes are members of this dialog.
    vb::Step([&] { field.SetFocus(); });
}

}  // namespace suite::login
