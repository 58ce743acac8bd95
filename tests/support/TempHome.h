// A throw-away home folder for one test: every per-user file the code writes lands in it.
#pragma once

#include <filesystem>

namespace qavtest {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qavtest
