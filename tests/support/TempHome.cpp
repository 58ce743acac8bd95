// Temporary home folder fixture.
#include "support/TempHome.h"

#include <random>
#include <string>

#include "win32/Paths.h"

namespace qavtest {

TempHome::TempHome() {
    std::random_device rd;
    // Two random_device draws are joined so that the folder name is unlikely to clash with another
    // test's.
    path_ =
        std::filesystem::temp_directory_path() / ("qav-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
    win32::paths::SetHome(path_);
}

TempHome::~TempHome() {
    win32::paths::SetHome(std::nullopt);
    std::error_code ec;
    // Owner permissions are added back to the folder itself first, so that a test which made it
    // read-only does not stop its removal; errors are ignored.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

}  // namespace qavtest
