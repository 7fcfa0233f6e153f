// Every statement of every procedure finds its rows through an index, so a
// lookup costs the same with a thousand items as with a hundred thousand.
// Read straight from SQLite's query planner on the demo database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "quillmere/DemoDatabase.h"
#include "support/TestDatabase.h"

namespace quillmere::test {
namespace {

// Full scans that stay small however large the database grows: a constant
// row, the one-row settings subquery of Drug_Info, the seven counters, and
// the partial index that holds only the requests still pending.
const std::set<std::string> kBoundedScans = {
    "SCAN CONSTANT ROW", "SCAN w", "SCAN tbDocumentCounter", "SCAN r USING INDEX tbPendingRequest_Open"};

void refuse(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_error(ctx, "refused", -1); }

TEST(QueryPlan, NoProcedureScansAGrowingTable) {
  TempDirectory dir;
  const auto path = dir.path() / "Inventory.db";
  const std::u8string name = path.u8string();
  createDemoDatabase(std::string(name.begin(), name.end()));

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(reinterpret_cast<const char*>(name.c_str()), &db), SQLITE_OK);
  sqlite3_create_function(db, "raise_error", 1, SQLITE_UTF8, nullptr, refuse, nullptr, nullptr);

  for (const StoredProcedure& p : inventoryProcedures()) {
    const char* at = p.body.c_str();
    while (*at) {
      sqlite3_stmt* stmt = nullptr;
      const char* tail = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, at, -1, &stmt, &tail), SQLITE_OK) << p.name << ": " << sqlite3_errmsg(db);
      at = tail;
      if (!stmt) continue;
      const std::string statement = sqlite3_sql(stmt);
      sqlite3_finalize(stmt);

      sqlite3_stmt* plan = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + statement).c_str(), -1, &plan, nullptr), SQLITE_OK);
      while (sqlite3_step(plan) == SQLITE_ROW) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        if (detail.rfind("SCAN ", 0) == 0) {
          EXPECT_TRUE(kBoundedScans.count(detail)) << p.name << ": " << detail << "\n" << statement;
        }
      }
      sqlite3_finalize(plan);
    }
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace quillmere::test
