#pragma once
// A thin layer over the SQLite C API: statements that finalize themselves,
// values bound (never spliced into the SQL), and SQLite's result codes turned
// into the program's one error type with a message in Japanese.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Error.h"

namespace tavorin::memory::sql {

// The database file is not a database, is truncated or damaged: the caller
// may move it aside and start afresh.
class CorruptError : public base::Error {
public:
    using Error::Error;
};

// The message for a failed call on the database at path; rc the result code.
std::string Message(sqlite3* db, int rc, const std::string& path);
// Throws CorruptError or Error for rc; path names the database.
[[noreturn]] void Throw(sqlite3* db, int rc, const std::string& path);
inline void Check(sqlite3* db, int rc, const std::string& path)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) Throw(db, rc, path);
}

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql, const std::string& path);
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Bytes are bound as BLOBs: CP932 text is not UTF-8 and must come back
    // exactly as it went in. The view must stay valid until the next Reset.
    void Bind(int index, std::string_view bytes);
    // For comparisons with SQLite's own TEXT (names in its schema table).
    void BindText(int index, std::string_view utf8);
    void Bind(int index, std::int64_t value);
    void BindNull(int index);
    // True while a row is there; false when done.
    bool Step();
    void Reset();

    std::string_view Bytes(int column) const;
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    const std::string& path_;
};

// A read-only connection of a worker thread's own: the log lets readers run
// side by side. All its reads see one snapshot of the file, so that a row a
// merge moves between the tiers meanwhile is seen in one of them.
struct Reader {
    explicit Reader(const std::string& path);
    ~Reader() { sqlite3_close_v2(db); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    sqlite3* db = nullptr;
};

// Runs statements without values (schema, pragmas, transaction control).
void Exec(sqlite3* db, const char* sql, const std::string& path);

// BEGIN IMMEDIATE on construction, ROLLBACK unless Commit() was called.
class Transaction {
public:
    Transaction(sqlite3* db, const std::string& path);
    ~Transaction();
    void Commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    sqlite3* db_;
    const std::string& path_;
    bool open_ = true;
};

}  // namespace tavorin::memory::sql
