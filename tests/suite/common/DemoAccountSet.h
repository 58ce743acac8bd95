// A small demo account set in a throw-away home, generated once per test suite, for the suite's components.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "suite/catalog/Catalogue.h"
#include "support/TempHome.h"
#include "tools/DemoData.h"

namespace qavtest {

// Users of the demo set: "Administrator" (password kDemoAdminPassword) and four others with
// kDemoUserPassword, among them "李秀兰" (id 2).
inline const std::string kDemoAdminPassword = "admin-秘密";
inline const std::string kDemoUserPassword = "秘密";

class DemoAccountSet {
public:
    // Number "001", name "演示账套", database "QAVDEMO001"; the smallest set unless asked for more documents.
    explicit DemoAccountSet(long documents = demodata::kMinimumDocuments)
        : DemoAccountSet(OptionsFor(documents)) {}
    explicit DemoAccountSet(const demodata::Options& o) {
        result_ = demodata::Generate(o);
        set_ = *catalog::Catalogue::Open().Find(result_.accountSetId);
    }

    // The options of the set above, for the same set elsewhere (on a server).
    static demodata::Options OptionsFor(long documents) {
        demodata::Options o;
        o.today =
            std::chrono::year_month_day{std::chrono::year(2025), std::chrono::June, std::chrono::day(18)};
        o.documents = documents;
        o.adminPassword = kDemoAdminPassword;
        o.userPassword = kDemoUserPassword;
        o.passwordCost = {1, 64 * 1024};  // the hash's strength is not what these tests are about
        return o;
    }

    const catalog::AccountSet& Set() const { return set_; }
    int Id() const { return set_.id; }
    // A login context for the set as the login components write it, for components that only read it.
    std::string PropsString(int userId = 2, const std::string& userName = "李秀兰") const {
        return "ConnectString={" + set_.connectionString + "};UserName=" + userName +
               ";UserID=" + std::to_string(userId) + ";SubID=super;";
    }

private:
    TempHome home_;  // first: the set is written into it
    demodata::Result result_;
    catalog::AccountSet set_;
};

}  // namespace qavtest
