// The expectations of a database check (see the header).
#include "support/ContractCheck.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "quillmere/DatabaseContract.h"

namespace quillmere::test {

std::size_t contractItemCount() {
  std::size_t n = 1;  // the switch table
  for (const auto& p : contract::inventoryContract().procedures) n += p.forms.size();
  return n;
}

std::string sqliteTablesDump(const std::filesystem::path& file) {
  const std::u8string name = file.u8string();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(reinterpret_cast<const char*>(name.c_str()), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return {};
  }
  // The server behind a connection may still be ending its session, with
  // the file locked for a moment.
  sqlite3_busy_timeout(db, 10000);
  std::vector<std::string> tables;
  EXPECT_EQ(sqlite3_exec(
      db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
        return 0;
      },
      &tables, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_stmt* quote = nullptr;
  sqlite3_prepare_v2(db, "SELECT quote(?1)", -1, &quote, nullptr);
  std::string dump;
  for (const auto& t : tables) {
    dump += "== " + t + "\n";
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT * FROM \"" + t + "\"").c_str(), -1, &s, nullptr), SQLITE_OK);
    std::vector<std::string> rows;  // sorted: some tables have no rowid to order by
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        sqlite3_bind_value(quote, 1, sqlite3_column_value(s, c));
        sqlite3_step(quote);
        row += reinterpret_cast<const char*>(sqlite3_column_text(quote, 0));
        row += c + 1 < sqlite3_column_count(s) ? "|" : "\n";
        sqlite3_reset(quote);
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    std::sort(rows.begin(), rows.end());
    for (const auto& r : rows) dump += r;
  }
  sqlite3_finalize(quote);
  sqlite3_close(db);
  return dump;
}

contract::CheckReport expectCheckHolds(const Text& connectionString, const std::filesystem::path& file,
                                       const contract::CheckOptions& options) {
  const std::string before = sqliteTablesDump(file);
  contract::CheckReport report = contract::checkDatabase(connectionString, options);
  EXPECT_TRUE(report.holds()) << report.text();
  EXPECT_EQ(report.items.size(), contractItemCount()) << report.text();
  EXPECT_EQ(report.count(contract::ItemStatus::Failed), 0u) << report.text();
  EXPECT_EQ(sqliteTablesDump(file), before) << "the check changed the database";
  return report;
}

}  // namespace quillmere::test
