// The console's own command-line options, told apart from the arguments its start-up reads.
#pragma once

#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string unknown;             // an option of ours that we do not know ("--..."), or empty
    std::vector<std::string> model;  // the rest, in order: what the start-up reads ("-Embedding", ...)
};

Options ParseOptions(int argc, const char* const* argv);
std::string HelpText();
// Whether a desktop session is reachable (an X display or a Wayland compositor).
bool DisplayPresent();
// Why the program cannot run from its folder (its local file or its resources are not beside it), or empty.
std::string MissingProgramFiles();

}  // namespace app
