// What the ODBC provider hands to SQLDriverConnectW.
//
// An ODBC string (Driver=..., DSN=..., FileDSN=...) goes to the driver
// manager exactly as the client wrote it. Clients written against ADO pass
// OLE DB strings for SQL Server (Provider=SQLOLEDB, SQLNCLI*, MSOLEDBSQL);
// those are rewritten key by key into the ODBC keywords of SQL Server's
// drivers, with the driver named by the string's "ODBC Driver" key, else by
// the environment variable QUILLMERE_ODBC_DRIVER, else by the platform's
// usual one ("ODBC Driver 17 for SQL Server" on Windows, "FreeTDS"
// elsewhere). The password values are kept aside so that no diagnostic text
// can carry them out.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quillmere/Text.h"

namespace quillmere::db {
class ConnectionString;
}

namespace quillmere::db::odbc {

struct OdbcTarget {
  Text connectionString;
  // Every form in which a password may appear in a driver's message.
  std::vector<Text> secrets;
  // From an OLE DB "Connect Timeout"; ODBC sets it as an attribute.
  std::optional<std::uint32_t> loginTimeoutSeconds;
};

// SQLOLEDB, SQLNCLI, SQLNCLI11, MSOLEDBSQL19, ... in any letter case.
bool isSqlServerOleDbProvider(TextView provider);

// A value as an ODBC string writes it: in braces, with } doubled, when it
// holds ; { } or leading or trailing blanks; unchanged otherwise.
Text odbcValue(TextView value);

// The OLE DB string rewritten for the given driver (unless it names its own
// with "ODBC Driver"). Fails on a Connect Timeout that is not a number.
OdbcTarget mapOleDbString(const ConnectionString& cs, TextView defaultDriver);

// QUILLMERE_ODBC_DRIVER when set and not empty, else the platform default.
Text configuredOdbcDriver();

// The target for any string the provider accepts.
OdbcTarget odbcTargetFor(const ConnectionString& cs);

// Every occurrence of every secret replaced by "***".
Text scrubSecrets(Text text, const std::vector<Text>& secrets);

}  // namespace quillmere::db::odbc
