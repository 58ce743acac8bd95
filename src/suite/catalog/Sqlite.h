// A thin RAII layer over the sqlite3 C API for the catalogue and the data tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace catalog::db {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement;

class Database {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    // Opening never creates a file unless asked to: a missing file is an error in the other modes.
    static Database Open(const std::filesystem::path& file, Mode mode);

    // Runs every statement of the text in order.
    void Exec(std::string_view sql);
    Statement Prepare(std::string_view sql);
    std::int64_t Changes() const;
    sqlite3* handle() const { return db_.get(); }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    explicit Database(sqlite3* db) : db_(db) {}
    std::unique_ptr<sqlite3, Closer> db_;
};

// A prepared statement. Bind positions count from 1, column positions from 0; Reset also clears bindings,
// so a statement reused in a loop never carries a value over from the previous row.
class Statement {
public:
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Statement& BindNull(int index);

    // Steps once; true when a row is available.
    bool Step();
    // Steps to the end (an insert or update), then resets for the next use.
    void Run();
    void Reset();

    int ColumnCount() const;
    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    double Double(int column) const;
    std::string Text(int column) const;

private:
    friend class Database;
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    [[noreturn]] void Fail(std::string_view what) const;
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
};

// Begins on construction; rolls back unless Commit was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace catalog::db
