// Walking client-side result sets, and the ADO error numbers clients test.
#include <gtest/gtest.h>

#include <functional>

#include "db/CommandText.h"
#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "quillmere/Recordset.h"
#include "support/TestDatabase.h"

namespace quillmere {
namespace {

using test::TestDatabase;

class RecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.exec("CREATE TABLE item(code TEXT, qty INTEGER);"
            "INSERT INTO item VALUES ('A', 1), ('B', 2), ('C', 3);");
    db.procedure("Items", "SELECT code AS Code, qty AS Qty FROM item WHERE qty >= ?1 ORDER BY qty");
    conn = makeRef<Connection>();
    conn->Open(db.connectionString());
  }

  RefPtr<Recordset> open(std::int16_t minQty) {
    auto rs = makeRef<Recordset>();
    rs->setCursorLocation(adUseClient);
    rs->Open(db::CommandText(u"Items").int16(minQty).str(), conn.get(), adOpenDynamic, adLockReadOnly);
    return rs;
  }

  static std::int32_t errorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  }

  TestDatabase db;
  RefPtr<Connection> conn;
};

TEST_F(RecordsetTest, WalksZeroOneAndManyRows) {
  struct Case {
    std::int16_t minQty;
    std::vector<Text> codes;
  };
  for (const Case& c : {Case{9, {}}, Case{3, {u"C"}}, Case{1, {u"A", u"B", u"C"}}}) {
    auto rs = open(c.minQty);
    EXPECT_EQ(rs->State(), adStateOpen);
    EXPECT_EQ(rs->RecordCount(), static_cast<std::int32_t>(c.codes.size()));
    EXPECT_EQ(rs->isBOF(), c.codes.empty());
    std::vector<Text> forward;
    for (; !rs->isEOF(); rs->MoveNext()) forward.push_back(toText(rs->value(u"code")));
    EXPECT_EQ(forward, c.codes);

    if (c.codes.empty()) {
      EXPECT_EQ(errorOf([&] { rs->MoveLast(); }), adErrNoCurrentRecord);
      continue;
    }
    std::vector<Text> backward;
    for (rs->MoveLast(); !rs->isBOF(); rs->MovePrevious()) backward.push_back(toText(rs->value(0)));
    EXPECT_EQ(std::vector<Text>(backward.rbegin(), backward.rend()), c.codes);
    rs->MoveFirst();
    EXPECT_EQ(toText(rs->value(u"CODE")), c.codes.front());
  }
}

TEST_F(RecordsetTest, FieldsByIndexAndNameWithTheirTypes) {
  auto rs = open(2);
  ASSERT_EQ(rs->fieldCount(), 2);
  EXPECT_EQ(rs->fieldName(0), u"Code");
  EXPECT_EQ(rs->fieldName(1), u"Qty");
  EXPECT_EQ(rs->fieldIndex(u"qty"), 1);
  EXPECT_EQ(rs->fieldType(0), VarType::Text);
  EXPECT_EQ(rs->value(1), Variant(std::int32_t{2}));
}

TEST_F(RecordsetTest, ReopeningOneObjectIsSeenThroughEveryReference) {
  auto rs = makeRef<Recordset>();
  RefPtr<Recordset> clientCopy = rs;
  rs->Open(db::CommandText(u"Items").int16(3).str(), conn.get());
  EXPECT_EQ(clientCopy->RecordCount(), 1);
  rs->Close();
  rs->Open(db::CommandText(u"Items").int16(1).str(), conn.get());
  EXPECT_EQ(clientCopy->RecordCount(), 3);
  EXPECT_EQ(toText(clientCopy->value(u"Code")), u"A");
}

TEST_F(RecordsetTest, ErrorNumbersClientsTestFor) {
  auto rs = open(1);
  auto closed = makeRef<Recordset>();
  auto closedConnection = makeRef<Connection>();
  auto atEnd = open(9);

  struct Case {
    const char* what;
    std::function<void()> call;
    std::int32_t number;
  };
  const Case cases[] = {
      {"missing column", [&] { rs->value(u"Nope"); }, adErrItemNotFound},
      {"index out of range", [&] { rs->value(5); }, adErrItemNotFound},
      {"value at EOF", [&] { atEnd->value(u"Code"); }, adErrNoCurrentRecord},
      {"move past EOF", [&] { atEnd->MoveNext(); }, adErrNoCurrentRecord},
      {"count when closed", [&] { closed->RecordCount(); }, adErrObjectClosed},
      {"close when closed", [&] { closed->Close(); }, adErrObjectClosed},
      {"open when open", [&] { rs->Open(u"select 1", conn.get()); }, adErrObjectOpen},
      {"cursor location when open", [&] { rs->setCursorLocation(adUseClient); }, adErrObjectOpen},
      {"no connection", [&] { closed->Open(u"select 1", nullptr); }, adErrInvalidConnection},
      {"closed connection", [&] { closed->Open(u"select 1", closedConnection.get()); },
       adErrInvalidConnection},
      {"execute when closed", [&] { closedConnection->Execute(u"select 1"); },
       adErrInvalidConnection},
      {"connection open twice", [&] { conn->Open(db.connectionString()); }, adErrObjectOpen},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.number) << c.what;

  try {
    rs->value(u"Nope");
  } catch (const Error& e) {
    EXPECT_NE(e.description().find(u"Nope"), Text::npos) << "the error names the missing column";
  }
}

TEST_F(RecordsetTest, ACommandWithoutRowsLeavesTheResultClosed) {
  db.procedure("Touch", "UPDATE item SET qty = qty WHERE code = ?1");
  auto rs = makeRef<Recordset>();
  rs->Open(db::CommandText(u"Touch").text(u"A").str(), conn.get(), adOpenDynamic, adLockOptimistic);
  EXPECT_EQ(rs->State(), adStateClosed);
  EXPECT_EQ(conn->Execute(u"Inventory.dbo.Touch 'A'")->State(), adStateClosed);
  EXPECT_EQ(conn->Execute(u"Inventory.dbo.Items 2")->RecordCount(), 2);
}

}  // namespace
}  // namespace quillmere
