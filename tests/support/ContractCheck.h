// What every way of reaching the demo database must give the database
// check: each item of the contract checked and holding, and the tables
// unchanged after. The embedded provider's tests use it directly; a test
// over another provider or server (ODBC, the TDS test server) passes its
// own connection string to the demo database behind it.
#pragma once

#include <filesystem>
#include <string>

#include "quillmere/DatabaseCheck.h"
#include "quillmere/Text.h"

namespace quillmere::test {

// The number of items a report of the whole contract holds.
std::size_t contractItemCount();

// Every row of every table of the SQLite file, each value quoted by SQLite
// (a changed type shows as well as a changed value), rows sorted.
std::string sqliteTablesDump(const std::filesystem::path& file);

// Checks the database behind connectionString and expects every item to
// hold; `file` is the SQLite file behind it, whose tables must be the same
// after the check.
contract::CheckReport expectCheckHolds(const Text& connectionString, const std::filesystem::path& file,
                                       const contract::CheckOptions& options = {});

}  // namespace quillmere::test
