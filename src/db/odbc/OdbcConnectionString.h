// What the ODBC provider hands to the driver manager to connect.
//
// An ODBC string (Driver=..., DSN=..., FileDSN=...) goes to the driver
// manager as the client wrote it. Clients written against ADO pass OLE DB
// strings: for SQL Server's providers (Provider=SQLOLEDB, SQLNCLI*,
// MSOLEDBSQL*) the string is rewritten key by key into the ODBC keywords of
// SQL Server's drivers, with the driver named by the string's "ODBC Driver"
// key, else the platform's usual one ("ODBC Driver 17 for SQL Server" on
// Windows, "FreeTDS" elsewhere); for the OLE DB provider of ODBC itself
// (Provider=MSDASQL) the ODBC string it carries (Extended Properties, DSN,
// Driver, ...) is taken out.
//
// Three things are added on the way, because without them a client can
// hang for good or lose text:
// - timeouts: the login timeout (Connect Timeout, default 15 s) and the
//   command timeout (Command Timeout, default 30 s), ADO's defaults; they
//   are set as attributes, and these keys never reach the driver;
// - for FreeTDS, which otherwise negotiates the protocol version on its own
//   and then ignores the login timeout, TDS_Version=7.4 unless the string or
//   its data source names a version;
// - for a rewritten OLE DB string to FreeTDS, Port from "host,port" and
//   ClientCharset=UTF-8, unless the string gives its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "quillmere/Text.h"

namespace quillmere::db {
class ConnectionString;
}

namespace quillmere::db::odbc {

inline constexpr std::uint32_t kDefaultLoginTimeoutSeconds = 15;
inline constexpr std::uint32_t kDefaultCommandTimeoutSeconds = 30;
inline constexpr char16_t kDefaultTdsVersion[] = u"7.4";

struct OdbcTarget {
  Text connectionString;  // what goes to the driver manager
  Text shown;             // the same with every password masked, for messages
  std::uint32_t loginTimeoutSeconds = kDefaultLoginTimeoutSeconds;
  std::uint32_t commandTimeoutSeconds = kDefaultCommandTimeoutSeconds;  // 0: no limit
  bool fileDataSource = false;  // the string names a FileDSN
};

// What the driver manager's configuration says of a data source: the
// driver it names (by name or by path) and whether it sets a TDS version.
struct DataSourceInfo {
  Text driver;
  bool namesTdsVersion = false;
};
using DataSourceLookup = std::function<std::optional<DataSourceInfo>(TextView name)>;

// The configuration of the driver manager this process uses (odbc.ini,
// the registry on Windows).
std::optional<DataSourceInfo> configuredDataSource(TextView dsn);
// A file data source (FileDSN=), as the driver manager reads it.
std::optional<DataSourceInfo> fileDataSource(TextView path);

// Where a string's data source is looked up: by name (DSN=) and as a file
// (FileDSN=).
struct DataSources {
  DataSourceLookup named = configuredDataSource;
  DataSourceLookup files = fileDataSource;
};

// SQLOLEDB, SQLNCLI, SQLNCLI11, MSOLEDBSQL19, ... in any letter case.
bool isSqlServerOleDbProvider(TextView provider);
// MSDASQL, MSDASQL.1.
bool isOdbcOleDbProvider(TextView provider);

// FreeTDS, by a driver's name or the path of its library.
bool isFreeTdsDriver(TextView driver);

// A value as an ODBC string writes it: in braces, with } doubled, when it
// holds ; { } or leading or trailing blanks; unchanged otherwise.
Text odbcValue(TextView value);

// The target for any string the provider accepts. Fails, echoing no value,
// on a timeout that is not a whole number of seconds, and naming its key
// on a value the driver would not receive whole.
OdbcTarget odbcTargetFor(const ConnectionString& cs, const DataSources& sources = {});

// The OLE DB string for SQL Server rewritten for the given driver (unless
// it names its own with "ODBC Driver").
OdbcTarget mapOleDbString(const ConnectionString& cs, TextView defaultDriver);

}  // namespace quillmere::db::odbc
