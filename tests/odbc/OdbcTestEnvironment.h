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
// FreeTDS under a name of our own, whatever the machine registered.
inline constexpr char16_t kFreeTdsDriver[] = u"Quillmere FreeTDS";
// A data source of that driver on 127.0.0.1 that names no TDS version.
inline constexpr char16_t kFreeTdsDsn[] = u"QuillmereTds";

struct OdbcTestSetup {
  std::filesystem::path directory;    // holds the ini files and the DSN's database
  std::filesystem::path dsnDatabase;  // the database file the DSN names
  std::filesystem::path freeTdsDriver;  // FreeTDS's library, empty when it is not installed
  std::string failure;                // why the set-up is unusable, empty when fine
};

// Filled in by the test program's environment before the first test.
const OdbcTestSetup& odbcTestSetup();

}  // namespace quillmere::test
