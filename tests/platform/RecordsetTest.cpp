// Walking client-side result sets, and the ADO error numbers clients test.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/CommandText.h"
#include "db/FaultInjection.h"
#include "db/LookupRows.h"
#include "db/ResultTable.h"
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
      // Neither end is a record to move to.
      EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), adErrNoCurrentRecord);
      EXPECT_EQ(errorOf([&] { rs->MoveLast(); }), adErrNoCurrentRecord);
      EXPECT_TRUE(rs->isBOF() && rs->isEOF());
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

// A lookup's own result set answers every read a lookup makes as a
// client-side Recordset opened on the same command does: the same values,
// the same errors (number, source, text) and the same fault checkpoints on
// the way, with rows, without, without a result at all, or on a closed
// connection (where the open fails and the lookup goes no further).
TEST_F(RecordsetTest, ALookupsResultSetAnswersAsAClientSideRecordset) {
  db.procedure("Touch", "UPDATE item SET qty = qty WHERE code = ?1");
  auto outcome = [](const std::function<Variant()>& f) {
    const std::int64_t before = db::fault::passed();
    std::string said;
    try {
      said = test::u8(toText(f()));
    } catch (const Error& e) {
      said = std::to_string(e.number()) + " " + test::u8(e.source()) + ": " + test::u8(e.description());
    }
    return said + " after " + std::to_string(db::fault::passed() - before) + " checkpoints";
  };
  // The open, then the reads of a lookup in the order it may make them.
  auto run = [&](const std::function<bool()>& open, auto& rows) {
    bool opened = false;
    std::vector<std::string> said{outcome([&] {
      const bool isOpen = open();
      opened = true;
      return Variant(isOpen);
    })};
    if (!opened) return said;
    for (const auto& read : std::vector<std::function<Variant()>>{
             [&] { return Variant(rows().RecordCount()); }, [&] { return rows().value(u"CODE"); },
             [&] { return rows().value(u"Qty"); }, [&] { return rows().value(u"Nope"); },
             [&] { rows().Close(); return Variant(true); }, [&] { return Variant(rows().RecordCount()); },
             [&] { rows().Close(); return Variant(true); }})
      said.push_back(outcome(read));
    return said;
  };
  const Text commands[] = {db::CommandText(u"Items").int16(2).str(), db::CommandText(u"Items").int16(9).str(),
                           db::CommandText(u"Touch").text(u"A").str()};
  auto closedConnection = makeRef<Connection>();
  // Armed far away, so that the checkpoints are counted and none fails.
  db::fault::armAt(std::int64_t{1} << 40);
  for (Connection* connection : {conn.get(), closedConnection.get()}) {
    for (const Text& command : commands) {
      SCOPED_TRACE(test::u8(command) + (connection == conn.get() ? "" : " on a closed connection"));
      auto rs = makeRef<Recordset>();
      rs->setCursorLocation(adUseClient);
      auto recordset = [&]() -> Recordset& { return *rs; };
      const auto viaRecordset = run(
          [&] {
            rs->Open(command, connection, adOpenDynamic, adLockReadOnly);
            return rs->State() == adStateOpen;
          },
          recordset);
      std::optional<db::LookupRows> lookup;
      auto rows = [&]() -> db::LookupRows& { return *lookup; };
      const auto viaLookup = run(
          [&] {
            lookup.emplace(command, *connection);
            return lookup->isOpen();
          },
          rows);
      EXPECT_EQ(viaLookup, viaRecordset);
    }
  }
  db::fault::armAt(0);
}

// Every row of a column reports one type: the declared one, or for an
// expression the type of its first value that is not null.
TEST_F(RecordsetTest, ColumnTypesComeFromTheDeclarationsOrTheValues) {
  db.exec("CREATE TABLE typed(a NVARCHAR(40), b varchar ( 10 ), c CHAR(3), d INT, e SMALLINT, f BIGINT, "
          "g BIT, h MONEY, i DECIMAL(10,2), j DATETIME, k DATE, l FLOAT, m TEXT, n BLOB, o \"LONG STRANGE\", "
          "p UNIQUEIDENTIFIER, q NTEXT, r NUMERIC, s VARYING CHARACTER(7), t DOUBLE PRECISION);"
          "INSERT INTO typed VALUES (NULL, 'x', 'abc', 1, 2, 3, 1, 1.5, 2.25, '2026-01-02', '2026-01-02', 0.5, "
          "'t', x'00', 7, 'g', 'n', 4, 'v', 1.0), "
          "('\u00e9t\u00e9', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
          "NULL, NULL, NULL, NULL, NULL, NULL);");
  db.procedure("Typed", "SELECT *, d + 1 AS expr, NULL AS nada, 'lit' AS lit, 1.5 AS half "
                        "FROM typed ORDER BY rowid");
  auto rs = makeRef<Recordset>();
  rs->Open(u"Typed", conn.get());
  struct Case {
    const char16_t* column;
    std::int32_t type, definedSize;
    int precision, scale;
    std::int32_t attributes;
  };
  constexpr std::int32_t kNull = adFldIsNullable | adFldMayBeNull;
  const Case cases[] = {
      {u"a", 202, 40, 255, 255, kNull},             // adVarWChar
      {u"b", 200, 10, 255, 255, kNull},             // adVarChar
      {u"c", 129, 3, 255, 255, kNull | adFldFixed},  // adChar
      {u"d", 3, 4, 10, 255, kNull | adFldFixed},    // adInteger
      {u"e", 2, 2, 5, 255, kNull | adFldFixed},     // adSmallInt
      {u"f", 20, 8, 19, 255, kNull | adFldFixed},   // adBigInt
      {u"g", 11, 2, 255, 255, kNull | adFldFixed},  // adBoolean
      {u"h", 6, 8, 19, 255, kNull | adFldFixed},    // adCurrency
      {u"i", 131, 19, 10, 2, kNull | adFldFixed},   // adNumeric
      {u"j", 135, 16, 23, 3, kNull | adFldFixed},   // adDBTimeStamp
      {u"k", 133, 6, 10, 255, kNull | adFldFixed},  // adDBDate
      {u"l", 5, 8, 15, 255, kNull | adFldFixed},    // adDouble
      {u"m", 202, -1, 255, 255, kNull},
      {u"n", 202, -1, 255, 255, kNull},              // blobs arrive as hexadecimal text
      {u"o", 131, 19, 18, 0, kNull | adFldFixed},    // numeric affinity
      {u"p", 72, 16, 255, 255, kNull | adFldFixed},  // adGUID
      {u"q", 203, 0x3FFFFFFF, 255, 255, kNull | adFldLong},
      {u"r", 131, 19, 18, 0, kNull | adFldFixed},
      {u"s", 202, 7, 255, 255, kNull},               // text affinity
      {u"t", 5, 8, 15, 255, kNull | adFldFixed},
      {u"expr", 3, 4, 10, 255, kNull | adFldFixed},  // by the values
      {u"nada", 202, -1, 255, 255, kNull},
      {u"lit", 202, -1, 255, 255, kNull},
      {u"half", 5, 8, 15, 255, kNull | adFldFixed},
  };
  for (const Case& c : cases) {
    for (int row = 0; row < 2; ++row) {
      const FieldType t = rs->columnType(rs->fieldIndex(c.column));
      EXPECT_EQ(t.type, c.type) << test::u8(c.column);
      EXPECT_EQ(t.definedSize, c.definedSize) << test::u8(c.column);
      EXPECT_EQ(t.precision, c.precision) << test::u8(c.column);
      EXPECT_EQ(t.numericScale, c.scale) << test::u8(c.column);
      EXPECT_EQ(t.attributes, c.attributes) << test::u8(c.column);
      rs->MoveNext();
    }
    rs->MoveFirst();
  }
  // One byte a character in a narrow text, two in a wide one.
  EXPECT_EQ(rs->actualSize(rs->fieldIndex(u"c")), 3);
  EXPECT_EQ(rs->actualSize(rs->fieldIndex(u"m")), 2);
  EXPECT_EQ(rs->actualSize(rs->fieldIndex(u"a")), 0);
  EXPECT_EQ(rs->actualSize(rs->fieldIndex(u"d")), 4);
}

// What an ODBC driver reports for SQL Server's types, as a Field shows it.
TEST(ColumnTypes, OdbcSqlTypesBecomeTheFieldTypesClientsCompareWith) {
  struct Case {
    std::int16_t sqlType;
    std::uint64_t size;
    std::int16_t digits, nullable;
    std::int32_t type, definedSize;
    int precision, scale;
  };
  const Case cases[] = {
      {-9, 40, 0, 1, 202, 40, 255, 255},       // nvarchar(40): adVarWChar
      {12, 20, 0, 0, 200, 20, 255, 255},       // varchar(20): adVarChar
      {-8, 2, 0, 1, 130, 2, 255, 255},         // nchar(2): adWChar
      {1, 1, 0, 1, 129, 1, 255, 255},          // char(1): adChar
      {-10, 1073741823, 0, 1, 203, 1073741823, 255, 255},  // ntext
      {-1, 2147483647, 0, 1, 201, 2147483647, 255, 255},   // text
      {4, 10, 0, 1, 3, 4, 10, 255},            // int: adInteger
      {5, 5, 0, 1, 2, 2, 5, 255},              // smallint: adSmallInt
      {-6, 3, 0, 1, 17, 1, 3, 255},            // tinyint: adUnsignedTinyInt
      {-5, 19, 0, 1, 20, 8, 19, 255},          // bigint: adBigInt
      {-7, 1, 0, 1, 11, 2, 255, 255},          // bit: adBoolean
      {3, 19, 4, 1, 6, 8, 19, 255},            // money: adCurrency
      {3, 10, 4, 1, 6, 8, 19, 255},            // smallmoney
      {2, 18, 2, 1, 131, 19, 18, 2},           // numeric(18,2): adNumeric
      {3, 12, 4, 1, 131, 19, 12, 4},           // decimal(12,4)
      {8, 15, 0, 1, 5, 8, 15, 255},            // float: adDouble
      {7, 7, 0, 1, 4, 4, 7, 255},              // real: adSingle
      {93, 23, 3, 1, 135, 16, 23, 3},          // datetime: adDBTimeStamp
      {91, 10, 0, 1, 133, 6, 10, 255},         // date: adDBDate
      {92, 8, 0, 1, 134, 6, 8, 255},           // time: adDBTime
      {-11, 36, 0, 1, 72, 16, 255, 255},       // uniqueidentifier: adGUID
      {-3, 16, 0, 1, 204, 16, 255, 255},       // varbinary(16)
  };
  for (const Case& c : cases) {
    const db::ColumnType t = db::ColumnType::fromSql(c.sqlType, c.size, c.digits, c.nullable);
    EXPECT_EQ(t.type, c.type) << c.sqlType;
    EXPECT_EQ(t.definedSize, c.definedSize) << c.sqlType;
    EXPECT_EQ(t.precision, c.precision) << c.sqlType;
    EXPECT_EQ(t.scale, c.scale) << c.sqlType;
    EXPECT_EQ(t.nullable, c.nullable != 0) << c.sqlType;
  }
  EXPECT_EQ(db::ColumnType::fromSql(-150, 8000, 0, 1).type, 0);  // sql_variant: taken from the values
}

// MaxRecords limits the rows of the next Open; it and the other settings
// of how to open are refused while open.
TEST_F(RecordsetTest, SettingsThatOnlyAClosedSetTakes) {
  auto rs = makeRef<Recordset>();
  rs->setMaxRecords(2);
  rs->setCursorType(adOpenDynamic);
  rs->setLockType(adLockReadOnly);
  EXPECT_EQ(errorOf([&] { rs->setLockType(adLockOptimistic); }), adErrFeatureNotAvailable);
  const Text command = db::CommandText(u"Items").int16(1).str();
  rs->Open(command, conn.get());
  EXPECT_EQ(rs->RecordCount(), 2);
  rs->MoveLast();
  EXPECT_EQ(rs->value(u"Code"), Variant(u"B"));
  EXPECT_EQ(rs->Source(), command);
  EXPECT_EQ(rs->CursorType(), adOpenStatic);
  EXPECT_EQ(rs->LockType(), adLockReadOnly);
  const std::function<void()> settings[] = {
      [&] { rs->setMaxRecords(0); },          [&] { rs->setCursorType(adOpenStatic); },
      [&] { rs->setLockType(adLockReadOnly); }, [&] { rs->setSource(u"Items 1"); },
      [&] { rs->setCursorLocation(adUseClient); }};
  for (const auto& set : settings) EXPECT_EQ(errorOf(set), adErrObjectOpen);
  rs->Close();
  EXPECT_EQ(errorOf([&] { rs->setMaxRecords(-1); }), adErrInvalidArgument);
  rs->setSource(u"Items 3");
  EXPECT_EQ(rs->Source(), u"Items 3");
}

}  // namespace
}  // namespace quillmere
