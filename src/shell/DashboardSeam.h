// How the main window reaches the dashboard, which lives above the shell: the program registers a maker of
// dashboards, and the main window calls only what it needs of one through this interface.
#pragma once

#include <functional>
#include <memory>

namespace forms {
class Form;
}

namespace shell {

// The dashboard as the main window sees it. The dashboard window implements it beside forms::Form, so
// that the main window can tell it apart from the sub-application windows among its children.
class DashboardSeam {
public:
    virtual ~DashboardSeam() = default;
    // The dashboard's window (an MDI child designed to show maximised).
    virtual forms::Form& DashboardForm() = 0;
    // The report import of the dashboard, with its re-login when something was imported.
    virtual void imgImport_Click() = 0;
    // The report settings dialog, with its re-login when the settings were saved.
    virtual void SetReport() = 0;
};

// Makes a new, not yet loaded dashboard; a re-login asks for a fresh one each time.
using DashboardFactory = std::function<std::shared_ptr<DashboardSeam>()>;

// The program installs the real dashboard; tests install a fake one.
void SetDashboardFactory(DashboardFactory factory);
// The dashboard shown last (it may have been unloaded since), or null.
std::shared_ptr<DashboardSeam> CurrentDashboard();
// The dashboard whose window this is, or null.
DashboardSeam* AsDashboard(forms::Form* form);

// Makes the refresh-settings dialog, which the main window shows modally from its menu.
using RefreshDialogFactory = std::function<std::shared_ptr<forms::Form>()>;
void SetRefreshDialogFactory(RefreshDialogFactory factory);

}  // namespace shell
