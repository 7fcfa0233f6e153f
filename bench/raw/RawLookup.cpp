// One item lookup as a whole process, written by hand: what the
// command-line host's `lookup` does, without the component. It opens the
// database with the component's connection settings, runs the seven
// statements of the item lookup (the stored bodies, as the procedure host
// runs them) in one read transaction, and prints every column of every row
// as "name: value", one a line.
//
//   quillmere_raw_lookup DATABASE ITEM LOCATION
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "db/sqlite/SqliteProvider.h"

namespace {

sqlite3* db = nullptr;

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

void refuse(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_error(ctx, "refused", -1); }

sqlite3_stmt* prepare(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) die(sql.c_str());
  return s;
}

std::string body(const char* procedure) {
  sqlite3_stmt* s = prepare("SELECT body FROM procedures WHERE name = ?1");
  sqlite3_bind_text(s, 1, procedure, -1, SQLITE_STATIC);
  if (sqlite3_step(s) != SQLITE_ROW) die(procedure);
  std::string text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  return text;
}

// Runs one statement with text arguments, prints its first row, and hands
// it back by column name (the keys of the next lookups).
std::map<std::string, std::string> run(const std::string& sql, std::initializer_list<std::string> args) {
  sqlite3_stmt* s = prepare(sql);
  int i = 0;
  for (const std::string& a : args) sqlite3_bind_text(s, ++i, a.data(), static_cast<int>(a.size()), SQLITE_STATIC);
  std::map<std::string, std::string> found;
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const char* name = sqlite3_column_name(s, c);
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
      std::printf("%s: %s\n", name, value ? value : "");
      found[name] = value ? value : "";
    }
  } else if (rc != SQLITE_DONE) {
    die("step");
  }
  sqlite3_finalize(s);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DATABASE ITEM LOCATION\n", argv[0]);
    return 2;
  }
  using namespace quillmere::db::sqlite;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | kConnectionOpenFlags, nullptr) != SQLITE_OK) die("open");
  sqlite3_busy_timeout(db, 5000);
  sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
  sqlite3_exec(db, kConnectionPragmas, nullptr, nullptr, nullptr);
  sqlite3_create_function(db, "raise_error", 1, SQLITE_UTF8, nullptr, refuse, nullptr, nullptr);

  const std::string item = argv[2], location = argv[3];
  const std::string switchSql = "select ifnull(KeyValue,0) as KeyValue from tbInvSwitch where IDKey = ";
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  auto found = run(body("Drug_Info"), {item, location});
  if (found.empty()) return 3;
  run(body("Drug_GenericInfo"), {found["GenericCode"]});
  run(body("Drug_ItemClassInfo"), {found["ItemClassification"]});
  const bool longForm = run(switchSql + "'89'", {})["KeyValue"] == "1";
  auto stock = longForm ? run(body("Drug_Invent"), {location, found["DrugCode"], "", "False"})
                        : run(body("Drug_Invent"), {location, found["DrugCode"]});
  run(body("Drug_Location"), {stock["LocationCode"]});
  run(switchSql + "'88'", {});
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return 0;
}
