// User checks against the account database and the login context text.
#include "suite/login/LoginSession.h"

#include <array>
#include <cstdio>
#include <random>

#include "ado/Recordset.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "suite/catalog/Password.h"
#include "suite/common/Session.h"
#include "win32/System.h"

namespace suite::login {
namespace {

// Swaps each character that separates or brackets items for its full-width form, so "a;b=c"
// becomes "a；b＝c" and the value stays one item.
std::string ContextValue(std::string_view value) {
    std::string out = std::string(value);
    out = vb::Replace(out, ";", "；");
    out = vb::Replace(out, "=", "＝");
    out = vb::Replace(out, "{", "｛");
    return vb::Replace(out, "}", "｝");
}

// Builds a refusal with no session. FailureText and FailureMessage show the detail only for
// DatabaseUnavailable.
LoginOutcome Refused(LoginFailure failure, std::string detail = {}) {
    LoginOutcome outcome;
    outcome.failure = failure;
    outcome.detail = std::move(detail);
    return outcome;
}

// The password just proved right is hashed again in today's form. A set that cannot be written now (only
// readable, busy) keeps the old hash, which still verifies; the next login tries again.
void Rehash(ado::Connection& db, int32_t userId, std::string_view password) {
    // Any failure while hashing or writing is swallowed, so the login that called this still
    // succeeds.
    try {
        const catalog::PasswordHash fresh = catalog::HashPassword(password);
        db.Execute("UPDATE t_User SET FPwdSalt = ?, FPwdIterations = ?, FPwdHash = ? WHERE FUserID = ?",
                   {vb::Variant(fresh.salt), vb::Variant(fresh.iterations), vb::Variant(fresh.hash),
                    vb::Variant(userId)});
    } catch (const vb::Error&) {
    } catch (const std::exception&) {
    }
}

}  // namespace

std::string LoginSession::PropsString() const {
    // The connection string goes in unchanged between braces, which is why braces are replaced in
    // every other value.
    std::string props = "ConnectString={" + set.connectionString + "};";
    auto item = [&props](std::string_view key, std::string_view value) {
        props += std::string(key) + "=" + ContextValue(value) + ";";
    };
    item("UserName", userName);
    item("UserID", std::to_string(userId));
    item("AcctType", acctType);
    item("SetupType", setupType);
    item("SubID", subId);
    item("UUID", uuid);
    item("AcctID", std::to_string(set.id));
    item("AcctNumber", set.number);
    item("AcctName", set.name);
    item("DBName", set.databaseName);
    item("CompanyName", companyName);
    item("MachineName", machineName);
    item("IP", ip);
    return props;
}

LoginOutcome LogIn(int accountSetId, std::string_view userName, std::string_view password,
                   std::string_view subId) {
    std::string user = vb::Trim(userName);
    if (user.empty()) return Refused(LoginFailure::NoUserName);
    LoginSession session;
    try {
        auto set = catalog::Catalogue::Open().Find(accountSetId);
        if (!set) return Refused(LoginFailure::UnknownAccountSet);
        session.set = std::move(*set);

        auto db = common::OpenConnection(session.set.connectionString);
        auto rs = db->Execute(
            "SELECT FUserID, FName, FForbidden, FPwdSalt, FPwdIterations, FPwdHash FROM t_User WHERE FName = "
            "?",
            {vb::Variant(user)});
        if (rs->Eof()) return Refused(LoginFailure::WrongUserOrPassword);
        auto& f = rs->Fields();
        catalog::PasswordHash stored{vb::CStr(f["FPwdSalt"].Value()), vb::CLng(f["FPwdIterations"].Value()),
                                     vb::CStr(f["FPwdHash"].Value())};
        if (!catalog::VerifyPassword(password, stored)) return Refused(LoginFailure::WrongUserOrPassword);
        // Only someone who knows the password learns that the user is disabled.
        if (vb::CLng(f["FForbidden"].Value()) != 0) return Refused(LoginFailure::UserForbidden);
        session.userId = vb::CLng(f["FUserID"].Value());
        // Runs only after the password has verified, because the plain password is needed to build
        // the new hash; the stored fields read above are still the ones just checked.
        if (catalog::NeedsRehash(stored)) Rehash(*db, session.userId, password);
        session.userName = vb::CStr(f["FName"].Value());
        // A profile entry that is absent becomes an empty text rather than a refusal.
        session.acctType = common::ProfileValue(*db, "GL", "AccountType").value_or("");
        session.setupType = common::ProfileValue(*db, "General", "CompanyType").value_or("");
        session.companyName = common::ProfileValue(*db, "General", "CompanyName").value_or("");
    } catch (const vb::Error& e) {
        return Refused(LoginFailure::DatabaseUnavailable, e.Description());
    } catch (const std::exception& e) {
        return Refused(LoginFailure::DatabaseUnavailable, e.what());
    }
    // These fields come from the caller and the machine, not the database, so they are filled only
    // once every check has passed.
    session.subId = std::string(subId);
    session.uuid = NewUuid();
    session.machineName = common::MachineName();
    session.ip = win32::GetLocalAddress();
    LoginOutcome outcome;
    outcome.session = std::move(session);
    return outcome;
}

std::string FailureText(const LoginOutcome& outcome) {
    std::string reason = FailureReason(outcome.failure);
    // The DatabaseUnavailable reason ends in a colon, so the detail reads directly after it.
    return outcome.failure == LoginFailure::DatabaseUnavailable ? reason + outcome.detail : reason;
}

std::string FailureReason(LoginFailure failure) {
    switch (failure) {
        case LoginFailure::None:
            return {};
        case LoginFailure::UnknownAccountSet:
            return "所选账套不存在，请重新选择。";
        case LoginFailure::NoUserName:
            return "请输入用户名。";
        case LoginFailure::WrongUserOrPassword:
            return "用户名或密码错误，请重新输入。";
        case LoginFailure::UserForbidden:
            return "该用户已被禁用，请与系统管理员联系。";
        case LoginFailure::DatabaseUnavailable:
            return "无法打开账套数据库：";
    }
    // Reached only by a value outside the listed enumerators, which gets an empty text just as
    // None does.
    return {};
}

std::string NewUuid() {
    std::random_device rd;
    std::array<unsigned, 16> b{};
    // Each of the 16 bytes takes the low 8 bits of one random_device draw.
    for (auto& byte : b) byte = rd() & 0xFF;
    b[6] = (b[6] & 0x0F) | 0x40;  // version 4: random
    // Marks the standard variant: the top two bits become 10, so this byte's first hex digit is 8,
    // 9, A or B.
    b[8] = (b[8] & 0x3F) | 0x80;
    // Holds 32 hex digits, 4 hyphens and the terminating NUL, which makes 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

}  // namespace suite::login
