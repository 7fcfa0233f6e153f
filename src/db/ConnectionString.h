// ConnectionString: "key=value;key=value" as ADO and ODBC write it.
//
// Keys are case-insensitive and trimmed; a value may be wrapped in braces
// {...} (ODBC) or double/single quotes (OLE DB) to carry ';' or '='. The
// original text is kept, since an ODBC string goes to the driver unchanged.
// Nothing here ever prints a value: a Password must never reach an error.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "quillmere/Text.h"

namespace quillmere::db {

class ConnectionString {
 public:
  // Fails with a clear error (that echoes no value) on malformed input.
  static ConnectionString parse(TextView text);
  // Keys and values already apart, as a provider rewrote them: for
  // redacted(), whatever syntax the driver they go to reads.
  static ConnectionString fromPairs(std::vector<std::pair<Text, Text>> pairs);

  const Text& original() const noexcept { return original_; }
  const std::vector<std::pair<Text, Text>>& pairs() const noexcept { return pairs_; }
  // The i-th value as the original text writes it, its quotes or braces
  // included and its outer blanks left out; empty for a string made of pairs.
  TextView writtenValue(std::size_t i) const noexcept;
  // The last value of a key, case-insensitively; several spellings may be
  // given ("Data Source", "Server").
  std::optional<Text> get(std::initializer_list<TextView> keys) const;
  bool has(std::initializer_list<TextView> keys) const { return get(keys).has_value(); }

  // The string with every secret value (Password, Pwd) replaced by "***",
  // for messages; also inside a value that is itself a connection string
  // (Extended Properties="DSN=...;PWD=...").
  Text redacted() const;

  // Pwd, and every key that names a password ("Password", "Old Password",
  // "Jet OLEDB:Database Password") or a secret (Microsoft's driver takes
  // Always Encrypted's client secret as "KeyStoreSecret"), in any letter
  // case.
  static bool isSecretKey(TextView key) noexcept;

 private:
  Text original_;
  std::vector<std::pair<Text, Text>> pairs_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // the values in original_: first, length
};

// A text from elsewhere (a driver's message) with the value of every
// "<secret key>=" it holds replaced by "***": a driver that repeats a
// connection string repeats it as keys and values, so its secrets are found
// by that structure, never by looking for the password's characters (which
// would garble ordinary words and show where those characters stand).
Text redactKeyValueSecrets(TextView text);

}  // namespace quillmere::db
