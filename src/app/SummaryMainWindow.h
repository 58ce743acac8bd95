// The main window until the shell provides it: a short account of the session the start-up opened.
#pragma once

#include <ostream>

#include "startup/MainWindowSeam.h"

namespace app {

class SummaryMainWindow final : public startup::MainWindowSeam {
public:
    explicit SummaryMainWindow(std::ostream& out) : out_(out) {}
    // Writes the product title, the account set and the user of the login.
    void Show() override;

private:
    std::ostream& out_;
};

}  // namespace app
