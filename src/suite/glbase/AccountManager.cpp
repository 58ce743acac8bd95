// The chart of accounts.
#include "suite/glbase/AccountManager.h"

#include "suite/bizapi/BizList.h"

namespace suite::glbase {

namespace {

class AccountManager final : public bizapi::ListComponent {
public:
    // The second argument is the ProgID of the list control, which Register also registers.
    AccountManager() : ListComponent("gl", "QAVGLBase.AccountList") {}

protected:
    // The argument is ignored because there is only one list. It leaves out deleted accounts and
    // sorts by account number; each column gives a field, a caption and a width.
    bizapi::ListDefinition Definition(const std::string&) override {
        return {"会计科目",
                "SELECT FNumber, FName, FFullName, FLevel FROM t_Account WHERE FDeleted = 0 ORDER BY FNumber",
                {{"FNumber", "科目代码", 12},
                 {"FName", "科目名称", 20},
                 {"FFullName", "全名", 36},
                 {"FLevel", "级次", 6}}};
    }
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<AccountManager>("QAVGLBase.AccountManager");
    registry.Register<bizapi::ListControl>("QAVGLBase.AccountList");
}

}  // namespace suite::glbase
