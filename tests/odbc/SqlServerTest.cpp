// The ODBC provider against a real SQL Server: what SQLite's driver cannot
// show (NVARCHAR beyond the BMP, money, decimal, datetime2, several results
// from one batch, a procedure that inserts before it selects, a login the
// server refuses). Runs only when QUILLMERE_TEST_MSSQL holds a connection
// string, ODBC or OLE DB style, of a login that may create temporary tables
// and procedures; skipped otherwise. See docs/odbc.md.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "db/ResultTable.h"
#include "db/odbc/OdbcConnectionString.h"
#include "quillmere/Error.h"
#include "support/Printers.h"

#if QUILLMERE_HAVE_ODBC

namespace quillmere::db {
namespace {

Text sqlServerString() {
  const char* value = std::getenv("QUILLMERE_TEST_MSSQL");
  return value ? fromUtf8(value) : Text();
}

class SqlServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (sqlServerString().empty()) GTEST_SKIP() << "set QUILLMERE_TEST_MSSQL to a SQL Server connection string";
    db_ = openOdbcProvider(ConnectionString::parse(sqlServerString()));
  }
  ResultPtr run(TextView sql) { return db_->execute(sql); }

  std::unique_ptr<Provider> db_;
};

TEST_F(SqlServerTest, ColumnTypesBecomeTheVariantsAClientReads) {
  ResultPtr rows = run(
      u"SELECT CAST(-32768 AS SMALLINT) AS si, CAST(255 AS TINYINT) AS ti, CAST(-2147483648 AS INT) AS i,"
      u" CAST(9223372036854775807 AS BIGINT) AS bi, CAST(1 AS BIT) AS b, CAST(0.1 AS FLOAT) AS f,"
      u" CAST(1.5 AS REAL) AS r, CAST(-922337203685477.5808 AS MONEY) AS m, CAST(12.34 AS SMALLMONEY) AS sm,"
      u" CAST(123.45 AS DECIMAL(10,2)) AS d2, CAST(3.14159265358979 AS DECIMAL(38,14)) AS d14,"
      u" CAST('2026-12-31T13:05:00' AS DATETIME) AS dt, CAST('2026-12-31T13:05:00.5' AS DATETIME2) AS dt2,"
      u" CAST('2026-12-31' AS DATE) AS da, CAST('13:05:00' AS TIME) AS t, CAST(NULL AS NVARCHAR(10)) AS n,"
      u" CAST('6F9619FF-8B86-D011-B42D-00C04FC964FF' AS UNIQUEIDENTIFIER) AS g");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rowCount(), 1u);
  auto at = [&](const char16_t* name) { return rows->value(0, *rows->findColumn(name)); };
  EXPECT_EQ(at(u"si"), Variant(std::int16_t{-32768}));
  EXPECT_EQ(at(u"ti"), Variant(std::int16_t{255}));
  EXPECT_EQ(at(u"i"), Variant(std::int32_t{INT32_MIN}));
  EXPECT_EQ(at(u"bi"), Variant(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(at(u"b"), Variant(true));
  EXPECT_EQ(at(u"f"), Variant(0.1));
  EXPECT_EQ(at(u"r"), Variant(1.5));
  EXPECT_EQ(at(u"m"), Variant(Currency{std::numeric_limits<std::int64_t>::min()}));
  EXPECT_EQ(at(u"sm"), Variant(Currency{123400}));
  EXPECT_EQ(at(u"d2"), Variant(Currency{1234500}));
  ASSERT_EQ(at(u"d14").type(), VarType::Decimal);
  EXPECT_EQ(at(u"d14").decimal().scale, 14);
  EXPECT_EQ(at(u"d14").decimal().lo, 314159265358979ull);
  const double at1305 = (13 * 60 + 5) / 1440.0;
  EXPECT_EQ(at(u"dt"), Variant::date(46387.0 + at1305));
  EXPECT_EQ(at(u"dt2").type(), VarType::Date);
  EXPECT_DOUBLE_EQ(at(u"dt2").dbl(), 46387.0 + at1305 + 0.5 / 86400.0);
  EXPECT_EQ(at(u"da"), Variant::date(46387.0));
  EXPECT_EQ(at(u"t").type(), VarType::Date);
  EXPECT_DOUBLE_EQ(at(u"t").dbl(), at1305);
  EXPECT_TRUE(at(u"n").isNull());
  EXPECT_EQ(at(u"g"), Variant(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
}

TEST_F(SqlServerTest, NvarcharRoundTripsUnitForUnit) {
  Text long100k;
  while (long100k.size() < 99990) long100k += u"abc'\u00e9\u6f22\U0001D11E ";
  long100k.resize(100000, u'x');
  run(u"CREATE TABLE #qm_text(id INT, v NVARCHAR(MAX))");
  const Text values[] = {u"O'Brien \"q\"", u"\u00c4rzte \u0416 \u6f22\u5b57 \U0001D11E \U0001F600", long100k};
  int id = 0;
  for (const Text& v : values) {
    const Text idText = fromUtf8(std::to_string(++id));
    Text literal = u"N'";
    for (char16_t c : v) literal += c == u'\'' ? Text(u"''") : Text(1, c);
    literal += u'\'';
    run(u"INSERT INTO #qm_text VALUES(" + idText + u"," + literal + u")");
    ResultPtr rows = run(u"SELECT v FROM #qm_text WHERE id = " + idText);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->value(0, 0), Variant(v)) << "value " << id;
  }
}

TEST_F(SqlServerTest, RowCountsAndEmptyResultsBeforeTheSelectAreSkipped) {
  ResultPtr rows = run(
      u"SET NOCOUNT OFF; DECLARE @t TABLE(a INT); INSERT INTO @t VALUES(1),(2);"
      u" UPDATE @t SET a = a WHERE a = 99; SELECT a FROM @t ORDER BY a");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rowCount(), 2u);
  EXPECT_EQ(rows->value(1, 0), Variant(std::int32_t{2}));
  EXPECT_EQ(run(u"SET NOCOUNT OFF; DECLARE @t TABLE(a INT); INSERT INTO @t VALUES(1)"), nullptr);
}

TEST_F(SqlServerTest, AProcedureThatInsertsBeforeItSelects) {
  run(u"CREATE TABLE #qm_log(a INT)");
  run(u"CREATE PROCEDURE #qm_post @a INT AS BEGIN INSERT INTO #qm_log VALUES(@a);"
      u" UPDATE #qm_log SET a = a; SELECT COUNT(*) AS n FROM #qm_log; INSERT INTO #qm_log VALUES(@a + 1) END");
  ResultPtr rows = run(u"#qm_post 5");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->value(0, 0), Variant(std::int32_t{1}));
  // The insert after the select ran too: the batch was read to its end.
  EXPECT_EQ(run(u"SELECT COUNT(*) FROM #qm_log")->value(0, 0), Variant(std::int32_t{2}));
}

TEST_F(SqlServerTest, AFailureAfterTheSelectIsNotLost) {
  try {
    run(u"SELECT 1 AS a; RAISERROR('qm late failure', 16, 1)");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrCommandFailed);
    EXPECT_NE(e.description().find(u"qm late failure"), Text::npos) << e.what();
  }
  try {
    run(u"EXEC dbo.qm_no_such_procedure 'x'");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(e.description().find(u"native error 2812"), Text::npos) << e.what();
  }
}

TEST_F(SqlServerTest, ARefusedLoginNamesNoPassword) {
  auto cs = ConnectionString::parse(sqlServerString());
  if (!cs.has({u"UID", u"User ID"})) GTEST_SKIP() << "the string logs in without a password";
  const Text wrong = u"Wrong#Pw-7319";
  Text text;
  for (const auto& [key, value] : cs.pairs()) {
    bool secret = equalsIgnoreCase(key, u"PWD") || equalsIgnoreCase(key, u"Password");
    text += key + u"=" + odbc::odbcValue(secret ? wrong : value) + u";";
  }
  try {
    openOdbcProvider(ConnectionString::parse(text));
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrProviderFailure);
    EXPECT_NE(e.description().find(u"28000"), Text::npos) << e.what();
    EXPECT_EQ(e.description().find(wrong), Text::npos) << e.what();
  }
}

}  // namespace
}  // namespace quillmere::db

#endif
