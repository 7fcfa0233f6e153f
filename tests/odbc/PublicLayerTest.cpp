// The ODBC provider behind the public platform layer: Connection::Open with
// an ODBC string and with an OLE DB string for SQL Server, Recordsets walked
// as clients walk them, all through the real driver manager and SQLite's
// driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdbcTestEnvironment.h"
#include "db/CommandText.h"
#include "db/Provider.h"
#include "quillmere/Connection.h"
#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "quillmere/Recordset.h"
#include "support/Printers.h"

#if QUILLMERE_HAVE_ODBC && !defined(_WIN32)

namespace quillmere {
namespace {

using test::odbcTestSetup;

class OdbcPublicLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(odbcTestSetup().failure, "");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dbPath_ = fromUtf8((odbcTestSetup().directory / (std::string(info->name()) + ".db")).string());
    conn_ = makeRef<Connection>();
  }

  Text odbcString() const { return Text(u"Driver={") + test::kTestDriver + u"};Database=" + dbPath_; }

  void fill() {
    conn_->Execute(u"CREATE TABLE item(code TEXT, name NVARCHAR(40), qty INTEGER)");
    conn_->Execute(u"INSERT INTO item VALUES('A', " + db::quoteLiteral(u"Amoxicillin 500 mg") + u", 1)");
    conn_->Execute(u"INSERT INTO item VALUES('B', " + db::quoteLiteral(u"Paracetamol \u00e9 \u6f22") + u", 2)");
    conn_->Execute(u"INSERT INTO item VALUES('C', NULL, 3)");
  }

  RefPtr<Recordset> open(const Text& source) {
    auto rs = makeRef<Recordset>();
    rs->setCursorLocation(adUseClient);
    rs->Open(source, conn_.get(), adOpenDynamic, adLockReadOnly);
    return rs;
  }

  Text dbPath_;
  RefPtr<Connection> conn_;
};

TEST_F(OdbcPublicLayerTest, ARecordsetWalksTheRowsOfAnOdbcConnection) {
  conn_->Open(odbcString());
  ASSERT_EQ(conn_->State(), adStateOpen);
  fill();
  auto rs = open(u"SELECT code, name, qty FROM item ORDER BY code");
  EXPECT_EQ(rs->RecordCount(), 3);
  std::vector<Text> codes;
  for (; !rs->isEOF(); rs->MoveNext()) codes.push_back(toText(rs->value(u"code")));
  EXPECT_EQ(codes, (std::vector<Text>{u"A", u"B", u"C"}));
  rs->MoveFirst();
  rs->MoveNext();
  EXPECT_EQ(rs->value(u"NAME"), Variant(u"Paracetamol \u00e9 \u6f22"));
  EXPECT_EQ(rs->value(u"qty"), Variant(std::int32_t{2}));
  rs->MoveLast();
  EXPECT_TRUE(rs->value(u"name").isNull());
  rs->Close();

  auto empty = open(u"SELECT code FROM item WHERE qty > 9");
  EXPECT_EQ(empty->RecordCount(), 0);
  EXPECT_TRUE(empty->isBOF() && empty->isEOF());
  conn_->Close();
  EXPECT_EQ(conn_->State(), adStateClosed);
}

TEST_F(OdbcPublicLayerTest, AnOleDbStringForSqlServerReachesTheNamedDriver) {
  // The keywords map onto ODBC's Database, UID and PWD; SQLite's driver
  // reads Database as its file.
  conn_->Open(u"Provider=SQLOLEDB.1;Persist Security Info=False;ODBC Driver=" + Text(test::kTestDriver) +
              u";Initial Catalog=" + dbPath_ + u";User ID=pharm;Password=pw1");
  fill();
  auto rs = open(u"SELECT count(*) AS n FROM item");
  EXPECT_EQ(rs->value(u"n"), Variant(std::int32_t{3}));
}

TEST_F(OdbcPublicLayerTest, AFailedOpenLeavesTheConnectionClosedAndItOpensAgain) {
  try {
    conn_->Open(u"Driver={No Such Driver};UID=pharm;PWD=S3cret");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), db::kErrProviderFailure);
    EXPECT_EQ(e.description().find(u"S3cret"), Text::npos) << e.what();
  }
  EXPECT_EQ(conn_->State(), adStateClosed);
  conn_->Open(odbcString());
  EXPECT_EQ(conn_->State(), adStateOpen);
  EXPECT_EQ(open(u"SELECT 'open again' AS t")->value(u"t"), Variant(u"open again"));
}

TEST_F(OdbcPublicLayerTest, AFailingCommandLeavesTheConnectionUsable) {
  conn_->Open(odbcString());
  try {
    conn_->Execute(u"Inventory.dbo.Drug_Info 'AMX500','20'");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), db::kErrCommandFailed);
    EXPECT_NE(e.description().find(u"SQLSTATE"), Text::npos) << e.what();
  }
  EXPECT_EQ(open(u"SELECT 1 AS one")->value(u"one"), Variant(std::int32_t{1}));
}

}  // namespace
}  // namespace quillmere

#endif
