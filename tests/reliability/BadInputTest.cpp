// Bad input wherever it enters: odd and huge texts, numbers at and past
// their limits, connection strings that cannot work, a database that is
// locked, read-only or not a database at all, and procedures that are
// missing or answer with the wrong columns. Each gives a clear error and
// loses nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Drug.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "quillmere/clsDrug.h"
#include "reliability/ReliabilityFixture.h"
#include "support/Printers.h"

namespace quillmere::test {
namespace {

namespace fs = std::filesystem;

const Text kOddTexts[] = {
    Text(u"A\0B", 3),
    Text(u"\0", 1),
    u"\xD800",
    u"x\xDC00y",
    u"\xDBFF\xDFFF",  // the last code point, paired
    u"O'Brien''s",
    u"'",
    u"'; DROP TABLE procedures; --",
    u"',''); SELECT 1; --",
    u"\"[]%_\\",
    u"",
    u"   ",
    u"\t\r\n",
};

// Both encodings a database may have: a text must come back unit for unit
// from either.
class OddTexts : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    installProcedures(db);
    SharedConnection().Open(db.connectionString());
  }
  void TearDown() override { TearDownModuleData(); }
  TestDatabase db{GetParam()};
};

TEST_P(OddTexts, ComeBackUnitForUnitThroughEveryLookup) {
  for (const Text& t : kOddTexts) {
    SCOPED_TRACE(testing::PrintToString(t));
    auto location = makeRef<Location>();
    ASSERT_TRUE(location->Search(t));
    EXPECT_EQ(location->LocationCode(), t);

    auto cls = makeRef<Classification>();
    ASSERT_TRUE(cls->Search(t));
    EXPECT_EQ(cls->ClassificationCode(), t);

    auto inv = makeRef<Invent>();
    ASSERT_TRUE(inv->Search(t, t + u"@"));
    EXPECT_EQ(inv->DrugCode(), t);
    EXPECT_EQ(inv->LocationCode(), t + u"@");

    auto drug = makeRef<Drug>();
    ASSERT_TRUE(drug->SearchDrug(t));
    EXPECT_EQ(drug->DrugCode(), t);
    EXPECT_EQ(drug->Invent()->DrugCode(), t);

    // And into the database through a posting, kept as sent.
    db.exec("DELETE FROM postings");
    db.procedure("Drug_AddStockCard", "INSERT INTO postings VALUES(?19); SELECT ?33 AS last");
    drug->AppendStockCard(u"H", u"P", u"I", u"D", u"R", 1, 1, 1, u"U", u"Do", u"B", u"L", u"T", u"Rm", std::int16_t{1},
                          Variant(u"PH"), u"PH", u"", u"D", t);
    RefPtr<Recordset> rs = SharedConnection().Execute(u"SELECT what FROM postings");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->value(0), Variant(t));
  }
  // Nothing a text held ran as SQL: the procedures are all still there.
  auto slip = makeRef<ChargeSlip>();
  EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH3003");
}

INSTANTIATE_TEST_SUITE_P(Encodings, OddTexts, ::testing::Values("UTF-8", "UTF-16le"));

TEST_F(ReliabilityTest, ATenMegabyteTextGoesThroughALookupWhole) {
  Text big(10 * 1024 * 1024, u'x');
  for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = u'\'';
  big[big.size() / 2] = u'\xD800';
  auto location = makeRef<Location>();
  ASSERT_TRUE(location->Search(big));
  EXPECT_TRUE(location->LocationCode() == big) << "the text came back changed";
  auto cls = makeRef<Classification>();
  ASSERT_TRUE(cls->Search(big));
  EXPECT_EQ(cls->ClassificationCode().size(), big.size());
}

TEST_F(ReliabilityTest, ATenMegabyteTextGoesThroughAPostingWhole) {
  Text big(10 * 1024 * 1024, u'y');
  for (std::size_t i = 0; i < big.size(); i += 8191) big[i] = u'\'';
  db.procedure("Drug_AddStockCard", "INSERT INTO postings VALUES(?19); SELECT ?33 AS last");
  auto drug = makeRef<Drug>();
  drug->AppendStockCard(u"H", u"P", u"I", u"D", u"R", 1, 1, 1, u"U", u"Do", u"B", u"L", u"T", u"Rm", std::int16_t{1},
                        Variant(u"PH"), u"PH", u"", u"D", big);
  RefPtr<Recordset> rs = SharedConnection().Execute(u"SELECT what FROM postings");
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_TRUE(rs->value(0) == Variant(big)) << "the posted text came back changed";
}

// The numbers of a posting at the ends of their types go out in their
// standard text forms, each one argument, whatever its length or sign.
TEST_F(ReliabilityTest, APostingsNumbersAtTheirLimitsGoOutInTheirTextForms) {
  db.procedure("Drug_AddStockCard",
               "INSERT INTO postings VALUES(?8 || '|' || ?9 || '|' || ?10 || '|' || ?22 || '|' || ?23 || '|' || ?25 "
               "|| '|' || ?29 || '|' || ?30); SELECT ?33 AS last");
  auto drug = makeRef<Drug>();
  drug->AppendStockCard(u"H", u"P", u"I", u"D", u"R", 1.7976931348623157e308, 4.9406564584124654e-324, -0.0, u"U",
                        u"Do", u"B", u"L", u"T", u"Rm", std::int16_t{-32768}, Variant(u"PH"), u"PH", u"", u"D", u"",
                        u"", u"I", std::int16_t{32767}, std::int16_t{-1}, u"", std::int16_t{0}, u"", u"", {},
                        std::int16_t{32767});
  RefPtr<Recordset> rs = SharedConnection().Execute(u"SELECT what FROM postings");
  ASSERT_EQ(rs->RecordCount(), 1);
  EXPECT_EQ(rs->value(0), Variant(u"1.79769313486232E+308|4.94065645841247E-324|0|32767|-1|0|-32768|32767"));
}

// ---- numbers ------------------------------------------------------------

TEST_F(ReliabilityTest, SixteenBitArgumentsAtTheirLimitsGoOutAndComeBackExact) {
  for (std::int16_t n : {std::int16_t{32767}, std::int16_t{-32768}, std::int16_t{0}, std::int16_t{-1}}) {
    auto g = makeRef<Generic>();
    ASSERT_TRUE(g->Search(n));
    EXPECT_EQ(g->GenericID(), n);
  }
}

// The unit-of-measure column is the inventory row's one 16-bit value; the
// lookup has no handler, so the conversion's own error arrives.
TEST_F(ReliabilityTest, ASixteenBitColumnAtAndPastItsLimits) {
  const struct {
    const char* sql;
    std::int16_t stored;  // when error is 0
    std::int32_t error;
  } cases[] = {
      {"32767", 32767, 0},   {"-32768", -32768, 0},      {"32767.4", 32767, 0},   {"-32768.5", -32768, 0},
      {"32767.5", 0, 6},     {"32768", 0, 6},            {"-32769", 0, 6},        {"1e300", 0, 6},
      {"-1e300", 0, 6},      {"9223372036854775807", 0, 6}, {"'1e3'", 1000, 0},   {"' 12 '", 12, 0},
      {"'12x'", 0, 13},      {"''", 0, 13},              {"NULL", 0, 94},         {"x'ff'", 0, 13},
      {"x'0102'", 102, 0},  // a blob reads as its hexadecimal text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    db.procedure("Drug_Invent", inventRow()
                                    .with("UnitOfMeasureCode", c.sql)
                                    .with("MinStockLevel", "1")
                                    .with("AdditionalCost", "1")
                                    .select());
    auto inv = makeRef<Invent>();
    inv->setUnitOfMeasureID(-7);
    inv->setAdditionalCost(-7);
    const auto e = errorOf([&] { inv->Search(u"AMX500"); });
    if (c.error == 0) {
      EXPECT_FALSE(e.has_value()) << e->what();
      EXPECT_EQ(inv->UnitOfMeasureID(), c.stored);
    } else {
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->number(), c.error) << e->what();
      EXPECT_EQ(inv->UnitOfMeasureID(), -7);
      EXPECT_EQ(inv->AdditionalCost(), -7) << "a column after the failing one was stored";
      EXPECT_EQ(inv->MinStockLevel(), 1) << "the column before the failing one was not stored";
    }
  }
}

TEST_F(ReliabilityTest, ADateColumnAtAndPastTheEndsOfTheCalendar) {
  const struct {
    const char* sql;
    double stored;  // when error is 0
    std::int32_t error;
  } cases[] = {
      {"'12/31/9999'", 2958465, 0},
      {"'1/1/100'", -657434, 0},
      {"2958465.5", 2958465.5, 0},
      {"-657434", -657434, 0},
      {"'1/1/10000'", 0, 13},
      {"'13/13/2026'", 0, 13},
      {"'2/30/2026'", 0, 13},
      {"1e300", 0, 6},
      {"NULL", 0, 94},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    db.procedure("Drug_Invent", std::string("SELECT ?1 AS LocationCode, ?2 AS DrugCode, ") + c.sql +
                                    " AS ExpiryDate, 1 AS MarkupIn");
    auto inv = makeRef<Invent>();
    inv->setExpiryDate(-1);
    const auto e = errorOf([&] { inv->Search(u"AMX500"); });
    if (c.error == 0) {
      // The row stops at the missing fourth-and-later columns; the date is in.
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->number(), adErrItemNotFound) << e->what();
      EXPECT_EQ(inv->ExpiryDate(), c.stored);
    } else {
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->number(), c.error) << e->what();
      EXPECT_EQ(inv->ExpiryDate(), -1);
    }
  }
}

TEST_F(ReliabilityTest, DocumentCountersAtTheLimitsOfTheirTypes) {
  const struct {
    const char* value;
    Text next;     // NextCashChargeSlip
    Text current;  // CurrentCashChargeSlip
  } cases[] = {
      {"2147483647", u"C2147483648M", u"PH2147483647"},
      {"-2147483648", u"C-2147483647M", u"PH-2147483648"},
      {"32767", u"C32768M", u"PH32767"},
      {"-1", u"C0M", u"PH-1"},
      {"'00123'", u"C124M", u"PH123"},
  };
  auto slip = makeRef<ChargeSlip>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    db.exec(std::string("UPDATE counters SET CashChargeSlip = ") + c.value);
    EXPECT_EQ(slip->NextCashChargeSlip(), c.next);
    EXPECT_EQ(slip->CurrentCashChargeSlip(), c.current);
  }
  // A counter that is not a number: the member's own failure, no number.
  for (const char* value : {"NULL", "'abc'", "''", "x'ff00'"}) {
    SCOPED_TRACE(value);
    db.exec(std::string("UPDATE counters SET CashChargeSlip = ") + value);
    const auto e = errorOf([&] { slip->NextCashChargeSlip(); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->number(), kStandardFailure);
    EXPECT_EQ(e->source(), u"ChargeSlip:NextCashChargeSlip Method");
  }
}

// ---- connection strings and database files -----------------------------

// A refused string: re-raised under the root's source with a description
// that says what is wrong; the connection stays closed and a good string
// still opens it afterwards.
void expectRefused(TestDatabase& db, const Text& connection, const Text& description) {
  TearDownModuleData();
  auto root = makeRef<clsDrug>();
  const auto e = errorOf([&] { root->InitConnect(connection); });
  ASSERT_TRUE(e.has_value()) << "accepted";
  EXPECT_NE(e->number(), 0);
  EXPECT_EQ(e->source(), u"Quillwort.clsDrug.InitConnect");
  EXPECT_EQ(e->description(), description);
  EXPECT_EQ(SharedConnection().State(), adStateClosed);
  EXPECT_TRUE(root->InitConnect(db.connectionString()));
  EXPECT_NO_THROW(ReadInvSwitch(u"89"));
}

TEST_F(ReliabilityTest, ConnectionStringsThatCannotWorkAreRefusedClearly) {
  const Text missing = fromUtf8((db.directory() / "no-such.db").string());
  const Text notFound = u"SQLite database file not found: ";
  const Text createHint = u" (Create=Yes creates a new database)";
  const Text empty = u"The connection string is empty";
  const Text noSource = u"The connection string names no Data Source for the SQLite database";
  const struct {
    Text connection;
    Text description;
  } cases[] = {
      {u"", empty},
      {u";;;", empty},
      {u"   ", empty},
      {u"Provider=SQLite", noSource},
      {u"Provider=SQLite;Data Source=", noSource},
      {u"Provider=SQLite;Data Source=" + missing, notFound + missing + createHint},
      {u"Provider=SQLite;Data Source={" + missing,
       u"The connection string is malformed at position 29: a '{' without its closing '}'"},
      {u"Provider=SQLite;Data Source=" + missing + u";Mode=Sideways",
       u"Unknown Mode 'Sideways' for the SQLite database (ReadOnly or ReadWrite)"},
      {u"Provider=NoSuchProvider;Data Source=x",
       u"The connection string names no provider this component knows (Provider=SQLite;Data "
       u"Source=<file>, or an ODBC or SQL Server string): Provider=NoSuchProvider;Data Source=x"},
      {u"this is not a connection string",
       u"The connection string is malformed at position 1: a key without '=' and a value"},
      {u"=value", u"The connection string is malformed at position 1: a value without a key"},
      {Text(u"Provider=SQLite;Data Source=a\0b", 31),
       u"The connection string is malformed at position 30: a NUL character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.connection));
    expectRefused(db, c.connection, c.description);
  }
  EXPECT_FALSE(fs::exists(db.directory() / "no-such.db")) << "a refused string created a database";
}

TEST_F(ReliabilityTest, AFileThatIsNotADatabaseIsRefusedAndLeftAsItWas) {
  const fs::path garbage = db.directory() / "garbage.db";
  std::string bytes;
  for (int i = 0; i < 65536; ++i) bytes += static_cast<char>((i * 7919) >> 3);
  std::ofstream(garbage, std::ios::binary) << bytes;
  const Text connection = u"Provider=SQLite;Data Source=" + fromUtf8(garbage.string());

  TearDownModuleData();
  auto root = makeRef<clsDrug>();
  // Either the open or the first command finds out; both say so.
  auto e = errorOf([&] { root->InitConnect(connection); });
  if (!e) e = errorOf([&] { makeRef<Generic>()->Search(std::int16_t{1}); });
  ASSERT_TRUE(e.has_value());
  EXPECT_NE(toUtf8(e->description()).find("not a database"), std::string::npos) << e->what();

  std::ifstream in(garbage, std::ios::binary);
  const std::string after{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(after == bytes) << "the file was changed";
}

TEST_F(ReliabilityTest, AReadOnlyDatabaseAnswersLookupsAndRefusesPostingsLosingNothing) {
  TearDownModuleData();
  auto root = makeRef<clsDrug>();
  ASSERT_TRUE(root->InitConnect(db.connectionString() + u";Mode=ReadOnly"));
  auto slip = makeRef<ChargeSlip>();
  EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH3003");
  const auto e = errorOf([&] { slip->UpdateCashChargeSlip(); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->number(), kStandardFailure);
  EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH3003");
}

TEST_F(ReliabilityTest, ADatabaseFileWithoutWriteRightsRefusesPostingsLosingNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  TearDownModuleData();
  fs::permissions(db.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto root = makeRef<clsDrug>();
  ASSERT_TRUE(root->InitConnect(db.connectionString()));
  auto slip = makeRef<ChargeSlip>();
  const auto e = errorOf([&] { slip->UpdateCashChargeSlip(); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH3003");
  fs::permissions(db.path(), fs::perms::owner_write, fs::perm_options::add);
}

// Another connection holds the database's write lock. While it holds it,
// a posting waits out the busy timeout and fails; released in time, the
// posting waits for it and goes through.
TEST_F(ReliabilityTest, ALockedDatabaseFailsAPostingClearlyAndAShortLockIsWaitedFor) {
  auto slip = makeRef<ChargeSlip>();
  db.exec("BEGIN EXCLUSIVE");
  const auto e = errorOf([&] { slip->UpdateCashChargeSlip(); });
  db.exec("ROLLBACK");
  ASSERT_TRUE(e.has_value()) << "the posting went through a held lock";
  EXPECT_EQ(e->number(), kStandardFailure);
  EXPECT_EQ(e->source(), u"ChargeSlip:UpdateCashChargeSlip Method");
  EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH3003");

  db.exec("BEGIN EXCLUSIVE");
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    db.exec("ROLLBACK");
  });
  EXPECT_NO_THROW(slip->UpdateCashChargeSlip());
  holder.join();
  EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH3004");
}

// ---- procedures that are missing or answer wrongly ----------------------

TEST_F(ReliabilityTest, AMissingProcedureOrWrongColumnsFailEachLookupItsOwnWay) {
  const struct {
    const char* what;
    const char* procedure;
    const char* body;  // nullptr: the procedure is missing
    const char16_t* description;
  } cases[] = {
      {"missing", "Drug_GenericInfo", nullptr, u"Unknown procedure 'Drug_GenericInfo'"},
      {"no result at all", "Drug_GenericInfo",
       "UPDATE counters SET CreditMemo = CreditMemo WHERE ?1 IS NULL",
       u"Operation is not allowed when the object is closed."},
      {"wrong column names", "Drug_GenericInfo", "SELECT ?1 AS ID, 'x' AS Name",
       u"Item cannot be found in the collection corresponding to the requested name or ordinal. "
       u"(GenericID)"},
      {"too few columns", "Drug_GenericInfo", "SELECT ?1 AS GenericID, 'x' AS GenericName",
       u"Item cannot be found in the collection corresponding to the requested name or ordinal. "
       u"(ClassificationID)"},
      {"a failing statement", "Drug_GenericInfo", "SELECT * FROM no_such_table",
       u"Procedure 'Drug_GenericInfo' failed: no such table: no_such_table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.body) {
      db.procedure(c.procedure, c.body);
    } else {
      db.exec(std::string("DELETE FROM procedures WHERE name = '") + c.procedure + "'");
    }
    auto g = makeRef<Generic>();
    g->setDescription(u"kept");
    const auto e = errorOf([&] { g->Search(std::int16_t{12}); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->source(), u"Generic.Search");
    EXPECT_NE(e->number(), 0);
    EXPECT_EQ(e->description(), c.description);
    EXPECT_EQ(g->Description(), u"kept");

    auto l = makeRef<Location>();
    db.procedure("Drug_Location", c.body ? c.body : "SELECT * FROM no_such_table");
    const auto le = errorOf([&] { l->Search(u"20"); });
    ASSERT_TRUE(le.has_value());
    EXPECT_EQ(le->number(), kStandardFailure);
    EXPECT_EQ(le->source(), u"Location:Search Method");
    EXPECT_NO_THROW(ReadInvSwitch(u"89")) << "the connection is still usable";
  }
}

}  // namespace
}  // namespace quillmere::test
