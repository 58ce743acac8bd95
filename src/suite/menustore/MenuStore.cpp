// The favourites settings.
#include "suite/menustore/MenuStore.h"

#include <algorithm>

#include "forms/Interaction.h"
#include "runtime/Conversion.h"
#include "suite/common/Session.h"
#include "suite/zpl/Dictionary.h"

namespace suite::menustore {

// fpList is made in the initializer list, before the body sets it up; the buttons share the row at
// 4500, just under the grid, which ends at 4320.
frmMenuStore::frmMenuStore(ado::ConnectionPtr db, int32_t userId)
    : fpList(com::New<controls::Spread>()), db_(std::move(db)), userId_(userId) {
    SetName("frmMenuStore");
    SetCaption("收藏夹定制");
    SetBorderStyle(3);
    Move(0, 0, 7200, 5400);
    fpList->SetName("fpList");
    fpList->SetContainer(*this);
    fpList->Move(120, 120, 6840, 4200);
    struct Button {
        forms::CommandButton& button;
        const char* name;
        const char* caption;
        double left;
    };
    for (const Button& b :
         {Button{cmdDelete, "cmdDelete", "删除(&D)", 120}, Button{cmdOK, "cmdOK", "确定", 4560},
          Button{cmdCancel, "cmdCancel", "取消", 5880}}) {
        b.button.SetName(b.name);
        b.button.SetCaption(b.caption);
        b.button.SetContainer(*this);
        b.button.Move(b.left, 4500, 1080, 375);
    }
    OnLoad = [this] { Form_Load(); };
    cmdDelete.OnClick = [this] { cmdDelete_Click(); };
    cmdOK.OnClick = [this] { cmdOK_Click(); };
    // Cancel unloads without touching the database: removed_ is dropped and Saved() stays false.
    cmdCancel.OnClick = [this] { Unload(); };
}

void frmMenuStore::Form_Load() {
    auto rs = db_->Execute(
        "SELECT FInnerID, FCaption, FMenuName, FFuncName, FClickCount FROM t_UserMenuStore WHERE FUserID = ? "
        "ORDER BY FMenuName, FIndex",
        {vb::Variant(userId_)});
    auto& grid = *fpList;
    grid.SetMaxCols(4);
    // Row 0 holds the headers and data rows start at 1, so MaxRows is the record count.
    grid.SetMaxRows(rs->RecordCount());
    const char* headers[] = {"名称", "菜单", "功能", "使用次数"};
    for (int32_t c = 0; c < 4; ++c) grid.SetText(c + 1, 0, headers[c]);
    for (int32_t row = 1; !rs->Eof(); rs->MoveNext(), ++row) {
        // ids_ is filled in the grid's row order, so ids_[row - 1] is the FInnerID of grid row
        // row.
        ids_.push_back(vb::CLng(rs->Fields()["FInnerID"].Value()));
        grid.SetText(1, row, rs->Fields()["FCaption"].Value());
        grid.SetText(2, row, rs->Fields()["FMenuName"].Value());
        grid.SetText(3, row, rs->Fields()["FFuncName"].Value());
        grid.SetText(4, row, rs->Fields()["FClickCount"].Value());
    }
}

void frmMenuStore::cmdDelete_Click() {
    const int32_t row = fpList->ActiveRow();
    // Header row 0, no active row, or a row past the data does nothing.
    if (row < 1 || row > static_cast<int32_t>(ids_.size())) return;
    removed_.push_back(ids_[static_cast<size_t>(row - 1)]);
    // The id and the grid row go at the same index so the two stay aligned: with ids {11, 12, 13},
    // deleting row 2 records 12 in removed_ and leaves {11, 13}, the old row 3 now being row 2.
    ids_.erase(ids_.begin() + (row - 1));
    fpList->DeleteRows(row, 1);
}

void frmMenuStore::cmdOK_Click() {
    if (!removed_.empty()) {
        // One transaction: every chosen entry is deleted, or on an error none is, and the error
        // passes on with the dialog open and saved_ false.
        db_->BeginTrans();
        try {
            // The user's own entries only, whatever the grid held.
            for (int32_t id : removed_)
                db_->Execute("DELETE FROM t_UserMenuStore WHERE FInnerID = ? AND FUserID = ?",
                             {vb::Variant(id), vb::Variant(userId_)});
            db_->CommitTrans();
        } catch (const vb::Error&) {
            db_->RollbackTrans();
            throw;
        }
        saved_ = true;
    }
    Unload();
}

namespace {

class MenuStore final : public com::Dispatch {
public:
    MenuStore() {
        Method("ShowSetting", [](com::Args& a) {
            // a[0] must hold a zpl::Dictionary object; it is read for the connection and user and
            // written back after the dialog.
            auto dict = std::dynamic_pointer_cast<zpl::Dictionary>(com::Object(a[0]).ptr());
            if (!dict) throw vb::Error(vb::ErrNum::TypeMismatch, "QAVMenuStore.MenuStore");
            auto db = common::OpenConnection(vb::CStr(dict->Item("CnnStr")));
            auto dialog = forms::New<frmMenuStore>(db, vb::CLng(dict->Item("UserID")));
            dialog->Show(forms::vbModal);
            // vbModal returns only once the dialog is closed, so Saved() reflects how it ended.
            dict->Put("isSetting", dialog->Saved());
            return vb::Variant();
        });
    }
    std::string ClassName() const override { return "MenuStore"; }
};

}  // namespace

void Register(com::Registry& registry) {
    registry.Register<MenuStore>("QAVMenuStore.MenuStore");
}

}  // namespace suite::menustore
