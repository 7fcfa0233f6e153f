// Provider: what the platform layer needs from a database.
//
// The Connection hands every command text to its provider unchanged, and a
// call the component built (CommandText) as that builder; the provider runs
// it and returns the rows of the first result that has columns (row counts
// and empty results before it are skipped), or null when the command
// produced no such result. Failures raise quillmere::Error with a stable
// number and a description that never holds a password.
#pragma once

#include <memory>

#include "db/CommandText.h"
#include "db/ResultTable.h"
#include "quillmere/Text.h"

namespace quillmere::db {

class Provider {
 public:
  virtual ~Provider() = default;
  virtual ResultPtr execute(TextView commandText) = 0;
  // A provider that reads procedure calls itself may take the built call's
  // parts instead of its text; it answers exactly as the text would.
  virtual ResultPtr call(const CommandText& command) { return execute(command.str()); }

  // Between these two, the commands that only read see one state of the
  // database (Connection::ReadSnapshot). A provider whose every command has
  // its own view already, as a server's does, keeps them as they are.
  virtual void beginReadSnapshot() {}
  virtual void endReadSnapshot() noexcept {}
};

// Chooses and opens the provider that the connection string names:
// "Provider=SQLite;Data Source=<path>" the embedded one, an ODBC or OLE DB
// style string the ODBC provider. Anything else fails with a clear error.
std::unique_ptr<Provider> openProvider(const Text& connectionString);

// The two providers, opened from a parsed string (ConnectionString.h).
class ConnectionString;
std::unique_ptr<Provider> openSqliteProvider(const ConnectionString& cs);
#if QUILLMERE_HAVE_ODBC
std::unique_ptr<Provider> openOdbcProvider(const ConnectionString& cs);
#endif

// Error numbers the providers raise, as ADO clients know them.
inline constexpr std::int32_t kErrProviderFailure = static_cast<std::int32_t>(0x80004005u);  // E_FAIL
inline constexpr std::int32_t kErrCommandFailed = static_cast<std::int32_t>(0x80040E14u);  // DB_E_ERRORSINCOMMAND

}  // namespace quillmere::db
