// The ODBC set-up of the test program: a temporary odbcinst.ini that
// registers Debian's SQLite ODBC driver under kTestDriver and the scripted
// driver of tests/odbc/driver under kScriptDriver, and an odbc.ini
// with the DSN kTestDsn, both in a directory of their own that ODBCSYSINI
// and ODBCINI point at before the first ODBC call of the process. Drivers
// already registered on the machine stay reachable by name (the SQL Server
// tests need them).
#pragma once

#include <filesystem>
#include <string>

#include "quillmere/Text.h"

namespace quillmere::test {

inline constexpr char16_t kTestDriver[] = u"Quillmere SQLite3";
inline constexpr char16_t kTestDsn[] = u"QuillmereTest";
inline constexpr char16_t kScriptDriver[] = u"Quillmere Script";

struct OdbcTestSetup {
  std::filesystem::path directory;    // holds the ini files and the DSN's database
  std::filesystem::path dsnDatabase;  // the database file the DSN names
  std::string failure;                // why the set-up is unusable, empty when fine
};

// Filled in by the test program's environment before the first test.
const OdbcTestSetup& odbcTestSetup();

}  // namespace quillmere::test
