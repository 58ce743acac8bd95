// "QAVMenuStore.MenuStore": the favourites settings, where a user removes entries from their favourites.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ado/Connection.h"
#include "com/Registry.h"
#include "controls/Spread.h"
#include "forms/Controls.h"
#include "forms/Form.h"

namespace suite::menustore {

// The dialog "收藏夹定制": the user's favourites (t_UserMenuStore) in a grid; "删除(&D)" takes the current
// row out, "确定" saves the removals, "取消" keeps everything.
class frmMenuStore final : public forms::Form {
public:
    frmMenuStore(ado::ConnectionPtr db, int32_t userId);

    // True once OK removed at least one entry.
    bool Saved() const { return saved_; }
    int32_t Entries() const { return static_cast<int32_t>(ids_.size()); }

    std::shared_ptr<controls::Spread> fpList;
    forms::CommandButton cmdDelete, cmdOK, cmdCancel;

private:
    void Form_Load();
    void cmdDelete_Click();
    void cmdOK_Click();

    ado::ConnectionPtr db_;
    int32_t userId_;
    std::vector<int32_t> ids_;  // FInnerID of each grid row, in order
    std::vector<int32_t> removed_;
    bool saved_ = false;
};

// Late-bound member: ShowSetting(dict by reference). dict holds "CnnStr" (the account database's connection
// string), "UserID", "AcctName" and "AcctID"; the dialog is shown modally and dict("isSetting") is set to
// whether the favourites changed.
void Register(com::Registry& registry = com::Registry::Process());

}  // namespace suite::menustore
