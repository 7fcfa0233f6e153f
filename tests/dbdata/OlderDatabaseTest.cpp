// A database made before the lists' indexes existed keeps working, and
// gains them on its first read-write open, in place of the older indexes
// they replace; a read-only open leaves the file as it is.
#include <sqlite3.h>

#include "DemoFixture.h"

namespace quillmere::test {
namespace {

// The indexes added later, each with the older index it replaced, as the
// older database has it.
struct LaterIndex {
  const char* name;
  const char* replaced;
  const char* replacedSql;
};
constexpr LaterIndex kLaterIndexes[] = {
    {"tbStockCard_PatientLedger", nullptr, nullptr},
    {"tbDrug_CodeName", nullptr, nullptr},
    {"tbStockCard_PatientItemQuantity", "tbStockCard_PatientItem",
     "CREATE INDEX tbStockCard_PatientItem ON tbStockCard (IdNum, DrugCode)"},
};

class OlderDatabaseTest : public DemoDatabaseTest {
 protected:
  OlderDatabaseTest() {
    conn_.reset();
    for (const auto& index : kLaterIndexes) {
      raw(std::string("DROP INDEX ") + index.name);
      if (index.replacedSql) raw(index.replacedSql);
    }
  }

  void raw(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(pathUtf8().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  static bool found(Connection& conn, const Text& sql, const char* name) {
    return query(conn, sql + u"'" + fromUtf8(name) + u"'").rows.at(0).at(0) != Variant(std::int32_t{0});
  }
  static bool indexed(Connection& conn, const char* name) {
    return found(conn, u"SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = ", name);
  }
  static bool analyzed(Connection& conn, const char* name) {
    return found(conn, u"SELECT count(*) FROM sqlite_stat1 WHERE idx = ", name);
  }

  // Which of the later indexes, and of those they replace, the file holds.
  static std::string indexes(Connection& conn) {
    std::string out;
    for (const auto& index : kLaterIndexes) {
      for (const char* name : {index.name, index.replaced}) {
        if (name && indexed(conn, name)) out += std::string(" ") + name;
      }
    }
    return out;
  }
  // What indexes() shows before the first read-write open, and after it.
  static std::string expected(bool upgraded) {
    std::string out;
    for (const auto& index : kLaterIndexes) {
      const char* name = upgraded ? index.name : index.replaced;
      if (name) out += std::string(" ") + name;
    }
    return out;
  }

  // What the procedures that read through the new indexes answer: a
  // patient's postings, and an item's issued quantity.
  static std::vector<std::vector<Variant>> answers(Connection& conn) {
    auto rows =
        query(conn, call(u"Drug_ListPostedDrugs").text(u"260101").text(u"1").text(u"").text(u"").str()).rows;
    EXPECT_FALSE(rows.empty());
    for (const Text item : {u"AMX500", u"CTX1G", u"PCM500"}) {
      rows.push_back(query(conn, call(u"Drug_IssuedMedicine").text(u"260101").text(item).str()).rows.at(0));
    }
    return rows;
  }

  std::vector<std::vector<Variant>> answersReadOnly() {
    auto readOnly = makeRef<Connection>();
    readOnly->Open(connectionString() + u";Mode=ReadOnly");
    return answers(*readOnly);
  }
};

TEST_F(OlderDatabaseTest, AReadOnlyOpenLeavesItAsItIsAndItStillAnswers) {
  auto conn = makeRef<Connection>();
  conn->Open(connectionString() + u";Mode=ReadOnly");
  EXPECT_EQ(indexes(*conn), expected(false));
  answers(*conn);
}

TEST_F(OlderDatabaseTest, AReadWriteOpenReplacesTheIndexesAndTheAnswersStayTheSame) {
  const auto before = answersReadOnly();
  RefPtr<Connection> conn = connect();
  EXPECT_EQ(indexes(*conn), expected(true));
  EXPECT_EQ(answers(*conn), before);
}

// An ANALYZEd database is planned by its statistics; a new index gets
// its own, so that the planner does not weigh it by guesses.
TEST_F(OlderDatabaseTest, AnAnalyzedDatabaseGetsTheStatisticsOfTheNewIndexes) {
  raw("ANALYZE");
  const auto before = answersReadOnly();
  RefPtr<Connection> conn = connect();
  for (const auto& index : kLaterIndexes) {
    EXPECT_TRUE(analyzed(*conn, index.name)) << index.name;
    if (index.replaced) {
      EXPECT_FALSE(analyzed(*conn, index.replaced)) << index.replaced;
    }
  }
  EXPECT_EQ(answers(*conn), before);
}

// A writer that holds the file past the busy timeout defers the change to
// a later open; the old indexes stay whole meanwhile.
TEST_F(OlderDatabaseTest, ALockedFileKeepsItsIndexesUntilALaterOpen) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(pathUtf8().c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    auto conn = makeRef<Connection>();
    conn->Open(connectionString() + u";Busy Timeout=0");
    EXPECT_EQ(indexes(*conn), expected(false));
  }
  sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  RefPtr<Connection> conn = connect();
  EXPECT_EQ(indexes(*conn), expected(true));
}

}  // namespace
}  // namespace quillmere::test
