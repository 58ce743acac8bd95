// qav-make-db: builds a fresh SQLite file from an SQL script (the build makes the local file with it).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "suite/catalog/Sqlite.h"

namespace {

constexpr const char* kUsage =
    "usage: qav-make-db SCRIPT.sql OUTPUT\n"
    "Runs the SQL script in one transaction on a new SQLite database and writes it to OUTPUT.\n"
    "OUTPUT is replaced only when the whole script succeeded.\n";

// Reads the whole file as raw bytes; when it cannot be opened, the runtime_error it throws reaches
// main, which reports it and exits with 1.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script is read before any directory or file is made, so a missing script leaves OUTPUT
// untouched; the database is built in OUTPUT.tmp, with any leftover from an earlier run removed
// first.
void Build(const std::filesystem::path& script, const std::filesystem::path& output) {
    std::string sql = ReadFile(script);
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
    auto temp = output;
    temp += ".tmp";
    std::filesystem::remove(temp);
    try {
        {
            // The inner block destroys the transaction and database before the rename below.
            auto db = catalog::db::Database::Open(temp, catalog::db::Database::Mode::Create);
            catalog::db::Transaction tx(db);
            db.Exec(sql);
            tx.Commit();
        }
        std::filesystem::rename(temp, output);
    } catch (...) {
        // The error_code overload keeps a failing remove from throwing over the build's own error,
        // which is then rethrown.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exit codes: 0 for help, 2 for wrong arguments, 1 for a failed build.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 3) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        Build(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "qav-make-db: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
