// Statements run on a scratch account database: the translated text goes to SQLite with the console's own
// functions, and every value of the first result set is read as the console reads it. Each input starts
// from the same fresh copy of the account schema.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ado/Connection.h"
#include "fuzz/FuzzSupport.h"
#include "runtime/Error.h"

namespace {

std::string g_pristine;  // bytes of the fresh account database
std::filesystem::path g_file;
int g_steps = 0;

// Any text is valid SQL to the fuzzer, so a statement may loop or claim memory for ever; such statements are
// cut short here, as they are not what this target looks for. No database but the handle's own one of
// temporary tables can be attached (nor written by VACUUM INTO, which attaches), and that one cannot be
// detached, so nothing is written outside the scratch folder.
int Progress(void*) {
    return ++g_steps > 20000;  // ~20 million virtual machine steps
}

int Limit(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, 1 << 20);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 1);
    sqlite3_progress_handler(db, 1000, Progress, nullptr);
    return SQLITE_OK;
}

void MakePristine() {
    const std::filesystem::path dir = qavfuzz::ScratchDir();
    const std::string schema = qavfuzz::ReadFile(std::filesystem::path(QAV_SOURCE_DIR) / "resources/sql/account_schema.sql");
    const std::filesystem::path file = dir / "pristine.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qavfuzz::Fail("cannot build the scratch account database");
    sqlite3_close(db);
    g_pristine = qavfuzz::ReadFile(file);
    g_file = dir / "AIS20260101.db";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MakePristine();
    sqlite3_hard_heap_limit64(512LL << 20);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(Limit));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    qavfuzz::WriteFile(g_file, g_pristine);
    g_steps = 0;
    auto cn = std::make_shared<ado::Connection>();
    cn->CursorLocation(ado::adUseClient);
    cn->Open("Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=" + g_file.string() +
             ";Initial Catalog=AIS20260101");
    try {
        int32_t affected = 0;
        ado::RecordsetPtr rs = cn->Execute(qavfuzz::AsText(data, size), &affected);
        if (rs->State() == ado::adStateOpen) {
            const int32_t columns = rs->Fields().Count();
            for (; !rs->Eof(); rs->MoveNext())
                for (int32_t i = 0; i < columns; ++i) (void)rs->Fields()[i].Value();
        }
    } catch (const vb::Error&) {
    }
    cn->Close();
    return 0;
}
