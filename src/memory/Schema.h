#pragma once
// The tables of Tavorin.db and the way from each older schema to the current
// one. A new schema version is one more step at the end of Migrations():
// a function that takes the database from version N to N + 1.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace tavorin::memory::schema {

using Migration = void (*)(sqlite3* db, const std::string& path);

// Step i takes version i + 1 to version i + 2.
const std::vector<Migration>& Migrations();

// The version of the open database: 0 when it holds no table at all (a new
// file), -1 when it holds tables but not ours.
int VersionOf(sqlite3* db, const std::string& path);

// The refusal of a file whose schema is newer than this program's.
[[noreturn]] void ThrowNewer(const std::string& path, int version);

// Makes the tables of version 1 in an empty database, in a transaction of
// its own.
void CreateVersion1(sqlite3* db, const std::string& path);

// Brings the database to the last version of steps: makes version 1 in an
// empty file, then runs the missing steps, each with its version number in
// one write transaction, so a failure leaves the last version that was
// complete. Each transaction reads the version again once it holds the write
// lock: another copy of the program opening the same file at the same moment
// may have made or migrated it meanwhile, and then nothing is done twice.
// Throws CorruptError for a file with tables but not ours, Error for a
// version newer than steps know.
void Migrate(sqlite3* db, const std::string& path, const std::vector<Migration>& steps);

}  // namespace tavorin::memory::schema
