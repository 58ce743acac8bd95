// Checking users against the account set and the login context built from the login.
#include "suite/login/LoginSession.h"

#include "LoginTestSupport.h"
#include "suite/catalog/Password.h"
#include "suite/catalog/Sqlite.h"
#include "suite/common/Session.h"
#include "suite/login/AccountContext.h"

namespace suite::login::test {
namespace {

// Marks user 5 as disabled, which the "disabled user" case relies on. The cases show that names
// are trimmed and matched without regard to case, and that SQL typed as a name is only text. A
// name of just spaces counts as no name. A session exists exactly when there is no failure.
TEST_F(LoginTest, UsersAreCheckedAgainstTheirSaltedHashes) {
    SetUserForbidden(5);
    struct Case {
        const char* what;
        int id;
        std::string user, password;
        LoginFailure failure;
    };
    const Case cases[] = {
        {"right password", demo_.Id(), "李秀兰", qavtest::kDemoUserPassword, LoginFailure::None},
        {"user name in another case", demo_.Id(), " administrator ", qavtest::kDemoAdminPassword,
         LoginFailure::None},
        {"wrong password", demo_.Id(), "李秀兰", "秘", LoginFailure::WrongUserOrPassword},
        {"another user's password", demo_.Id(), "Administrator", qavtest::kDemoUserPassword,
         LoginFailure::WrongUserOrPassword},
        {"unknown user", demo_.Id(), "nobody", qavtest::kDemoUserPassword, LoginFailure::WrongUserOrPassword},
        {"typed SQL", demo_.Id(), "x' OR '1'='1", "x' OR '1'='1", LoginFailure::WrongUserOrPassword},
        {"disabled user", demo_.Id(), "马超", qavtest::kDemoUserPassword, LoginFailure::UserForbidden},
        {"blank user", demo_.Id(), "  ", "", LoginFailure::NoUserName},
        {"unknown account set", demo_.Id() + 99, "李秀兰", qavtest::kDemoUserPassword,
         LoginFailure::UnknownAccountSet},
    };
    for (const Case& c : cases) {
        LoginOutcome outcome = LogIn(c.id, c.user, c.password, "super");
        EXPECT_EQ(outcome.failure, c.failure) << c.what;
        EXPECT_EQ(outcome.session.has_value(), c.failure == LoginFailure::None) << c.what;
    }
    // The session carries the name as stored, not as typed.
    EXPECT_EQ(LogIn(demo_.Id(), "administrator", qavtest::kDemoAdminPassword, "super").session->userName,
              "Administrator");
}

// User 2 is given an older PBKDF2 hash with 1000 iterations. A wrong password leaves it in place.
// A correct login replaces it with one that needs no rehash. A later login keeps that new hash
// rather than salting again.
TEST_F(LoginTest, AnEarlierHashIsAcceptedAndReplacedAtTheNextGoodLogin) {
    auto db = catalog::db::Database::Open(demo_.Set().databaseFile, catalog::db::Database::Mode::ReadWrite);
    const auto old = catalog::HashPasswordPbkdf2(qavtest::kDemoUserPassword, 1000);
    db.Prepare("UPDATE t_User SET FPwdSalt = ?, FPwdIterations = ?, FPwdHash = ? WHERE FUserID = 2")
        .Bind(1, old.salt)
        .Bind(2, old.iterations)
        .Bind(3, old.hash)
        .Run();
    // Reads user 2's stored salt, iteration count and hash as they are at the time of the call.
    auto stored = [&db] {
        auto st = db.Prepare("SELECT FPwdSalt, FPwdIterations, FPwdHash FROM t_User WHERE FUserID = 2");
        EXPECT_TRUE(st.Step());
        return catalog::PasswordHash{st.Text(0), static_cast<int>(st.Int(1)), st.Text(2)};
    };
    // A wrong password changes nothing.
    EXPECT_EQ(LogIn(demo_.Id(), "李秀兰", "秘", "super").failure, LoginFailure::WrongUserOrPassword);
    EXPECT_EQ(stored().hash, old.hash);

    EXPECT_EQ(LogIn(demo_.Id(), "李秀兰", qavtest::kDemoUserPassword, "super").failure, LoginFailure::None);
    const auto fresh = stored();
    EXPECT_FALSE(catalog::NeedsRehash(fresh));
    EXPECT_TRUE(catalog::VerifyPassword(qavtest::kDemoUserPassword, fresh));
    EXPECT_EQ(LogIn(demo_.Id(), "李秀兰", qavtest::kDemoUserPassword, "super").failure, LoginFailure::None);
    EXPECT_EQ(stored().hash, fresh.hash);  // today's hash stays
}

// A missing database file is reported as DatabaseUnavailable, not as a wrong password, and
// FailureText names the cause.
TEST_F(LoginTest, AMissingAccountDatabaseIsReportedAsSuch) {
    std::filesystem::remove(demo_.Set().databaseFile);
    LoginOutcome outcome = LogIn(demo_.Id(), "李秀兰", qavtest::kDemoUserPassword, "super");
    EXPECT_EQ(outcome.failure, LoginFailure::DatabaseUnavailable);
    EXPECT_TRUE(FailureText(outcome).starts_with("无法打开账套数据库：")) << FailureText(outcome);
}

// The braced ConnectString comes first, then the login fields in a fixed order. Every item ends
// with ';', including the last.
TEST_F(LoginTest, PropsStringStartsWithTheBracedConnectionStringAndCarriesTheLogin) {
    LoginSession s = *LogIn(demo_.Id(), "李秀兰", qavtest::kDemoUserPassword, "super").session;
    const std::string props = s.PropsString();
    EXPECT_TRUE(props.starts_with("ConnectString={Provider=SQLOLEDB.1;"));
    EXPECT_NE(
        props.find(";Initial "
                   "Catalog=QAVDEMO001};UserName=李秀兰;UserID=2;AcctType=1;SetupType=1;SubID=super;UUID="),
        std::string::npos)
        << props;
    EXPECT_TRUE(props.ends_with(";"));
    EXPECT_EQ(common::PropsItem(props, "UUID"), s.uuid);
    EXPECT_EQ(common::PropsItem(props, "AcctID"), std::to_string(demo_.Id()));
    EXPECT_EQ(common::PropsItem(props, "AcctName"), "演示账套");
    EXPECT_EQ(common::PropsItem(props, "MachineName"), "ACCT-PC");
    // The context opens the account set it names.
    EXPECT_NO_THROW(common::OpenAccountDatabase(props));

    // A value holding the text's own separators cannot cut it apart.
    s.companyName = "甲;UserID=9{x}";
    EXPECT_EQ(common::PropsItem(s.PropsString(), "UserID"), "2");
    EXPECT_EQ(common::PropsItem(s.PropsString(), "CompanyName"), "甲；UserID＝9｛x｝");
    // Each login gets a new UUID.
    EXPECT_NE(LogIn(demo_.Id(), "李秀兰", qavtest::kDemoUserPassword, "super").session->uuid, s.uuid);
}

// The known pairs follow from Scramble below. "abc" becomes "636162" after one step, which the
// second step turns into "323636333136". "中" is the single code D6D0; in the second step the four
// digits are taken last, first, third, second, which gives "30444436".
TEST(PasswordScramble, UndoesTheSuitesScramble) {
    const std::pair<std::string, std::string> known[] = {
        {"323636333136", "abc"},
        {"30444436", "中"},  // 936 code D6D0
        {"", ""},
    };
    for (const auto& [scrambled, plain] : known) EXPECT_EQ(UnscramblePassword(scrambled), plain) << scrambled;
    // One step turns four characters into eight digits; the second turns those eight into sixteen.
    EXPECT_EQ(Scramble("abcd").size(), 16u);
    for (std::string plain : {"a", "\t", "Pa55-word", "秘密", "混合mixed密码1", "ab中"})
        EXPECT_EQ(UnscramblePassword(Scramble(plain)), plain) << plain;
    // These inputs are not made of hex digits, or have an odd number of them.
    for (std::string bad : {"3G", "32363", "zz"}) EXPECT_EQ(UnscramblePassword(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace suite::login::test
