// qav-ulm-params: the pass-through login parameters for an account set, as another product of the suite
// writes them on the console's command line.
#include <iostream>
#include <string>
#include <string_view>

#include "suite/catalog/Catalogue.h"
#include "suite/ulm/ParamDecoder.h"

namespace {

constexpr const char* kHelp = R"(usage: qav-ulm-params [options]

Writes "ULMParams=<text>;AlgID=<n>" for a login of the user into the account set with the given number of the
account-set catalogue. Pass the line to qav-console to start it in that account set without the login dialog.

Options:
  --number TEXT      account-set number in the catalogue. Default 001.
  --user NAME        user name. Default Administrator.
  --password-stdin   read the password from the first line of standard input (default: empty password).
  --algorithm N      1 Base64, 2 sealed with the installation's key. Default 2.
  --catalogue FILE   the account-set catalogue. Default <data folder>/AccountSets.db.
  -h, --help         this text.
)";

}  // namespace

int main(int argc, char** argv) {
    std::string number = "001", user = "Administrator", password;
    // Without options the line is for user Administrator with an empty password in account set
    // 001, sealed with the installation's key.
    int algorithm = suite::ulm::kSealed;
    std::filesystem::path catalogue = catalog::Catalogue::DefaultPath();
    try {
        for (int i = 1; i < argc; ++i) {
            std::string_view arg = argv[i];
            // value() takes the argument after the option and advances i, so the loop does not
            // read it again; an option given last throws.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " wants a value");
                return argv[++i];
            };
            if (arg == "--number") {
                number = value();
            } else if (arg == "--user") {
                user = value();
            } else if (arg == "--password-stdin") {
                // Only the first line of standard input is read; with empty input the password
                // stays empty.
                std::getline(std::cin, password);
            } else if (arg == "--algorithm") {
                // stoi throws on text that does not start with a number, and the catch below turns
                // that into status 1; trailing text such as "2x" still reads as 2.
                algorithm = std::stoi(value());
            } else if (arg == "--catalogue") {
                catalogue = value();
            } else if (arg == "-h" || arg == "--help") {
                std::cout << kHelp;
                return 0;
            } else {
                throw std::invalid_argument("unknown option " + std::string(arg));
            }
        }
        // Each value runs to the next ";": one inside a value would add an item of its own.
        for (const std::string* v : {&user, &password}) {
            // Only the user and password are checked, because the number is used for the catalogue
            // lookup and never enters the list.
            if (v->find_first_of(";\r\n") != std::string::npos)
                throw std::invalid_argument("user names and passwords cannot hold \";\" or line breaks");
        }
        auto set = catalog::Catalogue::Open(catalogue).FindByNumber(number);
        // An unknown number, or one not found in the catalogue given, ends with status 1.
        if (!set) throw std::invalid_argument("no account set " + number + " in " + catalogue.string());
        std::string list =
            "Username=" + user + ";AcctID=" + std::to_string(set->id) + ";Passwd=" + password + ";";
        std::cout << "ULMParams=" << suite::ulm::EncodeParams(list, algorithm) << ";AlgID=" << algorithm
                  << "\n";
        return 0;
    } catch (const std::exception& e) {
        // Every failure here, whether a bad option, a bad number or a catalogue error, prints one
        // line and ends with status 1.
        std::cerr << "qav-ulm-params: " << e.what() << "\n";
        return 1;
    }
}
