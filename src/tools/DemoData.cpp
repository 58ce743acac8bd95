// The demo account set as a whole: checking the options, writing the set to a temporary file through the
// SQLite writer, moving it into place and registering it; and the date and path helpers of the tool.
#include "tools/DemoData.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "suite/catalog/Catalogue.h"
#include "tools/DemoBasics.h"
#include "tools/DemoGenerator.h"
#include "tools/PostgresSink.h"
#include "tools/SqliteSink.h"
#include "tools/ThreadedSink.h"
#include "win32/Paths.h"

namespace demodata {

using namespace std::chrono;

std::optional<year_month_day> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (std::size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (text[i] - '0');
        }
    year_month_day date{year(parts[0]), month(static_cast<unsigned>(parts[1])),
                        day(static_cast<unsigned>(parts[2]))};
    if (!date.ok() || parts[0] < 1900) return std::nullopt;
    return date;
}

std::string FormatDate(year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string DefaultDatabaseName(std::string_view number) {
    std::string name = "QAVDEMO";
    for (char c : number)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') name += c;
    return name;
}

std::filesystem::path DefaultAccountFile(std::string_view databaseName) {
    return win32::paths::DataDir() / "accounts" / (std::string(databaseName) + ".db");
}

// This run's temporary file beside the target: "<file>.tmp.<process id>", so that runs on one target never
// write into each other's file. A run that was killed leaves its temporary behind (and the files of its
// parts, "<temporary>.part<n>"); each run removes those whose writer is gone (and the plain "<file>.tmp" of
// earlier versions).
std::filesystem::path TemporaryFor(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".tmp";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::string rest = name.substr(prefix.size());
        // The companions of a killed run's file go with it, and the files of its parts (".part<n>").
        for (const std::string_view companion : kCompanionSuffixes)
            if (rest.size() > companion.size() && rest.ends_with(companion))
                rest.resize(rest.size() - companion.size());
        if (const std::size_t part = rest.rfind(".part");
            part != std::string::npos && part + 5 < rest.size() &&
            rest.find_first_not_of("0123456789", part + 5) == std::string::npos)
            rest.resize(part);
        bool stale = rest.empty();
        if (rest.size() > 1 && rest[0] == '.' &&
            rest.find_first_not_of("0123456789", 1) == std::string::npos && rest.size() < 12) {
            const long pid = std::stol(rest.substr(1));
            stale = pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        }
        std::error_code ignored;
        if (stale) std::filesystem::remove(entry.path(), ignored);
    }
    return file.parent_path() / (prefix + "." + std::to_string(::getpid()));
}

void RefuseIfInUse(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Every connection to a set in write-ahead mode holds a shared lock on it as long as it is open; one in
    // the middle of a transaction holds one on a set of the older mode. Either keeps this lock out.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
        throw std::runtime_error(file.string() + " is open in another program; close it there first");
}

void ReplaceAccountFile(const std::filesystem::path& made, const std::filesystem::path& file) {
    RefuseIfInUse(file);
    // The log, its index or the rollback journal of the file replaced belong to its old content: left beside
    // the new file, the engine would take them for the new one's and write old pages into it.
    for (const std::string_view companion : kCompanionSuffixes) {
        std::filesystem::path old = file;
        old += std::string(companion);
        std::filesystem::remove(old);
    }
    std::filesystem::rename(made, file);
}

namespace {

int RegisterSet(const Options& options, const catalog::NewAccountSet& entry) {
    if (!options.registerInCatalogue) return 0;
    auto catalogue = catalog::Catalogue::Open(options.catalogue.empty() ? catalog::Catalogue::DefaultPath()
                                                                        : options.catalogue);
    return catalogue.Register(entry).id;
}

// A set on a server: loaded over several connections, and dropped again when anything fails, so that only a
// complete set is ever kept (PostgresSink.h says how).
Result GenerateOnServer(const Options& options, Day today, Day start) {
    catalog::NewAccountSet entry{options.number,           options.name, options.company,
                                 options.server->database, {},           options.server->server};
    catalog::Validate(entry);  // refuse what the catalogue would refuse before spending time on the set
    Result result;
    {
        // The sink copies on threads of its own.
        PostgresSink server(*options.server);
        RowWriter out(server);
        result = Generator(options, out, today, start).Run();
        server.Finish();
    }
    result.accountSetId = RegisterSet(options, entry);
    return result;
}

}  // namespace

Result Generate(const Options& options) {
    if (!options.today.ok()) throw std::invalid_argument("today is not a calendar day");
    Day today = ToDay(options.today);
    Day start = options.start ? ToDay(*options.start) : ToDay(options.today.year() / January / 1);
    start =
        ToDay(FromDay(start).year() / FromDay(start).month() / 1);  // the books open on a period's first day
    if (start > today) throw std::invalid_argument("the books must start on or before today");
    if (today - start > 3660)
        throw std::invalid_argument("the books may start at most ten years before today");
    if (options.documents < kMinimumDocuments)
        throw std::invalid_argument("at least " + std::to_string(kMinimumDocuments) +
                                    " documents are needed");
    if (options.weeksAhead < 0 || options.weeksAhead > 52)
        throw std::invalid_argument("weeks ahead must lie between 0 and 52");

    if (options.server) return GenerateOnServer(options, today, start);

    std::string databaseName =
        options.databaseName.empty() ? DefaultDatabaseName(options.number) : options.databaseName;
    auto file = options.out.empty() ? DefaultAccountFile(databaseName) : options.out;
    file = std::filesystem::absolute(file).lexically_normal();
    // Refuse what the catalogue would refuse before spending time on the set.
    catalog::NewAccountSet entry{options.number, options.name, options.company, databaseName, file};
    catalog::Validate(entry);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    RefuseIfInUse(file);  // before the time a set takes to make; checked again when it replaces the file
    const auto temp = TemporaryFor(file);

    Result result;
    try {
        {
            SqliteSink file(temp, options.documents >= kProgressFromDocuments ? options.progress : nullptr);
            ThreadedSink writer(file);
            RowWriter out(writer);
            result = Generator(options, out, today, start).Run();
            writer.Finish();
        }  // closed, its log folded in, before it is moved into place
        ReplaceAccountFile(temp, file);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw;
    }
    result.file = file;

    result.accountSetId = RegisterSet(options, entry);
    return result;
}

}  // namespace demodata
