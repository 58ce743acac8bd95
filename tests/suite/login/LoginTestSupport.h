// What the login tests share: a demo account set in a fresh forms runtime, and the suite's password scramble.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "../common/DemoAccountSet.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "suite/catalog/Sqlite.h"
#include "win32/CodePage.h"
#include "win32/Registry.h"
#include "win32/System.h"

namespace suite::login::test {

// The scramble another product of the suite writes the pass-through password with.
inline std::string ScrambleStep(std::string_view text) {
    // A code above 0xFF is printed with four digits, as for "中".
    auto codes = win32::AnsiCodes(text);
    const size_t n = codes.size();
    std::string out;
    for (size_t k = 0; k < n; ++k) {
        // Even k take codes from the end and odd k from the start. For n = 3 the order is 2, 0, 1.
        uint16_t code = codes[k % 2 == 0 ? n - 1 - k / 2 : k / 2];
        char digits[8];
        // A single code is printed without padding: "\t" (9) becomes "9", and the second step
        // turns that into "39".
        std::snprintf(digits, sizeof digits, n == 1 ? "%X" : code > 0xFF ? "%04X" : "%02X", code);
        out += digits;
    }
    return out;
}
inline std::string Scramble(std::string_view text) {
    // An empty text stays empty. Anything else goes through two steps, and the second step reads
    // the hex digits of the first.
    return text.empty() ? std::string() : ScrambleStep(ScrambleStep(text));
}

// Each test begins and ends with the forms runtime, system facts and process registry reset. The
// computer name is set to "acct-pc".
class LoginTest : public ::testing::Test {
protected:
    LoginTest() {
        forms::ResetRuntime();
        win32::ResetSystemFacts();
        win32::ResetProcessRegistry();
        win32::System().computerName = "acct-pc";
    }
    ~LoginTest() override {
        // Failures the script recorded are reported before the reset, because the reset would
        // discard them.
        for (const auto& failure : forms::Script().Failures()) ADD_FAILURE() << failure;
        forms::ResetRuntime();
        win32::ResetSystemFacts();
        win32::ResetProcessRegistry();
    }

    // Sets the flag directly in the demo database file, bypassing the components under test.
    void SetUserForbidden(int userId) {
        auto db =
            catalog::db::Database::Open(demo_.Set().databaseFile, catalog::db::Database::Mode::ReadWrite);
        db.Prepare("UPDATE t_User SET FForbidden = 1 WHERE FUserID = ?").Bind(1, userId).Run();
    }

    qavtest::DemoAccountSet demo_;
};

}  // namespace suite::login::test
