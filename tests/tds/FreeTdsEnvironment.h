// The ODBC set-up of the TDS tests: a temporary odbcinst.ini that registers
// Debian's FreeTDS driver under the name "FreeTDS" (the name the
// connection strings of TdsServer::odbcString use) and an odbc.ini with one
// data source of it, with ODBCSYSINI and ODBCINI pointing at them before
// the first ODBC call of the process, and
// FREETDSCONF pointing at an empty freetds.conf of its own, so that the
// machine's FreeTDS and ODBC settings cannot change what the tests see.
#pragma once

#include <filesystem>
#include <string>

#include "quillmere/Text.h"

namespace quillmere::test::tds {

// A data source in that odbc.ini: FreeTDS on 127.0.0.1, TDS 7.4 and the
// Inventory database, no port (a string gives the test server's).
inline constexpr char16_t kFreeTdsDsn[] = u"InventoryTds";

struct FreeTdsSetup {
  std::filesystem::path directory;  // holds the ini files
  std::filesystem::path driver;     // libtdsodbc.so
  std::string failure;              // why the set-up is unusable, empty when fine
};

// Filled in by the test program's environment before the first test.
const FreeTdsSetup& freeTdsSetup();

// QUILLMERE_FREETDS_DRIVER, or libtdsodbc.so in the usual places of
// Debian (multiarch), other distributions and local builds.
std::filesystem::path findFreeTdsDriver();

}  // namespace quillmere::test::tds
