// A database made before the lists' indexes existed keeps working, and
// gains them on its first read-write open; a read-only open leaves the file
// as it is.
#include <sqlite3.h>

#include "DemoFixture.h"

namespace quillmere::test {
namespace {

constexpr const char* kLaterIndexes[] = {"tbStockCard_PatientLedger", "tbDrug_CodeName"};

class OlderDatabaseTest : public DemoDatabaseTest {
 protected:
  OlderDatabaseTest() {
    conn_.reset();
    for (const char* index : kLaterIndexes) raw(std::string("DROP INDEX ") + index);
  }

  void raw(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(pathUtf8().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  int indexesPresent(Connection& conn) {
    int n = 0;
    for (const char* index : kLaterIndexes) {
      const Answer a = query(conn, u"SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = '" +
                                       fromUtf8(index) + u"'");
      n += a.rows.at(0).at(0) == Variant(std::int32_t{1}) ? 1 : 0;
    }
    return n;
  }

  // A patient's postings, the list that reads through the new index.
  std::size_t postings(Connection& conn) {
    return query(conn, call(u"Drug_ListPostedDrugs").text(u"260101").text(u"1").text(u"").text(u"").str())
        .rows.size();
  }
};

TEST_F(OlderDatabaseTest, AReadOnlyOpenLeavesItAsItIsAndItStillAnswers) {
  auto conn = makeRef<Connection>();
  conn->Open(connectionString() + u";Mode=ReadOnly");
  EXPECT_EQ(indexesPresent(*conn), 0);
  EXPECT_GT(postings(*conn), 0u);
}

TEST_F(OlderDatabaseTest, AReadWriteOpenAddsTheIndexesAndTheAnswersStayTheSame) {
  std::size_t before;
  {
    auto readOnly = makeRef<Connection>();
    readOnly->Open(connectionString() + u";Mode=ReadOnly");
    before = postings(*readOnly);
  }
  RefPtr<Connection> conn = connect();
  EXPECT_EQ(indexesPresent(*conn), 2);
  EXPECT_EQ(postings(*conn), before);
}

}  // namespace
}  // namespace quillmere::test
