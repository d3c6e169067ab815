#pragma once
// The tables of Tavorin.db and the way from each older schema to the current
// one. A new schema version is one more step at the end of Migrations():
// a function that takes the database from version N to N + 1.
#include <sqlite3.h>

#include <string>
#include <vector>

namespace tavorin::schema {

using Migration = void (*)(sqlite3* db, const std::string& path);

// Step i takes version i + 1 to version i + 2.
const std::vector<Migration>& Migrations();

// The version of the open database: 0 when it holds no table at all (a new
// file), -1 when it holds tables but not ours.
int VersionOf(sqlite3* db, const std::string& path);

// Makes the tables of version 1 in an empty database.
void CreateVersion1(sqlite3* db, const std::string& path);

// Runs the steps from version `from` on, each with its version number in one
// transaction, so a failure leaves the last version that was complete.
void Migrate(sqlite3* db, const std::string& path, int from, const std::vector<Migration>& steps);

}  // namespace tavorin::schema
