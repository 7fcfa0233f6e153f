// Exact numerics and dates as the ODBC provider hands them up. SQLite's
// driver reports no DECIMAL or MONEY columns, so the tables below are where
// SQL Server's money and decimal texts are shown.
#include <gtest/gtest.h>

#include <limits>

#include "db/odbc/OdbcValues.h"
#include "support/Printers.h"

#if QUILLMERE_HAVE_ODBC

namespace quillmere::db::odbc {
namespace {

Decimal dec(std::uint8_t scale, bool negative, std::uint32_t hi, std::uint64_t lo) {
  Decimal d;
  d.scale = scale;
  d.negative = negative;
  d.hi = hi;
  d.lo = lo;
  return d;
}

struct NumericCase {
  const char* text;
  int declaredScale;
  Variant expected;
};

TEST(ExactNumeric, CurrencyDecimalOrDouble) {
  const NumericCase cases[] = {
      // money and smallmoney: scale 4, every value fits Currency exactly
      {"1234.5600", 4, Variant(Currency{12345600})},
      {"-.5000", 4, Variant(Currency{-5000})},
      {"922337203685477.5807", 4, Variant(Currency{std::numeric_limits<std::int64_t>::max()})},
      {"-922337203685477.5808", 4, Variant(Currency{std::numeric_limits<std::int64_t>::min()})},
      {"0.0000", 4, Variant(Currency{0})},
      {"0", 0, Variant(Currency{0})},
      {"12", 0, Variant(Currency{120000})},
      {"  7.25  ", 2, Variant(Currency{72500})},
      // a value beyond Currency in a column of small scale
      {"922337203685477.5808", 4, Variant(dec(4, false, 0, 9223372036854775808ull))},
      // more fractional digits than the column promises (SQLite keeps what it was given)
      {"1.23456", 2, Variant(dec(5, false, 0, 123456))},
      // trailing zeros beyond four places still fit Currency
      {"1.250000", 2, Variant(Currency{12500})},
      // scale above four: Decimal with the text's scale
      {"3.1415926535", 10, Variant(dec(10, false, 0, 31415926535ull))},
      {"-0.00001", 5, Variant(dec(5, true, 0, 1))},
      // decimal(38,0) at its top does not fit 96 bits: only a Double holds it
      {"99999999999999999999999999999999999999", 0, Variant(1e38)},
      // 2^96 - 1 is the largest magnitude a Decimal holds
      {"79228162514264337593543950335", 0, Variant(dec(0, false, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull))},
      // too many digits in all: fractional ones are rounded off until it fits
      {"1.000000000000000000000000000001", 30, Variant(dec(28, false, 0x204FCE5Eu, 0x3E25026110000000ull))},
      {"7922816251426433759354395033.54", 2, Variant(dec(1, false, 0xFFFFFFFFu, 0xFFFFFFFFFFFFFFFFull))},
      // exponent forms, as some drivers write large values
      {"1.5E+3", 4, Variant(Currency{15000000})},
      {"2.5e-3", -1, Variant(dec(4, false, 0, 25))},
  };
  for (const auto& c : cases) {
    std::optional<Variant> got = exactNumeric(c.text, c.declaredScale);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, c.expected) << c.text;
  }
}

TEST(ExactNumeric, NotANumber) {
  for (const char* text : {"", "-", ".", "abc", "1.2.3", "1e", "12 34", "0x10"}) {
    EXPECT_FALSE(exactNumeric(text, 4)) << text;
  }
}

TEST(AutomationDate, DaysAndTimeOfDay) {
  EXPECT_DOUBLE_EQ(automationDate(1899, 12, 30, 0, 0, 0, 0), 0.0);
  EXPECT_DOUBLE_EQ(automationDate(1900, 1, 1, 0, 0, 0, 0), 2.0);
  EXPECT_DOUBLE_EQ(automationDate(2026, 12, 31, 0, 0, 0, 0), 46387.0);
  EXPECT_DOUBLE_EQ(automationDate(2026, 12, 31, 13, 5, 0, 0), 46387.0 + (13 * 60 + 5) / 1440.0);
  EXPECT_DOUBLE_EQ(automationDate(2000, 2, 29, 18, 0, 0, 0), 36585.75);
  EXPECT_DOUBLE_EQ(automationDate(2026, 1, 1, 0, 0, 0, 500000000), 46023.0 + 0.5 / 86400.0);
  // Before the epoch the time of day still counts forward from midnight.
  EXPECT_DOUBLE_EQ(automationDate(1899, 12, 29, 6, 0, 0, 0), -1.25);
  EXPECT_DOUBLE_EQ(automationDate(1753, 1, 1, 0, 0, 0, 0), -53688.0);
  EXPECT_DOUBLE_EQ(automationDate(9999, 12, 31, 0, 0, 0, 0), 2958465.0);
}

TEST(TimeOfDay, Forms) {
  EXPECT_EQ(timeOfDay(u"13:05:00"), (13 * 60 + 5) / 1440.0);
  EXPECT_EQ(timeOfDay(u"00:00:00"), 0.0);
  EXPECT_DOUBLE_EQ(*timeOfDay(u"23:59:59.5000000"), (86399.5) / 86400.0);
  EXPECT_DOUBLE_EQ(*timeOfDay(u"06:00:00.1"), 0.25 + 0.1 / 86400.0);
  for (const char16_t* bad : {u"", u"13:05", u"25:00:00", u"12:60:00", u"1:2:3:4", u"12:00:00.", u"noon"}) {
    EXPECT_FALSE(timeOfDay(bad)) << test::u8(bad);
  }
}

}  // namespace
}  // namespace quillmere::db::odbc

#endif
