// SQL Server's column types and batch shapes through FreeTDS into the ODBC
// provider, for every TDS version the driver speaks: a canned answer of
// each type and of its NULL, long and astral text, row counts and several
// results in one answer, an error after the first result.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "TdsFixture.h"
#include "db/Provider.h"
#include "db/ResultTable.h"
#include "quillmere/Error.h"

namespace quillmere::test::tds {
namespace {

constexpr double kAt1305 = (13 * 60 + 5) / 1440.0;
constexpr double kDec31 = 46387.0;  // 2026-12-31

Decimal decimal(std::uint8_t scale, std::uint32_t hi, std::uint64_t lo, bool negative = false) {
  Decimal d;
  d.scale = scale;
  d.hi = hi;
  d.lo = lo;
  d.negative = negative;
  return d;
}

struct TypeCase {
  const char* name;
  SqlType type;
  Variant sent;
  Variant received;        // from TDS 7.3 on
  Variant receivedBefore73;  // 7.1 and 7.2, where it differs (empty: the same)
};

const Text kAstral = u"Amoxicillin \U0001D11E \u6f22\u5b57 \u00e9 '\"";

const TypeCase kTypes[] = {
    {"nvarchar", SqlType::of(Wire::NVarChar), Variant(kAstral), Variant(kAstral), {}},
    {"varchar", SqlType::of(Wire::VarChar), Variant(u"AMX500 caf\u00e9"), Variant(u"AMX500 caf\u00e9"), {}},
    {"tinyint", SqlType::of(Wire::TinyInt), Variant(std::int32_t{255}), Variant(std::int16_t{255}), {}},
    {"smallint", SqlType::of(Wire::SmallInt), Variant(std::int16_t{-32768}), Variant(std::int16_t{-32768}), {}},
    {"int", SqlType::of(Wire::Int), Variant(std::int32_t{INT32_MIN}), Variant(std::int32_t{INT32_MIN}), {}},
    {"bigint", SqlType::of(Wire::BigInt), Variant(std::numeric_limits<std::int64_t>::max()),
     Variant(std::numeric_limits<std::int64_t>::max()), {}},
    {"bit", SqlType::of(Wire::Bit), Variant(true), Variant(true), {}},
    {"float", SqlType::of(Wire::Float), Variant(0.1), Variant(0.1), {}},
    {"real", SqlType::of(Wire::Real), Variant(1.5), Variant(1.5), {}},
    {"money", SqlType::of(Wire::Money), Variant(Currency{std::numeric_limits<std::int64_t>::min()}),
     Variant(Currency{std::numeric_limits<std::int64_t>::min()}), {}},
    {"money with cents", SqlType::of(Wire::Money), Variant(Currency{123456789}), Variant(Currency{123456789}), {}},
    {"smallmoney", SqlType::of(Wire::SmallMoney), Variant(Currency{-123400}), Variant(Currency{-123400}), {}},
    {"decimal(10,2)", SqlType::decimal(10, 2), Variant(123.45), Variant(Currency{1234500}), {}},
    {"decimal(38,14)", SqlType::decimal(38, 14), Variant(decimal(14, 0, 314159265358979ull)),
     Variant(decimal(14, 0, 314159265358979ull)), {}},
    {"numeric(38,0) at Decimal's limit", SqlType::numeric(38, 0),
     Variant(decimal(0, 0xFFFFFFFFu, ~std::uint64_t{0}, true)), Variant(decimal(0, 0xFFFFFFFFu, ~std::uint64_t{0}, true)),
     {}},
    {"numeric(18,6)", SqlType::numeric(18, 6), Variant(u"-0.000125"), Variant(decimal(6, 0, 125, true)), {}},
    {"datetime", SqlType::of(Wire::DateTime), Variant::date(kDec31 + kAt1305), Variant::date(kDec31 + kAt1305), {}},
    {"datetime from ISO text", SqlType::of(Wire::DateTime), Variant(u"2026-12-31 13:05:00"),
     Variant::date(kDec31 + kAt1305), {}},
    {"smalldatetime", SqlType::of(Wire::SmallDateTime), Variant::date(kDec31 + kAt1305),
     Variant::date(kDec31 + kAt1305), {}},
    {"date", SqlType::of(Wire::Date), Variant::date(kDec31), Variant::date(kDec31), Variant(u"2026-12-31")},
    {"datetime2(0)", SqlType::datetime2(0), Variant::date(kDec31 + kAt1305), Variant::date(kDec31 + kAt1305),
     Variant(u"2026-12-31 13:05:00")},
    {"time(0)", SqlType::time(0), Variant::date(kAt1305), Variant::date(kAt1305), Variant(u"13:05:00")},
    {"uniqueidentifier", SqlType::of(Wire::UniqueIdentifier), Variant(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
     Variant(u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), {}},
};

class WireTypes : public TdsFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  std::unique_ptr<db::Provider> open() { return db::openProvider(server().odbcString(GetParam())); }
  bool before73() const { return GetParam() < "7.3"; }
};

TEST_P(WireTypes, EveryTypeAndItsNullArriveAsTheVariantAClientReads) {
  std::vector<CannedColumn> columns;
  std::vector<Variant> values, nulls;
  for (const TypeCase& c : kTypes) {
    columns.push_back({fromUtf8(c.name), c.type});
    values.push_back(c.sent);
    nulls.push_back(Variant::null());
  }
  server().answer(u"SELECT types", Answer().rows(columns, {values, nulls}));
  db::ResultPtr rows = open()->execute(u"SELECT types");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rowCount(), 2u);
  ASSERT_EQ(rows->columnCount(), std::size(kTypes));
  for (std::size_t i = 0; i < std::size(kTypes); ++i) {
    const TypeCase& c = kTypes[i];
    const Variant& expected = before73() && !c.receivedBefore73.isEmpty() ? c.receivedBefore73 : c.received;
    const Variant got = rows->value(0, i);
    if (expected.type() == VarType::Date) {
      // datetime counts in 1/300 s, datetime2 in 10^-scale s.
      EXPECT_EQ(got.type(), VarType::Date) << c.name;
      if (got.type() == VarType::Date) {
        EXPECT_NEAR(got.dbl(), expected.dbl(), 0.002 / 86400) << c.name;
      }
    } else {
      EXPECT_EQ(got, expected) << c.name;
    }
    EXPECT_TRUE(rows->value(1, i).isNull()) << c.name;
  }
}

TEST_P(WireTypes, LongTextBeyondTheBmpArrivesUnitForUnit) {
  Text longText;
  while (longText.size() < 20000) longText += u"abc'\u00e9\u6f22\U0001D11E ";
  server().answer(u"SELECT long", Answer().rows({{u"t", SqlType::of(Wire::NVarChar)}}, {{Variant(longText)}}));
  auto db = open();
  if (GetParam() < "7.2") {
    // nvarchar(max) came with 7.2; the server refuses rather than cuts.
    EXPECT_TRUE(holds(errorOf([&] { db->execute(u"SELECT long"); }).description(), u"from TDS 7.2 on"));
    return;
  }
  db::ResultPtr rows = db->execute(u"SELECT long");
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->value(0, 0), Variant(longText));
}

TEST_P(WireTypes, RowCountsAndLaterResultsAroundTheFirstSelect) {
  const std::vector<CannedColumn> first = {{u"DrugCode", SqlType::of(Wire::VarChar)}, {u"OnHand", SqlType::decimal(18, 6)}};
  const std::vector<CannedColumn> second = {{u"Other", SqlType::of(Wire::Int)}};
  server().answer(u"EXEC counts", Answer()
                                      .count(3)
                                      .info(50000, u"posting recorded")
                                      .count(1)
                                      .rows(first, {{Variant(u"AMX500"), Variant(u"12.5")}, {Variant(u"CTX1G"), Variant(u"0")}})
                                      .rows(second, {{Variant(std::int32_t{7})}})
                                      .count(2));
  auto db = open();
  db::ResultPtr rows = db->execute(u"EXEC counts");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->rowCount(), 2u);
  EXPECT_EQ(rows->columnName(0), u"DrugCode");
  EXPECT_EQ(rows->value(1, 0), Variant(u"CTX1G"));
  EXPECT_EQ(rows->value(0, 1), Variant(decimal(6, 0, 12500000)));

  // A batch of row counts only has no result with columns.
  server().answer(u"EXEC postings", Answer().count(1).count(4));
  EXPECT_FALSE(db->execute(u"EXEC postings"));
  // And the connection goes on.
  EXPECT_TRUE(db->execute(u"Inventory.dbo.Drug_Location '20'"));
}

TEST_P(WireTypes, AnErrorAfterTheFirstResultFailsTheCommand) {
  server().answer(u"EXEC late", Answer()
                                    .rows({{u"a", SqlType::of(Wire::Int)}}, {{Variant(std::int32_t{1})}})
                                    .error(547, 16, u"The INSERT statement conflicted with the FOREIGN KEY constraint."));
  auto db = open();
  Error e = errorOf([&] { db->execute(u"EXEC late"); });
  EXPECT_EQ(e.number(), db::kErrCommandFailed);
  EXPECT_TRUE(holds(e.description(), u"conflicted with the FOREIGN KEY constraint"));
  EXPECT_TRUE(holds(e.description(), u"547"));
  EXPECT_TRUE(db->execute(u"Inventory.dbo.Drug_Location '20'"));
}

TEST_P(WireTypes, AProcedureTheHostRefusesIsAnErrorOfClass16) {
  auto db = open();
  Error e = errorOf([&] { db->execute(u"Inventory.dbo.No_Such_Procedure 'x'"); });
  EXPECT_EQ(e.number(), db::kErrCommandFailed);
  EXPECT_TRUE(holds(e.description(), u"No_Such_Procedure"));
  EXPECT_TRUE(db->execute(u"Inventory.dbo.Drug_Location '20'"));
}

TEST_P(WireTypes, ABatchOverManyPacketsArrivesWhole) {
  Text batch = u"EXEC long_batch '";
  while (batch.size() < 9000) batch += u"\u00e9\U0001D11E''x";
  batch += u"'";
  server().answer(u"EXEC long_batch", Answer().rows({{u"n", SqlType::of(Wire::Int)}}, {{Variant(std::int32_t{1})}}));
  EXPECT_TRUE(open()->execute(batch));
  EXPECT_EQ(server().batches().back(), batch);
}

TEST_P(WireTypes, TheLoginCarriesWhatTheStringSays) {
  open();
  ASSERT_EQ(server().logins().size(), 1u);
  const LoginRecord login = server().logins().front();
  EXPECT_EQ(tdsVersionName(login.tdsVersion), GetParam());
  EXPECT_EQ(login.userName, TdsServer::kUser);
  EXPECT_EQ(login.password, TdsServer::kPassword);
  EXPECT_EQ(login.database, u"Inventory");
}

INSTANTIATE_TEST_SUITE_P(TdsVersions, WireTypes, ::testing::Values("7.1", "7.2", "7.3", "7.4"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return "TDS" + info.param.substr(0, 1) + info.param.substr(2);
                         });

// Without TDS_Version, or with "auto", FreeTDS offers 7.4 first, and takes it.
TEST_F(TdsFixture, TheDriversOwnChoiceOfVersionIs74) {
  for (const std::string version : {"", "auto"}) {
    auto db = db::openProvider(server().odbcString(version));
    EXPECT_TRUE(db->execute(u"Inventory.dbo.Drug_Location '20'"));
    EXPECT_EQ(tdsVersionName(server().logins().back().tdsVersion), "7.4") << version;
  }
}

}  // namespace
}  // namespace quillmere::test::tds
