// One workstation of the console for the end-to-end tests of several stations on one account set: the
// console's own start-up (pass-through login, main window, dashboard) in this process, headless, then steered
// line by line over standard input so that a script can interleave two stations. Each command is answered
// with exactly one line on standard output; message boxes are answered with their default button and written
// to standard error.
//
//   qav-test-station [--program-folder DIR] [--machine NAME] [--user NAME] ULMParams=...;AlgID=n
//     --program-folder  the station's own installation folder (its local file QAV_Mird.dat and resources)
//     --machine         the machine name when the test cannot give the process one of its own
//     --user            the user who types into the login dialog at a re-login (empty password)
//
// Commands and answers:
//   (at start)                            "ready STATION" or "failed"
//   lock SUB FUNC TYPE YEAR PERIOD [ROW]  "task N" (0: refused) through the task-lock object of the login
//   commit TASK                           "commit true|false"
//   race SUB PREFIX N [up|down]           takes the locks of functions PREFIX1..PREFIXN in turn (or from N
//                                         down): "won 1,4,..." (those it got), or an error when a lock failed
//   kill                                  "kill true|false": this user's locks taken from this machine
//   locks                                 "locks STATION:FUNC:TASK ..." every lock of the account set
//   reportset NAME|NAME...                the report settings command of the main window: the dialog's right
//                                         grid becomes these rows, saved; "saved LIST" (the report list after
//                                         the re-login that follows) or "not-saved LIST"
//   relogin                               a click on the user-name panel: "list LIST" after the re-login
//   list                                  "list LIST": the dashboard's report list, captions joined by "|"
//   drop-others                           a server set: ends every other session on the account database,
//                                         "dropped N"
//   quit (or the end of input)            closes the main window as its user would; the process ends
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "analysis/frmRefresh.h"
#include "app/TerminalInteraction.h"
#include "com/Object.h"
#include "dashboard/dlgDataFlow.h"
#include "dashboard/frmReportSet.h"
#include "forms/App.h"
#include "forms/Interaction.h"
#include "forms/Runtime.h"
#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "shell/DashboardSeam.h"
#include "shell/MDIMain.h"
#include "shell/ShellState.h"
#include "startup/MMTS.h"
#include "startup/MdlMain.h"
#include "startup/ProcessState.h"
#include "suite/all/RegisterAll.h"
#include "suite/common/Session.h"
#include "suite/login/frmLogin.h"
#include "suite/netcontrol/Mutex.h"
#include "win32/System.h"

namespace {

// What the person at this station does in the dialogs the console shows modally.
class StationInteraction final : public forms::Interaction {
public:
    explicit StationInteraction(std::string user) : user_(std::move(user)) {}

    // Written to the terminal and answered with the default button, as a headless console does.
    int MessageBox(const std::string& prompt, int style, const std::string& title) override {
        boxes_.push_back(prompt);
        return terminal_.MessageBox(prompt, style, title);
    }

    void RunModal(forms::Form& form) override {
        std::cerr << "form " << form.Name() << std::endl;
        if (auto* login = dynamic_cast<suite::login::frmLogin*>(&form)) {
            // The account set the dialog offers first is this station's only one.
            login->txtUser.SetText(user_);
            login->txtPassword.SetText("");
            login->cmdOK.Click();
        } else if (auto* settings = dynamic_cast<frmReportSet*>(&form); settings && reportRows_) {
            if (ChooseRows(*settings, *reportRows_)) {
                settings->cmdOK.Click();
                settings->cmdExit.Click();
            }
        }
        // Anything still open is closed unanswered, as a person who cancels it.
        if (form.IsLoaded() && form.Visible()) form.Unload();
    }

    // The rows the next report settings dialog shows on its right, in this order.
    void SetReportRows(std::vector<std::string> rows) { reportRows_ = std::move(rows); }
    void ClearReportRows() { reportRows_.reset(); }
    // What kept the last report settings from being made as asked; "" when nothing did.
    std::string TakeProblem() { return std::exchange(problem_, {}); }
    bool SawBox(const std::string& text) const {
        for (const auto& b : boxes_)
            if (b == text) return true;
        return false;
    }
    const std::vector<std::string>& Boxes() const { return boxes_; }
    void ForgetBoxes() { boxes_.clear(); }

private:
    // Everything back to the left, then each row double-clicked over in turn. A name the dialog does not offer
    // moves nothing and is kept in Problem().
    bool ChooseRows(frmReportSet& dlg, const std::vector<std::string>& rows) {
        const auto offered = [](const controls::Spread& grid, const std::string& name) {
            for (int32_t r = 1; r <= grid.MaxRows(); ++r)
                if (grid.GetText(1, r) == name) return r;
            return 0;
        };
        for (const auto& name : rows)
            if (!offered(dlg.fpLeft, name) && !offered(dlg.fpRight, name)) {
                problem_ = "the report settings offer no row \"" + name + "\"";
                return false;
            }
        dlg.cmdDeleteAll.Click();
        for (const auto& name : rows) dlg.fpLeft.DoubleClickCell(1, offered(dlg.fpLeft, name));
        return true;
    }

    app::TerminalInteraction terminal_{std::cerr};
    std::string user_;
    std::optional<std::vector<std::string>> reportRows_;
    std::string problem_;
    std::vector<std::string> boxes_;
};

dlgDataFlow* Dashboard() {
    auto seam = shell::Shell().dashboard;
    return seam ? dynamic_cast<dlgDataFlow*>(&seam->DashboardForm()) : nullptr;
}

std::string ReportList() {
    dlgDataFlow* board = Dashboard();
    if (!board) return "(no dashboard)";
    std::string list;
    board->lblSub.ForEach([&](int, forms::Label& row) {
        if (!row.Visible()) return;
        list += (list.empty() ? "" : "|") + row.Caption();
    });
    return list;
}

com::Object LoginHelper() {
    return com::Object(MMTS::GetShareProp("QAVLogin"));
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string Answer(StationInteraction& person, const std::string& line) {
    const std::vector<std::string> w = Words(line);
    const std::string& command = w.at(0);
    MDIMain* main = MDIMain::Current();
    if (!main) return "error the main window is gone";
    if (command == "lock" && (w.size() == 6 || w.size() == 7)) {
        // As a component of the suite asks: the helper found under the console's process id. The station
        // it passes is ignored; the lock is taken under this process's station name.
        com::Object helper = LoginHelper();
        const auto i = [](const std::string& s) { return vb::Integer(static_cast<int16_t>(std::stoi(s))); };
        const vb::Variant task =
            w.size() == 6
                ? helper.call("TaskExec", std::stoi(w[1]), w[2], "ANY", i(w[3]), i(w[4]), i(w[5]))
                : helper.call("TaskExec", std::stoi(w[1]), w[2], "ANY", i(w[3]), i(w[4]), i(w[5]), w[6]);
        return "task " + std::to_string(vb::CLng(task));
    }
    if (command == "race" && (w.size() == 4 || (w.size() == 5 && (w[4] == "up" || w[4] == "down")))) {
        // Many locks taken one after another while the other station takes the same ones from the other end:
        // which it got.
        person.ForgetBoxes();
        com::Object helper = LoginHelper();
        std::string won;
        const int count = std::stoi(w[3]);
        for (int i = 1; i <= count; ++i) {
            const int n = w.size() == 5 && w[4] == "down" ? count + 1 - i : i;
            const vb::Variant task = helper.call("TaskExec", std::stoi(w[1]), w[2] + std::to_string(n), "ANY",
                                                 vb::Integer(1), vb::Integer(2026), vb::Integer(4));
            if (vb::CLng(task) > 0) won += (won.empty() ? "" : ",") + std::to_string(n);
        }
        if (!person.Boxes().empty()) return "error the task locks failed: " + person.Boxes().front();
        return "won " + won;
    }
    if (command == "commit" && w.size() == 2)
        return std::string("commit ") +
               (vb::CBool(LoginHelper().call("CommitTask", std::stoi(w[1]))) ? "true" : "false");
    if (command == "kill")
        return std::string("kill ") + (vb::CBool(LoginHelper().call("KillTaskByUserID")) ? "true" : "false");
    if (command == "locks") {
        std::string out = "locks";
        for (const auto& lock : suite::netcontrol::Mutex::Locks(MMTS::GetPropsString()))
            out += " " + lock.station + ":" + lock.funcId + ":" + std::to_string(lock.taskId);
        return out;
    }
    if (command == "reportset") {
        const std::string rest = vb::Trim(line.substr(command.size()));
        std::vector<std::string> rows;
        if (!rest.empty())
            for (const auto& item : vb::Split(rest, "|").items) rows.push_back(vb::CStr(item));
        person.SetReportRows(std::move(rows));
        person.ForgetBoxes();
        // The main window's "系统" menu, "报表设置" (its tool keeps the name it has in the suite's menus).
        main->Bar->OpenPopup("mnuSystem");
        auto menu = main->Bar->Bands().Find("mnuSystem");
        auto tool = menu ? menu->Tools().Find("KillTaskByUserID") : nullptr;
        if (!tool) return "error no report settings command";
        main->Bar->ClickTool(tool);
        forms::DoEvents();
        person.ClearReportRows();
        if (std::string problem = person.TakeProblem(); !problem.empty()) return "error " + problem;
        return std::string(person.SawBox("保存成功!") ? "saved " : "not-saved ") + ReportList();
    }
    if (command == "relogin") {
        // The user-name panel of the status bar logs in again.
        main->sb->ClickPanel(5);
        forms::DoEvents();
        return "list " + ReportList();
    }
    if (command == "drop-others") {
        // Another station's connection to the server dropping under it (a network fault, a server
        // administrator): every other session on the account database is ended.
        auto db = common::OpenAccountDatabase(MMTS::GetPropsString());
        auto rs = db->Execute(
            "SELECT count(pg_terminate_backend(pid)) AS n FROM pg_stat_activity"
            " WHERE datname = current_database() AND pid <> pg_backend_pid()");
        return "dropped " + std::to_string(vb::CLng(rs->Fields()[0].Value()));
    }
    if (command == "list") return "list " + ReportList();
    return "error unknown command: " + line;
}

void Close() {
    if (MDIMain* main = MDIMain::Current()) {
        forms::PostClose(*main);
        forms::DoEvents();
    }
}

int Run(StationInteraction& person) {
    MdlMain::Main();
    if (!startup::Process().g_bStarted) {
        std::cout << "failed" << std::endl;
        return 1;
    }
    forms::DoEvents();
    std::cout << "ready " << MdlMain::GetStationName() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        if (vb::Trim(line).empty()) continue;
        if (vb::Trim(line) == "quit") break;
        std::string reply;
        try {
            reply = Answer(person, line);
        } catch (const vb::Error& e) {
            reply = "error " + e.Description();
        } catch (const std::exception& e) {
            reply = std::string("error ") + e.what();
        }
        std::cout << reply << std::endl;
    }
    Close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string user = "Administrator";
    std::vector<const char*> modelArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--program-folder" || arg == "--machine" || arg == "--user") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--program-folder") forms::App().SetPath(value);
            if (arg == "--machine") win32::System().computerName = value;
            if (arg == "--user") user = value;
        } else {
            modelArgs.push_back(argv[i]);
        }
    }
    forms::SetCommandLine(static_cast<int>(modelArgs.size()), modelArgs.data());
    // The console's pieces and the suite's components, as the console wires them.
    suite::RegisterAll();
    shell::Register();
    shell::Install();
    dashboard::Register();
    shell::SetRefreshDialogFactory([] { return forms::New<analysis::frmRefresh>(); });

    auto person = std::make_unique<StationInteraction>(user);
    StationInteraction& at = *person;
    forms::TheRuntime().SetInteraction(std::move(person));
    try {
        return Run(at);
    } catch (const forms::EndProgram&) {
        return startup::Process().g_bStarted ? 0 : 1;
    }
}
