// How start-up reaches the main window, which the shell provides: start-up only asks it to be shown.
#pragma once

namespace startup {

class MainWindowSeam {
public:
    virtual ~MainWindowSeam() = default;
    // Creates the main window when it does not exist yet and shows it modeless; its load runs from here,
    // and an error of that load reaches start-up's caller.
    virtual void Show() = 0;
};

}  // namespace startup
