// The shared fixture itself: the database it builds is what tests rely on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "quillmere/Connection.h"
#include "quillmere/Recordset.h"
#include "support/CommandTrace.h"
#include "support/TestDatabase.h"

namespace quillmere::test {
namespace {

TEST(TestDatabaseFixture, BuildsTablesAndRemovesItsDirectory) {
  std::filesystem::path dir;
  {
    TestDatabase db;
    dir = db.directory();
    EXPECT_TRUE(std::filesystem::exists(db.path()));
    db.procedure("Drug_Info", "SELECT ?1 AS v");
    db.procedure("drug_info", "SELECT ?2 AS v");  // same name: replaced
    db.setSwitch("88", 1);
    db.setSwitch("89", u"True");
    db.setSwitchNull("90");
    db.exec("CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    EXPECT_THROW(db.exec("SELECT nosuchcolumn FROM t"), std::runtime_error);
    EXPECT_EQ(db.connectionString(), u"Provider=SQLite;Data Source=" + db.path().u16string());

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.path().string().c_str(), &raw), SQLITE_OK);
    auto scalar = [&](const char* sql) {
      sqlite3_stmt* st = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &st, nullptr), SQLITE_OK) << sql;
      EXPECT_EQ(sqlite3_step(st), SQLITE_ROW) << sql;
      std::string v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
      return v;
    };
    EXPECT_EQ(scalar("SELECT count(*) || ':' || body FROM procedures"), "1:SELECT ?2 AS v");
    EXPECT_EQ(scalar("SELECT group_concat(IDKey || '=' || typeof(KeyValue), ',') FROM "
                     "(SELECT * FROM tbInvSwitch ORDER BY IDKey)"),
              "88=integer,89=text,90=null");
    sqlite3_close(raw);
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(TestDatabaseFixture, EachFixtureHasItsOwnFile) {
  TestDatabase a, b;
  EXPECT_NE(a.path(), b.path());
}

TEST(CommandTraceFixture, RecordsEveryCommandOfEveryConnectionWhileAlive) {
  TestDatabase db;
  db.procedure("Echo", "SELECT ?1 AS v");
  auto a = makeRef<Connection>();
  auto b = makeRef<Connection>();
  a->Open(db.connectionString());
  b->Open(db.connectionString());
  const Text call = Text(u"Inventory.dbo.Echo 'x''\0y' ", 27);
  {
    CommandTrace trace;
    a->Execute(call);
    b->Execute(u"select 1");
    EXPECT_EQ(trace.commands(), (std::vector<Text>{call, u"select 1"}));
    trace.clear();
    EXPECT_TRUE(trace.commands().empty());
  }
  CommandTrace later;
  a->Execute(u"select 2");
  EXPECT_EQ(later.commands(), std::vector<Text>{u"select 2"});
}

}  // namespace
}  // namespace quillmere::test
