// qav-demo-data: creates the demo account set and registers it in the account-set catalogue.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "suite/catalog/Catalogue.h"
#include "tools/DemoData.h"

namespace {

// Printed unchanged by main when -h or --help is given, and nothing is generated then. The
// defaults it names are those of demodata::Options and of Parse, and the limits are those Generate
// checks, so a change to any of them belongs here too.
constexpr const char* kHelp = R"(usage: qav-demo-data [options]

Creates a complete demo account set for a small trading company (江临恒远商贸有限公司: office supplies and
equipment) and registers it in the account-set catalogue, replacing an entry with the same number.

The set holds departments, employees, customers, suppliers, materials with units and stock limits, six
warehouses (one of them virtual), the currencies RMB, USD and HKD, the accounting periods, the report
catalogue and users; and, from the start of the books to a few weeks past today, purchase and sales orders,
purchase receipts, sales shipments, other receipts and issues, purchase and sales invoices, receipts and
payments with the receivables and payables ledger, and the money in the bank when the books opened (enough
that cash never goes below zero). Stock balances equal receipts minus issues per material and warehouse,
executed order quantities never exceed the ordered ones, and what partners owe equals the opening balance
plus invoices minus receipts or payments. The same seed and dates give the same set.

Options:
  --documents N         about N documents (orders, stock bills, invoices, receipts, payments); at least 50.
                        A few hundred make a small set for tests, millions a benchmark set. Default 3000.
  --seed S              seed of the generator (a whole number). Default 1.
  --today YYYY-MM-DD    the day the data leads up to; some documents carry this date. Default: the system date.
  --start YYYY-MM-DD    start of the books (the first day of its month is used). Default: January 1 of today's
                        year.
  --weeks-ahead W       documents continue W weeks past today (0 to 52). Default 3.
  --number TEXT         account-set number in the catalogue. Default 001.
  --name TEXT           account-set name. Default 演示账套.
  --company TEXT        company name. Default 江临恒远商贸有限公司.
  --database NAME       database name (letters, digits, '_'), the Initial Catalog of the connection string.
                        Default QAVDEMO followed by the number.
  --out FILE            the account-set file. Default <data folder>/accounts/<database name>.db.
  --server STRING       write the set into an empty database on a PostgreSQL server instead of a file, named
                        by a connection string "Provider=PostgreSQL;Data Source=<host or socket folder>;
                        [Port=..;][User ID=..;][SSL Mode=verify-full;]Initial Catalog=<database>" (see README).
                        The password comes from ~/.pgpass or PGPASSWORD, never from the string.
  --catalogue FILE      the account-set catalogue. Default <data folder>/AccountSets.db.
  --no-register         write the set without registering it.
  --admin-password PW   password of the user Administrator. Default: empty, as small-company suites ship.
  --user-password PW    password of the other demo users (李秀兰, 张伟, 陈刚, 马超). Default: empty.
                        Passwords are stored only as salted Argon2id hashes.
  --if-missing          do nothing when the catalogue already lists this number and its file exists.
  --quiet               no progress or summary output.
  -h, --help            this text.

The data folder is $QAV_HOME/data when QAV_HOME is set, else $XDG_DATA_HOME/qav (~/.local/share/qav).
The set is written to a temporary file and moved into place only when complete; on a server, whatever of
it was loaded is dropped again when the load fails.
)";

// The local calendar day, read through localtime_r. std::tm counts years from 1900 and months from
// 0, so both are shifted before the year_month_day is built.
std::chrono::year_month_day SystemToday() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                       std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)),
                                       std::chrono::day(static_cast<unsigned>(local.tm_mday))};
}

// Turns a failed ParseDate into std::invalid_argument naming the option and the text given; main
// reports that with exit code 2.
std::chrono::year_month_day DateOption(std::string_view name, const std::string& value) {
    auto date = demodata::ParseDate(value);
    if (!date)
        throw std::invalid_argument(std::string(name) + " wants a date YYYY-MM-DD, not \"" + value + "\"");
    return *date;
}

// Parses a non-negative whole number that fills the whole value. "12x" stops after two of three
// characters and is refused; "-5" parses but is below zero and is refused. Ranges beyond sign,
// such as weeks ahead 0 to 52 or at least 50 documents, are checked later by Generate.
template <class T>
T NumberOption(std::string_view name, const std::string& value) {
    std::size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(value, &used);
    } catch (const std::exception&) {
        // std::stoll throws when there are no digits or the number overflows long long; resetting
        // used sends those cases into the same message as trailing text.
        used = 0;
    }
    if (used != value.size() || value.empty() || n < 0)
        throw std::invalid_argument(std::string(name) + " wants a whole number, not \"" + value + "\"");
    return static_cast<T>(n);
}

// The options handed to Generate, plus three flags that only main reads.
struct Command {
    demodata::Options options;
    bool ifMissing = false;
    bool quiet = false;
    bool help = false;
};

// Reads the arguments left to right, so an option given twice keeps its last value.
Command Parse(const std::vector<std::string>& args) {
    Command cmd;
    auto& o = cmd.options;
    // Set before the loop so that --today replaces it and Generate always receives a day.
    o.today = SystemToday();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Consumes the next argument as this option's value by advancing i, whatever it looks
        // like: "--name --quiet" sets the name to "--quiet". A missing last value throws.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(arg + " wants a value");
            return args[++i];
        };
        // Help does not end the loop: an unknown option after -h still ends in an error instead of
        // the help text.
        if (arg == "-h" || arg == "--help")
            cmd.help = true;
        else if (arg == "--documents")
            o.documents = NumberOption<long>(arg, value());
        else if (arg == "--seed")
            o.seed = NumberOption<std::uint64_t>(arg, value());
        else if (arg == "--today")
            o.today = DateOption(arg, value());
        else if (arg == "--start")
            o.start = DateOption(arg, value());
        else if (arg == "--weeks-ahead")
            o.weeksAhead = NumberOption<int>(arg, value());
        else if (arg == "--number")
            o.number = value();
        else if (arg == "--name")
            o.name = value();
        else if (arg == "--company")
            o.company = value();
        else if (arg == "--database")
            o.databaseName = value();
        else if (arg == "--out")
            o.out = value();
        else if (arg == "--server")
            o.server = catalog::ParseServerConnection(value());
        else if (arg == "--catalogue")
            o.catalogue = value();
        else if (arg == "--no-register")
            o.registerInCatalogue = false;
        else if (arg == "--admin-password")
            o.adminPassword = value();
        else if (arg == "--user-password")
            o.userPassword = value();
        else if (arg == "--if-missing")
            cmd.ifMissing = true;
        else if (arg == "--quiet")
            cmd.quiet = true;
        else
            throw std::invalid_argument("unknown option " + arg + " (see --help)");
    }
    // Nothing across options is checked here; Generate refuses unusable combinations and ranges.
    return cmd;
}

// Used for --if-missing. A set on a server counts as present from its catalogue entry alone. A
// file set counts only if its file still exists, so an entry whose file was deleted is generated
// again. Without a catalogue file, nothing is present.
bool AlreadyThere(const demodata::Options& o) {
    auto path = o.catalogue.empty() ? catalog::Catalogue::DefaultPath() : o.catalogue;
    if (!std::filesystem::exists(path)) return false;
    auto set = catalog::Catalogue::Open(path).FindByNumber(o.number);
    return set && (set->server || std::filesystem::exists(set->databaseFile));
}

}  // namespace

// Exit codes: 0 after help, a skipped existing set or a written set; 2 for std::invalid_argument,
// which covers bad options from Parse and from Generate; 1 for any other exception.
int main(int argc, char** argv) {
    // SQLite's memory statistics take a lock on every allocation, and the tool reads none of them.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    // The sqlite3_config call comes before anything else because SQLite accepts such configuration
    // only before the library is initialised.
    try {
        Command cmd = Parse(std::vector<std::string>(argv + 1, argv + argc));
        if (cmd.help) {
            std::cout << kHelp;
            return 0;
        }
        // Checked before any progress callback is set or any file is touched, so an existing set
        // is left entirely alone.
        if (cmd.ifMissing && AlreadyThere(cmd.options)) {
            if (!cmd.quiet)
                std::cout << "qav-demo-data: account set " << cmd.options.number << " already exists\n";
            return 0;
        }
        // Progress goes to standard error, keeping standard output for the summary. Generate
        // passes it on only for sets of at least kProgressFromDocuments documents.
        if (!cmd.quiet) cmd.options.progress = [](const std::string& line) { std::cerr << line << "\n"; };
        auto result = demodata::Generate(cmd.options);
        if (!cmd.quiet) {
            std::cout << "qav-demo-data: " << result.documents << " documents, " << result.lines
                      << " lines in "
                      << (cmd.options.server ? cmd.options.server->database : result.file.string()) << "\n";
            // accountSetId stays 0 with --no-register, so this line is skipped then.
            if (result.accountSetId)
                std::cout << "registered as account set " << cmd.options.number << " (id "
                          << result.accountSetId << ")\n";
        }
        return 0;
    } catch (const std::invalid_argument& e) {
        std::cerr << "qav-demo-data: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "qav-demo-data: " << e.what() << "\n";
        return 1;
    }
}
