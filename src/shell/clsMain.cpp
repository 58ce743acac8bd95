// The web sign-in class: the product site, or the forum's sign-in page for this company and installation.
#include "shell/clsMain.h"

#include <algorithm>
#include <cctype>

#include "runtime/Conversion.h"
#include "runtime/Strings.h"
#include "startup/MMTS.h"
#include "startup/modFunction.h"
#include "suite/common/ObjectFactory.h"
#include "suite/zpl/ZPLGlobal.h"
#include "win32/Shell.h"
#include "win32/Window.h"

namespace {

// Profile object created to read the company name for the sign-in address.
inline constexpr const char* kSystemProfileProgID = "QAVNQSBase.SystemProfile";

// Reads a named value under modFunction::kWebKey and trims it. The value stays empty if nothing is
// read.
std::string Setting(const char* valueName) {
    std::string value;
    vb::Step(
        [&] { zpl::ZPLGlobal::Instance()->Registry()->GetValue(modFunction::kWebKey, valueName, value); });
    return vb::Trim(value);
}

// The setting's scheme and host, when it names a plain web site; "" otherwise, so that the shell is never
// handed anything but a web address.
std::string SiteRoot(const std::string& setting) {
    const size_t schemeEnd = setting.find("://");
    if (schemeEnd == std::string::npos) return {};
    const std::string scheme = vb::LCase(setting.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") return {};
    const size_t hostStart = schemeEnd + 3;
    // When none of "/?#" follows, find_first_of yields npos, so substr takes the rest of the
    // setting as host.
    const std::string host = setting.substr(hostStart, setting.find_first_of("/?#", hostStart) - hostStart);
    // The host is rejected if empty or if it contains a control byte, space, DEL, backslash or
    // double quote. A port or user part stays in the host.
    const bool plain = !host.empty() && std::none_of(host.begin(), host.end(), [](unsigned char c) {
        return c <= 0x20 || c == 0x7F || c == '\\' || c == '"';
    });
    return plain ? scheme + "://" + host : std::string();
}

// A query value: everything but unreserved characters is percent-encoded (UTF-8 bytes).
std::string EncodeQueryValue(std::string_view text) {
    // Uppercase hex digits are used, so the byte 0x20 becomes "%20".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Iterating as unsigned char keeps bytes of 0x80 and above positive for isalnum and for the
    // shift. For example, "a b" becomes "a%20b".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

// The first argument is converted with CLng, and the Boolean result is returned as a Variant.
clsMain::clsMain() {
    Method("LoginQavInternet",
           [this](com::Args& a) { return vb::Variant(LoginQavInternet(vb::CLng(a[0]))); });
}

std::string clsMain::SignInAddress(std::string_view host, std::string_view userName,
                                   std::string_view realName) {
    return std::string(host) + "/qavpro/login.do?userName=" + EncodeQueryValue(userName) +
           "&realName=" + EncodeQueryValue(realName);
}

// Index 1 gathers the installation id, the company name and the site in separate steps. If the
// site setting is not a plain http or https address, address stays empty and nothing is opened.
bool clsMain::LoginQavInternet(int32_t Index) {
    if (Index == 1) {
        std::string installation;
        vb::Step([&] { installation = Setting(kInstallationIdValue); });
        std::string company;
        vb::Step([&] {
            com::Object profile = common::ObjectFactory::Instance()->CreateByProgID(kSystemProfileProgID);
            // The company name comes from the profile's section "General", key "CompanyName", for
            // the current connection's property string.
            company = vb::CStr(profile.call("GetProfile", MMTS::GetPropsString(), "General", "CompanyName"));
        });
        std::string address;
        vb::Step([&] {
            const std::string host = SiteRoot(Setting(kSignInSiteValue));
            // The installation id fills userName and the company fills realName.
            if (!host.empty()) address = SignInAddress(host, installation, company);
        });
        vb::Step([&] {
            if (!address.empty()) win32::ShellExecute(0, "open", address, "", "", win32::SW_SHOWNORMAL);
        });
    } else if (Index == 0) {
        // Index 0 leaves the product site to modFunction::OpenWebLink with argument 0.
        modFunction::OpenWebLink(0);
    }
    return false;
}
