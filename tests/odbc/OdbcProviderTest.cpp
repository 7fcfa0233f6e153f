// The ODBC provider against the real unixODBC driver manager and Debian's
// SQLite ODBC driver, configured by OdbcTestEnvironment.
//
// SQLite's driver runs one statement per call, so a command here has one
// result; the walk over several results is in ScriptedResultsTest.cpp and,
// against a real server, SqlServerTest.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "OdbcTestEnvironment.h"
#include "db/CommandText.h"
#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "db/ResultTable.h"
#include "quillmere/Error.h"
#include "support/Printers.h"

#if QUILLMERE_HAVE_ODBC && !defined(_WIN32)

namespace quillmere::db {
namespace {

using test::odbcTestSetup;

class OdbcProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(odbcTestSetup().failure, "");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dbPath_ = odbcTestSetup().directory / (std::string(info->name()) + ".db");
  }

  Text driverString() const {
    return Text(u"Driver={") + test::kTestDriver + u"};Database=" + fromUtf8(dbPath_.string());
  }
  static std::unique_ptr<Provider> open(TextView cs) { return openOdbcProvider(ConnectionString::parse(cs)); }
  std::unique_ptr<Provider>& db() {
    if (!db_) db_ = open(driverString());
    return db_;
  }
  ResultPtr run(TextView sql) { return db()->execute(sql); }
  // The value of the only cell of a one-row answer.
  Variant single(TextView sql) {
    ResultPtr rows = run(sql);
    if (!rows) {
      ADD_FAILURE() << "no result for " << test::u8(sql);
      return {};
    }
    EXPECT_EQ(rows->rowCount(), 1u) << test::u8(sql);
    EXPECT_EQ(rows->columnCount(), 1u) << test::u8(sql);
    return rows->rowCount() ? rows->value(0, 0) : Variant();
  }

  std::filesystem::path dbPath_;
  std::unique_ptr<Provider> db_;
};

// The error a body raises; a test failure when it raises none.
Error failureOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error raised";
  return Error(0, {}, {});
}

TEST_F(OdbcProviderTest, ConnectsWithADriverStringAndWithADsn) {
  // A file data source, in a directory whose name holds a blank and a
  // letter beyond ASCII, names a database of its own.
  const std::filesystem::path fileDsnDir = odbcTestSetup().directory / "Apotheke M\xC3\xBCller";
  std::filesystem::create_directories(fileDsnDir);
  const std::filesystem::path fileDsnDatabase = fileDsnDir / "file-dsn.db";
  const std::filesystem::path fileDsn = fileDsnDir / "Inventory.dsn";
  std::ofstream(fileDsn) << "[ODBC]\nDriver=" << toUtf8(test::kTestDriver) << "\nDatabase=" << fileDsnDatabase.string()
                         << "\n";
  const Text fileDsnPath = fromUtf8(fileDsn.string());

  for (const Text& cs : {driverString(), Text(u"DSN=") + test::kTestDsn, u"FileDSN=" + fileDsnPath,
                         u"filedsn = " + fileDsnPath + u";Connect Timeout=5"}) {
    auto p = open(cs);
    EXPECT_EQ(p->execute(u"CREATE TABLE IF NOT EXISTS t(a)"), nullptr);
    ResultPtr rows = p->execute(u"SELECT 42 AS answer");
    ASSERT_TRUE(rows) << test::u8(cs);
    ASSERT_EQ(rows->columnCount(), 1u);
    EXPECT_EQ(rows->columnName(0), u"answer");
    EXPECT_EQ(rows->value(0, 0), Variant(std::int32_t{42}));
  }
  EXPECT_TRUE(std::filesystem::exists(odbcTestSetup().dsnDatabase));
  EXPECT_TRUE(std::filesystem::exists(fileDsnDatabase));
}

TEST_F(OdbcProviderTest, FailedConnectionsCarryTheDiagnosticsAndNoPassword) {
  const Text missingDir = fromUtf8((odbcTestSetup().directory / "no" / "such" / "dir" / "x.db").string());
  struct {
    const char* label;
    Text connectionString;
    const char16_t* sqlState;
    Text text;
  } cases[] = {
      {"rejected database", Text(u"Driver={") + test::kTestDriver + u"};Database=" + missingDir + u";PWD={S3cret;x}",
       u"HY000", u"[SQLite]connect failed"},
      {"missing driver", u"Driver={No Such Driver};UID=pharm;PWD={S3cret;x}", u"01000",
       u"Can't open lib 'No Such Driver'"},
      {"missing DSN", u"DSN=NoSuchDsn;UID=pharm;PWD={S3cret;x}", u"IM002", u"Data source name not found"},
      // The driver manager reads the blanks as part of the name, and the
      // string shown keeps them.
      {"DSN written with blanks", Text(u"DSN = ") + test::kTestDsn + u" ;PWD = {S3cret;x} ", u"IM002",
       Text(u"\nConnection string: DSN = ") + test::kTestDsn + u" ;PWD = *** "},
      // The driver manager quotes the driver's name: shown as it is, since
      // it is no secret, and the password stays masked in the string shown.
      {"message quoting the driver", u"Driver={/nonexistent/libq.so};PWD={S3cret;x}", u"01000",
       u"Can't open lib '/nonexistent/libq.so'"},
  };
  for (const auto& c : cases) {
    Error e = failureOf([&] { open(c.connectionString); });
    EXPECT_EQ(e.number(), kErrProviderFailure) << c.label;
    EXPECT_EQ(e.source(), u"Quillmere ODBC") << c.label;
    EXPECT_NE(e.description().find(Text(u"SQLSTATE ") + c.sqlState), Text::npos) << c.label << ": " << e.what();
    EXPECT_NE(e.description().find(c.text), Text::npos) << c.label << ": " << e.what();
    EXPECT_EQ(e.description().find(u"S3cret"), Text::npos) << c.label << ": " << e.what();
  }
}

// The driver manager writes a file data source's values again for the
// driver without braces: SQLite's driver would read the rest of this
// password as a database of its own, and make it.
TEST_F(OdbcProviderTest, AFileDataSourceValueTheDriverWouldSplitIsRefused) {
  const std::filesystem::path fileDsn = odbcTestSetup().directory / "split.dsn";
  std::ofstream(fileDsn) << "[ODBC]\nDriver=" << toUtf8(test::kTestDriver) << "\nDatabase=" << dbPath_.string() << "\n";
  const std::filesystem::path injected = odbcTestSetup().directory / "injected.db";
  const Text file = fromUtf8(fileDsn.string());
  for (const Text& cs : {u"FileDSN=" + file + u";PWD={x;Database=" + fromUtf8(injected.string()) + u"}",
                         u"Provider=MSDASQL;Extended Properties=\"FileDSN=" + file + u"\";Password=\"x;Database=" +
                             fromUtf8(injected.string()) + u"\""}) {
    Error e = failureOf([&] { open(cs); });
    EXPECT_EQ(e.number(), kErrProviderFailure) << test::u8(cs);
    EXPECT_NE(e.description().find(u"The PWD of the connection string holds \";\""), Text::npos) << e.what();
    EXPECT_EQ(e.description().find(u"injected"), Text::npos) << e.what();
    EXPECT_FALSE(std::filesystem::exists(injected)) << test::u8(cs);
  }
  EXPECT_EQ(open(u"FileDSN=" + file + u";PWD={x}")->execute(u"SELECT 'whole'")->value(0, 0), Variant(u"whole"));
}

TEST_F(OdbcProviderTest, ConnectsAgainAfterAFailure) {
  EXPECT_THROW(open(u"Driver={No Such Driver}"), Error);
  auto p = open(driverString());
  EXPECT_EQ(p->execute(u"SELECT 'again'")->value(0, 0), Variant(u"again"));
}

TEST_F(OdbcProviderTest, TextRoundTripsUnitForUnit) {
  Text long100k;
  while (long100k.size() < 99990) long100k += u"abc'\u00e9\u00fc\u6f22 ";
  long100k.resize(100000, u'x');
  const Text values[] = {
      u"",
      u"plain",
      u"O'Brien's \"quoted\" ''double''",
      u"\u00c4rzte \u00f1 \u0416 \u6f22\u5b57 \u20ac",
      u"tab\tnew\nline",
      long100k,
  };
  run(u"CREATE TABLE t(id INTEGER, v TEXT, n NVARCHAR(100000))");
  int id = 0;
  for (const Text& v : values) {
    ++id;
    const Text idText = fromUtf8(std::to_string(id));
    run(u"INSERT INTO t VALUES(" + idText + u"," + quoteLiteral(v) + u"," + quoteLiteral(v) + u")");
    ResultPtr rows = run(u"SELECT v, n FROM t WHERE id = " + idText);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 1u);
    EXPECT_EQ(rows->value(0, 0), Variant(v)) << "value " << id;
    EXPECT_EQ(rows->value(0, 1), Variant(v)) << "value " << id;
    EXPECT_EQ(single(u"SELECT " + quoteLiteral(v)), Variant(v)) << "value " << id;
  }
  // Beyond the BMP: SQLite's driver has no wide functions, and unixODBC's
  // conversion to its bytes is UCS-2, which refuses surrogates; so these
  // are made inside the database and shown arriving as surrogate pairs.
  // Drivers with wide functions (SQL Server's) get the units unchanged.
  EXPECT_EQ(single(u"SELECT 'clef ' || char(119070) || ' smile ' || char(128512)"),
            Variant(u"clef \U0001D11E smile \U0001F600"));
  Text clefs;
  for (int i = 0; i < 50000; ++i) clefs += u"\U0001D11E";
  EXPECT_EQ(single(u"SELECT replace(hex(zeroblob(50000)), '00', char(119070))"), Variant(clefs));
}

TEST_F(OdbcProviderTest, IntegersAtTheirEdges) {
  constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
  constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
  run(u"CREATE TABLE n(s SMALLINT, i INTEGER, b BIGINT, t TINYINT)");
  run(u"INSERT INTO n VALUES(-32768, -2147483648, -9223372036854775808, 0)");
  run(u"INSERT INTO n VALUES(32767, 2147483647, 9223372036854775807, 255)");
  ResultPtr rows = run(u"SELECT s, i, b, t FROM n ORDER BY s");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rowCount(), 2u);
  const Variant expected[2][4] = {
      {Variant(std::int16_t{-32768}), Variant(std::int32_t{INT32_MIN}), Variant(i64min), Variant(std::int16_t{0})},
      {Variant(std::int16_t{32767}), Variant(std::int32_t{INT32_MAX}), Variant(i64max), Variant(std::int16_t{255})},
  };
  for (std::size_t r = 0; r < 2; ++r) {
    for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(rows->value(r, c), expected[r][c]) << r << "," << c;
  }
  // The driver calls these INTEGER; their values still arrive whole.
  EXPECT_EQ(single(u"SELECT 9223372036854775807"), Variant(i64max));
  EXPECT_EQ(single(u"SELECT -9223372036854775808"), Variant(i64min));
  run(u"INSERT INTO n(i) VALUES(2147483648)");
  EXPECT_EQ(single(u"SELECT i FROM n WHERE s IS NULL"), Variant(std::int64_t{2147483648}));
}

// SQLite's driver hands doubles over as text with 15 significant digits,
// so the values here are ones that survive that.
TEST_F(OdbcProviderTest, DoublesBooleansAndNulls) {
  run(u"CREATE TABLE d(r REAL, f FLOAT, b BIT, x TEXT, i INTEGER, w DATETIME)");
  run(u"INSERT INTO d VALUES(0.1, -1.5e300, 1, 'x', 1, '2026-12-31 00:00:00')");
  run(u"INSERT INTO d VALUES(4.9406564584124654e-324, 1.79769313486231e308, 0, 'y', 2, '2026-12-31 00:00:00')");
  run(u"INSERT INTO d VALUES(NULL, NULL, NULL, NULL, NULL, NULL)");
  ResultPtr rows = run(u"SELECT r, f, b FROM d WHERE i IS NOT NULL ORDER BY i");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rowCount(), 2u);
  EXPECT_EQ(rows->value(0, 0), Variant(0.1));
  EXPECT_EQ(rows->value(0, 1), Variant(-1.5e300));
  EXPECT_EQ(rows->value(0, 2), Variant(true));
  EXPECT_EQ(rows->value(1, 0), Variant(4.9406564584124654e-324));
  EXPECT_EQ(rows->value(1, 1), Variant(1.79769313486231e308));
  EXPECT_EQ(rows->value(1, 2), Variant(false));

  ResultPtr nulls = run(u"SELECT r, f, b, x, i, w FROM d WHERE i IS NULL");
  ASSERT_TRUE(nulls);
  ASSERT_EQ(nulls->rowCount(), 1u);
  for (std::size_t c = 0; c < nulls->columnCount(); ++c) {
    EXPECT_TRUE(nulls->value(0, c).isNull()) << test::u8(nulls->columnName(c));
  }
  EXPECT_TRUE(single(u"SELECT NULL").isNull());
}

TEST_F(OdbcProviderTest, DatesAndTimesAreAutomationDates) {
  run(u"CREATE TABLE w(id INTEGER, ts DATETIME, d DATE, t TIME)");
  run(u"INSERT INTO w VALUES(1, '2026-12-31 13:05:00', '2026-12-31', '13:05:00')");
  run(u"INSERT INTO w VALUES(2, '1899-12-29 06:00:00', '1800-01-01', '00:00:00')");
  run(u"INSERT INTO w VALUES(3, '2026-01-01 00:00:00.500', '9999-12-31', '23:59:59')");
  ResultPtr rows = run(u"SELECT ts, d, t FROM w ORDER BY id");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rowCount(), 3u);
  const double at1305 = (13 * 60 + 5) / 1440.0;
  const double expected[3][3] = {
      {46387.0 + at1305, 46387.0, at1305},
      {-1.25, -36522.0, 0.0},
      {46023.0 + 0.5 / 86400.0, 2958465.0, 86399.0 / 86400.0},
  };
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      ASSERT_EQ(rows->type(r, c), VarType::Date) << r << "," << c;
      EXPECT_DOUBLE_EQ(rows->value(r, c).dbl(), expected[r][c]) << r << "," << c;
    }
  }
}

TEST_F(OdbcProviderTest, CommandsWithoutColumnsAnswerNull) {
  EXPECT_EQ(run(u"CREATE TABLE t(a INTEGER)"), nullptr);
  EXPECT_EQ(run(u"INSERT INTO t VALUES(1)"), nullptr);
  EXPECT_EQ(run(u"UPDATE t SET a = 2 WHERE a = 99"), nullptr);  // touches no row
  EXPECT_EQ(run(u"DELETE FROM t WHERE a = 99"), nullptr);
  EXPECT_EQ(single(u"SELECT a FROM t"), Variant(std::int32_t{1}));
}

TEST_F(OdbcProviderTest, AnEmptyAnswerKeepsItsColumns) {
  run(u"CREATE TABLE t(a INTEGER, b TEXT)");
  ResultPtr rows = run(u"SELECT a, b AS Bee FROM t WHERE 0");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->rowCount(), 0u);
  ASSERT_EQ(rows->columnCount(), 2u);
  EXPECT_EQ(rows->columnName(1), u"Bee");
}

TEST_F(OdbcProviderTest, AFailingStatementRaisesTheDiagnosticsAndTheConnectionGoesOn) {
  struct {
    const char16_t* sql;
    const char16_t* text;
  } cases[] = {
      {u"SELEC 1", u"syntax error"},
      {u"SELECT * FROM no_such_table", u"no such table"},
      // SQLite's driver runs one statement per call and says so rather
      // than running part of a batch.
      {u"INSERT INTO t VALUES(1); SELECT 1", u"only one SQL statement allowed"},
  };
  run(u"CREATE TABLE t(a INTEGER)");
  for (const auto& c : cases) {
    Error e = failureOf([&] { run(c.sql); });
    EXPECT_EQ(e.number(), kErrCommandFailed) << test::u8(c.sql);
    EXPECT_EQ(e.source(), u"Quillmere ODBC");
    EXPECT_NE(e.description().find(c.text), Text::npos) << e.what();
    EXPECT_NE(e.description().find(u"SQLSTATE HY000"), Text::npos) << e.what();
  }
  EXPECT_EQ(single(u"SELECT count(*) FROM t"), Variant(std::int32_t{0}));
}

}  // namespace
}  // namespace quillmere::db

#endif
