/*
 * Builds a small SQLite database from one fixed script of tables and rows and reports success as a
 * bool, so a caller can then open the same path as an old file.
 */
#pragma once
// A hash memory file as the first version of the schema wrote it, made with
// that version's own statements: kH1 seen as "a.avi" (size 700) and "b.avi"
// on day 1, kH2 only appended.
#include <sqlite3.h>

#include <string>

namespace tavorin::testing {

// The path must not already hold these tables: the plain CREATE TABLE would fail and the result be
// false.
inline bool WriteVersion1File(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    // The casts matter: SQLite never holds text equal to a blob, so uncast keys would not match
    // ones bound as blobs. The rows agree with each other: the first hash has names 2 and two
    // sightings, the second 0 and none.
    const char* v1 = R"sql(
        PRAGMA journal_mode=WAL;
        CREATE TABLE schema_version(version INTEGER NOT NULL);
        CREATE TABLE captures(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE,
            taken INTEGER NOT NULL);
        CREATE TABLE hashes(hash BLOB PRIMARY KEY, kind INTEGER NOT NULL,
            names INTEGER NOT NULL, name_sig INTEGER, captures BLOB NOT NULL,
            appended INTEGER) WITHOUT ROWID;
        CREATE TABLE sightings(hash BLOB NOT NULL, name BLOB NOT NULL, size BLOB NOT NULL,
            trip BLOB NOT NULL, first_capture INTEGER NOT NULL, last_capture INTEGER NOT NULL,
            PRIMARY KEY(hash, name, size, trip)) WITHOUT ROWID;
        INSERT INTO schema_version(version) VALUES(1);
        INSERT INTO captures VALUES(1, CAST('20260101120000.TXT' AS BLOB), 1767268800);
        INSERT INTO hashes VALUES(CAST('0123456789abcdef0123456789abcdef' AS BLOB), 1, 2, NULL,
            x'01000000', NULL);
        INSERT INTO hashes VALUES(CAST('FEDCBA9876543210FEDCBA9876543210' AS BLOB), 1, 0, NULL,
            x'', 1767441600);
        INSERT INTO sightings VALUES(CAST('0123456789abcdef0123456789abcdef' AS BLOB),
            CAST('a.avi' AS BLOB), CAST('700' AS BLOB), CAST('' AS BLOB), 1, 1);
        INSERT INTO sightings VALUES(CAST('0123456789abcdef0123456789abcdef' AS BLOB),
            CAST('b.avi' AS BLOB), CAST('700' AS BLOB), CAST('' AS BLOB), 1, 1);
    )sql";
    // sqlite3_exec stops at the first failing statement.
    const bool ok = sqlite3_exec(db, v1, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace tavorin::testing
