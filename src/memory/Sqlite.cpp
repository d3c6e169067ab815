/*
 * Runs SQL through SQLite's C API and turns failing result codes into exceptions with the text
 * Message builds. A Statement is prepared once, then bound, stepped and reset in rounds, its
 * columns read while a row is there. Reader and Transaction begin their transaction in the
 * constructor, and their destructors end it.
 */
#include "memory/Sqlite.h"

namespace tavorin::memory::sql {

std::string Message(sqlite3* db, int rc, const std::string& path)
{
    const char* reason = nullptr;
    // The low byte is the primary code, so extended codes share its case: SQLITE_IOERR_WRITE, 778,
    // gives 10, SQLITE_IOERR.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            reason = "他のTavorinなどが使用中です";
            break;
        case SQLITE_READONLY:
            reason = "読み取り専用です";
            break;
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            reason = "開けません (アクセス権またはフォルダを確認して下さい)";
            break;
        case SQLITE_FULL:
            reason = "ディスクの空きがありません";
            break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            reason = "データベースが壊れています";
            break;
        case SQLITE_IOERR:
            // A file that may not grow fails as a write error, not as FULL.
            reason = "読み書きに失敗しました (ディスクの空きを確認して下さい)";
            break;
        default:
            break;
    }
    std::string text = "ハッシュ履歴を使えません: " + path + " (";
    text += reason ? reason : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return text + ")";
}

void Throw(sqlite3* db, int rc, const std::string& path)
{
    const std::string message = Message(db, rc, path);
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) throw CorruptError(message);
    throw base::Error(message);
}

Statement::Statement(sqlite3* db, std::string_view sql, const std::string& path)
    : db_(db), path_(path)
{
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) Throw(db, rc, path);
}

void Statement::Bind(int index, std::string_view bytes)
{
    // An empty view still binds a zero-length BLOB, never NULL.
    static const char kEmpty = 0;
    Check(db_,
          sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kEmpty : bytes.data(), bytes.size(),
                              SQLITE_STATIC),
          path_);
}

void Statement::BindText(int index, std::string_view utf8)
{
    Check(db_,
          sqlite3_bind_text64(stmt_, index, utf8.data(), utf8.size(), SQLITE_STATIC, SQLITE_UTF8),
          path_);
}

void Statement::Bind(int index, std::int64_t value)
{
    Check(db_, sqlite3_bind_int64(stmt_, index, value), path_);
}

void Statement::BindNull(int index) { Check(db_, sqlite3_bind_null(stmt_, index), path_); }

bool Statement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Ends the failed run so that the statement can be bound again. sqlite3_reset reports the
    // step's error once more, so Throw still finds its message on the connection.
    sqlite3_reset(stmt_);
    Throw(db_, rc, path_);
}

void Statement::Reset()
{
    // Every caller binds every value again, so the old ones stay bound.
    sqlite3_reset(stmt_);
}

std::string_view Statement::Bytes(int column) const
{
    // The view points into SQLite's memory and ends with the next Step or Reset. NULL and a
    // zero-length BLOB both come back empty; IsNull tells them apart.
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    if (!data || size <= 0) return {};
    return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// Runs each statement of sql in turn and stops at the first failure; outside a transaction, the
// ones before it stay done.
void Exec(sqlite3* db, const char* sql, const std::string& path)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Throw(db, rc, path);
}

Reader::Reader(const std::string& path)
{
    const int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK) Throw(db, rc, path);
        sqlite3_busy_timeout(db, 2000);
        // Reads through the mapping spare a copy of every page touched.
        Exec(db, "PRAGMA mmap_size=4294967296", path);
        // A plain BEGIN takes no snapshot yet: the first read does.
        Exec(db, "BEGIN", path);
    } catch (...) {
        // The destructor does not run when the constructor throws, and a failed open can still
        // hand out a connection.
        sqlite3_close_v2(db);
        throw;
    }
}

Transaction::Transaction(sqlite3* db, const std::string& path) : db_(db), path_(path)
{
    // Takes the write lock at once, so what the transaction reads cannot be changed by another
    // writer before it writes.
    Exec(db, "BEGIN IMMEDIATE", path);
}

Transaction::~Transaction()
{
    if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit()
{
    Exec(db_, "COMMIT", path_);
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    open_ = false;
}

}  // namespace tavorin::memory::sql
