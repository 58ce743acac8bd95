// The console's public class that opens the maker's web pages: the product site, or the forum's sign-in
// page for this company and installation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/Dispatch.h"

inline constexpr const char* kClsMainProgID = "QAVMIRDRptMain.clsMain";
// The setting (beside the product and service sites) that names the forum's sign-in host.
inline constexpr const char* kSignInSiteValue = "SignInSite";
// The setting that holds this installation's identifier.
inline constexpr const char* kInstallationIdValue = "InstallationID";

class clsMain final : public com::Dispatch {
public:
    clsMain();
    std::string ClassName() const override { return "clsMain"; }

    // 1 the sign-in page, 0 the product site, anything else nothing; always False.
    bool LoginQavInternet(int32_t Index);

    // The sign-in address for an installation identifier and a company name, both encoded as query values.
    static std::string SignInAddress(std::string_view host, std::string_view userName,
                                     std::string_view realName);
};
