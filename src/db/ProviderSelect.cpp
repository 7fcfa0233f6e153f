// Choosing the provider that a connection string names.
//
// "Provider=SQLite" opens the embedded database. An ODBC string (Driver=,
// DSN=, FileDSN=), an OLE DB string for SQL Server (Provider=SQLOLEDB,
// SQLNCLI*, MSOLEDBSQL*) or for ODBC itself (Provider=MSDASQL) goes to the
// ODBC provider, which takes the string as the client wrote it. Anything else is refused here, before any driver
// sees it, with the string shown with its secrets masked.
#include <array>

#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "quillmere/Error.h"

namespace quillmere::db {
namespace {

constexpr char16_t kSource[] = u"Quillmere.Connection";

// OLE DB providers of SQL Server, by the start of their name (versions
// follow: "SQLOLEDB.1", "SQLNCLI11", "MSOLEDBSQL19").
constexpr std::array<TextView, 3> kSqlServerProviders{u"SQLOLEDB", u"SQLNCLI", u"MSOLEDBSQL"};

bool namesOdbc(const ConnectionString& cs) {
  if (cs.has({u"Driver", u"DSN", u"FileDSN"})) return true;
  const auto provider = cs.get({u"Provider"});
  if (!provider) return false;
  const Text p = trimSpaces(*provider);
  if (equalsIgnoreCase(p, u"MSDASQL") || startsWithIgnoreCase(p, u"MSDASQL.")) return true;
  for (TextView name : kSqlServerProviders) {
    if (startsWithIgnoreCase(p, name)) return true;
  }
  return false;
}

[[noreturn]] void refuse(Text msg) { throw Error(kErrProviderFailure, kSource, std::move(msg)); }

}  // namespace

std::unique_ptr<Provider> openProvider(const Text& connectionString) {
  const ConnectionString cs = ConnectionString::parse(connectionString);
  if (cs.pairs().empty()) refuse(u"The connection string is empty");
  const auto provider = cs.get({u"Provider"});
  if (provider && equalsIgnoreCase(*provider, u"SQLite")) return openSqliteProvider(cs);
  if (namesOdbc(cs)) {
#if QUILLMERE_HAVE_ODBC
    return openOdbcProvider(cs);
#else
    refuse(u"This build has no ODBC provider for the connection string: " + cs.redacted());
#endif
  }
  refuse(u"The connection string names no provider this component knows "
         u"(Provider=SQLite;Data Source=<file>, or an ODBC or SQL Server string): " +
         cs.redacted());
}

}  // namespace quillmere::db
