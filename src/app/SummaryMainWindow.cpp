// The session summary shown in place of the main window.
#include "app/SummaryMainWindow.h"

#include "startup/MMTS.h"
#include "startup/modDefine.h"

namespace app {

void SummaryMainWindow::Show() {
    out_ << modDefine::GetProductTitle() << "\n"
         << "账套: " << MMTS::GetAcctName() << " (" << MMTS::GetAcctID() << ")\n"
         << "用户: " << MMTS::GetLoginUserName() << "\n";
}

}  // namespace app
