// TestDatabase: a fresh embedded database for one test.
//
// Every test builds exactly the procedures and rows it needs in a database
// file of its own, in a temporary directory that goes away with the fixture.
// The file already holds the two tables every command of the component may
// reach: `procedures` (the procedure host's bodies) and `tbInvSwitch`.
// The fixture talks to SQLite directly, not through the component, so that
// a fault in the provider cannot hide behind the set-up.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/Printers.h"
#include "quillmere/Text.h"
#include "quillmere/Variant.h"

struct sqlite3;

namespace quillmere::test {

// A directory of its own under the system's temporary directory, removed
// with everything in it at the end of its life.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  std::filesystem::path path_;
};

class TestDatabase {
 public:
  // encoding: the database's text encoding, "UTF-8" or "UTF-16le".
  explicit TestDatabase(std::string_view encoding = "UTF-8");
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // Runs SQL (several statements allowed); a failure fails the test set-up
  // with SQLite's message (throws std::runtime_error).
  void exec(std::string_view sqlUtf8);
  void exec(TextView sql);

  // Stores a procedure body (insert or replace): SQLite SQL with ?1..?n.
  void procedure(std::string_view name, std::string_view bodyUtf8);
  void procedure(TextView name, TextView body);

  // Sets a row of tbInvSwitch. The value is stored by its type: integers
  // and booleans as integer, doubles as real, text as text, Null as NULL.
  void setSwitch(std::string_view key, const Variant& value);
  void setSwitchNull(std::string_view key);

  // "Provider=SQLite;Data Source=<path>"
  Text connectionString() const;
  const std::filesystem::path& path() const noexcept { return path_; }
  const std::filesystem::path& directory() const noexcept { return dir_.path(); }

 private:
  TempDirectory dir_;  // first: outlives the database file
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

}  // namespace quillmere::test
