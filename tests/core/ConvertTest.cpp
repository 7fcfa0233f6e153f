// The standard value conversions, case by case.
//
// Each table holds inputs and what the conversion must give: a value, or the
// error number it must raise. The cases are the edges where a conversion
// goes wrong when written by hand: halves, the last value before an
// overflow, the switch to exponent form, negative zero, the null rules, the
// exact types (Currency, Decimal) and the date forms. The automation runtime
// itself checks the common cases too (OracleTest.cpp); these also run
// where Wine does not, and cover the types a script cannot make.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "quillmere/Object.h"
#include "quillmere/Variant.h"
#include "support/CommaLocale.h"
#include "support/Printers.h"

namespace quillmere {
namespace {

// An object that gives no value of its own. The tables expect error 13 for it, where Nothing,
// which refers to no object at all, gives 91.
class Plain : public Object {};

// ---------------------------------------------------------------------------
// Outcomes as comparable text

std::string describe(double d) {
  // to_chars without a precision writes the shortest text that reads back as the same double, so
  // 0.3 is told from 0.1 + 0.2, and negative zero, written -0, from 0. The word in front keeps
  // types apart: double 5 does not equal integer 5.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string("double ") + std::string(buf, r.ptr);
}
std::string describe(long long i) { return "integer " + std::to_string(i); }
std::string describe(bool b) { return b ? "bool true" : "bool false"; }
std::string describe(const Text& t) { return "text " + testing::PrintToString(t); }
// A Decimal gets its converted text added to the printed form. The text alone could not tell 150
// with scale 2 from 15 with scale 1, because trailing zeros are dropped and both read 1.5.
std::string describe(const Variant& v) {
  return testing::PrintToString(v) + (v.type() == VarType::Decimal ? " " + test::u8(toText(v)) : "");
}

template <class F>
std::string outcome(F&& f) {
  // The return type of f picks the describe overload, so the text records the type as well as the
  // value. An Error becomes its number, which lets one table mix values and failures; another kind
  // of exception is not caught here and fails the test.
  try {
    return describe(f());
  } catch (const Error& e) {
    return "error " + std::to_string(e.number());
  }
}

// Keeps an expected error apart from an expected integer: Err{6} becomes error 6, while a bare 6
// becomes integer 6.
struct Err {
  int number;
};

// The constructors are implicit so that a table row can give the bare value. Values go through the
// same describe functions that outcome uses, so expected and actual results are spelled alike.
struct Want {
  std::string s;
  // Needed beside the Text constructor: without it a literal would take the standard conversion
  // from pointer to bool and become bool true.
  Want(const char16_t* t) : s(describe(Text(t))) {}
  Want(Text t) : s(describe(t)) {}
  Want(double d) : s(describe(d)) {}
  Want(int i) : s(describe(static_cast<long long>(i))) {}
  Want(long long i) : s(describe(i)) {}
  Want(bool b) : s(describe(b)) {}
  Want(const Variant& v) : s(describe(v)) {}
  Want(Err e) : s("error " + std::to_string(e.number)) {}
};

struct Case {
  Variant in;
  Want want;
};

std::string label(const Variant& v) { return testing::PrintToString(v); }

// The value is hi times 2^64 plus lo, divided by ten to the power of scale, so dec(false, 150, 2)
// is 1.50. With all bits of lo and hi set and scale 0 it is the largest Decimal,
// 79228162514264337593543950335.
Decimal dec(bool negative, std::uint64_t lo, std::uint8_t scale, std::uint32_t hi = 0) {
  Decimal d;
  d.negative = negative;
  d.lo = lo;
  d.hi = hi;
  d.scale = scale;
  return d;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// 47100 seconds over 86400, about 0.54514. It is written as a division because the date tests
// compare doubles exactly, and a rounded constant would differ in the last digits.
const double k1305 = (13 * 3600 + 5 * 60) / 86400.0;  // 1:05 PM as a day fraction

// ---------------------------------------------------------------------------

TEST(ConvertToText, NumbersBooleansDatesAndTheNullRules) {
  // Rounding to 15 digits comes before the choice of form, so 999999999999999.5 becomes 1E+15.
  // Currency counts ten-thousandths: 15000 reads 1.5. Dates count days from 30 December 1899; day
  // 0 shows a time alone, and midnight on other days shows the date alone. In -1.25 the day is -1
  // and the quarter runs forward to 6 AM. 0.99999999 rounds up to the midnight that starts day 1.
  // The text with a NUL is given its length, since the NUL would otherwise end it.
  const std::vector<Case> cases = {
      // General form, 15 significant digits, the exponent switch on both sides.
      {Variant(0.0001), u"0.0001"},
      {Variant(0.00001), u"1E-05"},
      {Variant(-0.00001), u"-1E-05"},
      {Variant(0.000099999999999999999), u"0.0001"},
      {Variant(999999999999999.0), u"999999999999999"},
      {Variant(1e15), u"1E+15"},
      {Variant(999999999999999.5), u"1E+15"},
      {Variant(123456789012345678.0), u"1.23456789012346E+17"},
      {Variant(-1e20), u"-1E+20"},
      {Variant(1e-100), u"1E-100"},
      {Variant(1.0 / 3.0), u"0.333333333333333"},
      {Variant(0.1 + 0.2), u"0.3"},
      {Variant(12345678901234.56), u"12345678901234.6"},
      {Variant(5e-324), u"4.94065645841247E-324"},
      {Variant(-0.0), u"0"},
      {Variant(0.0), u"0"},
      {Variant(kInf), u"1.#INF"},
      {Variant(-kInf), u"-1.#INF"},
      // Integers of every width.
      {Variant(std::int16_t{-32768}), u"-32768"},
      {Variant(std::int32_t{2147483647}), u"2147483647"},
      {Variant(std::int64_t{std::numeric_limits<std::int64_t>::min()}), u"-9223372036854775808"},
      // Currency and Decimal exactly, without trailing zeros.
      {Variant(Currency{15000}), u"1.5"},
      {Variant(Currency{-5000}), u"-0.5"},
      {Variant(Currency{0}), u"0"},
      {Variant(Currency{std::numeric_limits<std::int64_t>::max()}), u"922337203685477.5807"},
      {Variant(Currency{std::numeric_limits<std::int64_t>::min()}), u"-922337203685477.5808"},
      {Variant(dec(false, 150, 2)), u"1.5"},
      {Variant(dec(false, 12345, 0)), u"12345"},
      {Variant(dec(true, 1, 28)), u"-0.0000000000000000000000000001"},
      {Variant(dec(false, ~std::uint64_t{0}, 0, 0xFFFFFFFF)), u"79228162514264337593543950335"},
      {Variant(dec(true, 0, 5)), u"0"},
      // Booleans and dates.
      {Variant(true), u"True"},
      {Variant(false), u"False"},
      {Variant::date(46387), u"12/31/2026"},
      {Variant::date(46387 + k1305), u"12/31/2026 1:05:00 PM"},
      {Variant::date(k1305), u"1:05:00 PM"},
      {Variant::date(0), u"12:00:00 AM"},
      {Variant::date(-1.25), u"12/29/1899 6:00:00 AM"},
      {Variant::date(-657434), u"1/1/100"},
      {Variant::date(2958465.99998), u"12/31/9999 11:59:58 PM"},
      {Variant::date(0.99999999), u"12/31/1899"},
      {Variant::date(2958466), Err{6}},
      {Variant::date(-657435), Err{6}},
      {Variant::date(kNaN), Err{6}},
      // Texts pass unchanged, NULs and lone surrogates included.
      {Variant(Text(u"a\0b\xD800", 4)), Text(u"a\0b\xD800", 4)},
      // What has no text.
      {Variant(), u""},
      {Variant::null(), Err{94}},
      {Variant::nothing(), Err{91}},
      {Variant(makeRef<Plain>()), Err{13}},
      {Variant::missing(), Err{13}},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome([&] { return toText(c.in); }), c.want.s) << label(c.in);
}

// The C library's %.15G is the same general form (15 digits, the exponent
// switch at -5 and 15, two exponent digits at least) and rounds correctly:
// an independent reference over many doubles of every magnitude, short
// decimals (where the fast path is taken) and long ones.
TEST(ConvertToText, DoublesMatchTheGeneralFormOfPrintf) {
  std::mt19937_64 random(20261231);
  auto reference = [](double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", d);
    return fromUtf8(buf);
  };
  auto check = [&](double d) {
    // Left to the table above, because printf spells these differently: it writes INF where the
    // expected text is 1.#INF, and -0 where it is 0.
    if (!std::isfinite(d) || d == 0) return;
    ASSERT_EQ(toText(Variant(d)), reference(d)) << testing::PrintToString(d);
  };
  for (int i = 0; i < 100000; ++i) {
    // Random bits spread over the whole range of exponents, subnormals included. memcpy
    // reinterprets them without breaking the aliasing rules.
    std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    check(d);
    // An integer from -1000000000 to 1000000000 over a power of ten from 0 to 29 gives the short
    // decimals. The remainder is cast to a signed type before the subtraction; in unsigned
    // arithmetic a small one would wrap to a huge number.
    check(static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000) /
          std::pow(10.0, static_cast<int>(random() % 30)));
    check(static_cast<double>(random() >> 11) * std::pow(10.0, static_cast<int>(random() % 40) - 30));
  }
  // Neighbours of the points where the form changes, and the ends of the double range.
  // 99999999999999.95 rounds at 15 digits to 100000000000000, which still has the plain form,
  // while 999999999999999.5 tips over to 1E+15.
  for (double d :
       {999999999999999.4, 999999999999999.5, 99999999999999.95, 0.000099999999999999995, 0.00009999999999999995,
        1e15 - 1, 1e15 + 1, 2.2250738585072014e-308, 2.2250738585072009e-308, 5e-324, 1.7976931348623157e308}) {
    check(d);
    check(-d);
  }
}

TEST(ConvertToText, ConcatenationTreatsNullAndEmptyAsEmptyText) {
  // Null is the difference from toText, which raises 94 for it; Empty gives an empty text in both.
  // Nothing and a missing argument still fail, with 91 and 13.
  const std::vector<Case> cases = {
      {Variant::null(), u""},        {Variant(), u""},
      {Variant(1.5), u"1.5"},        {Variant(true), u"True"},
      {Variant::nothing(), Err{91}}, {Variant::missing(), Err{13}},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome([&] { return toTextOrEmpty(c.in); }), c.want.s) << label(c.in);
}

TEST(ConvertToText, CommandTextHelpers) {
  EXPECT_EQ(doubleToText(1e-5), u"1E-05");
  EXPECT_EQ(doubleToText(-2.5), u"-2.5");
  EXPECT_EQ(int16ToText(-32768), u"-32768");
  EXPECT_EQ(boolToText(true), u"True");
  EXPECT_EQ(boolToText(false), u"False");
  EXPECT_EQ(dateToText(46387 + k1305), u"12/31/2026 1:05:00 PM");
  // The helpers take plain values, so there is no null to fail on, but the date range still
  // applies: day 3000000 lies beyond 2958465, which is 31 December 9999.
  EXPECT_EQ(outcome([] { return dateToText(3e6); }), "error 6");
}

// ---------------------------------------------------------------------------

TEST(ConvertToDouble, NumbersAndNumericTexts) {
  // True counts as -1. Past 15 digits the nearest double wins: 9007199254740993 is 2^53 + 1 and
  // ties to its even neighbour 9007199254740992. Too small a number, 1E-400, becomes 0, but too
  // large a one, 1E400, is error 6. A sign may stand before or after the digits but not on both
  // sides: 5- is -5, and -5- is error 13. The length 9 keeps the characters behind the NUL in the
  // input, so reading must stop at the NUL by rule and not for want of text.
  const std::vector<Case> cases = {
      {Variant(std::int16_t{-7}), -7.0},
      {Variant(std::int64_t{1} << 53), 9007199254740992.0},
      {Variant(true), -1.0},
      {Variant(), 0.0},
      {Variant(Currency{15000}), 1.5},
      {Variant(dec(true, 15, 1)), -1.5},
      {Variant(dec(false, 1, 28)), 1e-28},
      {Variant::date(46387.5), 46387.5},
      // Texts as the runtime reads them.
      {Variant(u"  12  "), 12.0},
      {Variant(u"\t-1.5e3\r\n"), -1500.0},
      {Variant(u"0.1"), 0.1},
      {Variant(u".5"), 0.5},
      {Variant(u"5."), 5.0},
      {Variant(u"+5"), 5.0},
      {Variant(u"- 5"), -5.0},
      {Variant(u"5-"), -5.0},
      {Variant(u"(5)"), -5.0},
      {Variant(u"(-5)"), -5.0},
      {Variant(u"$5"), 5.0},
      {Variant(u"1,000.5"), 1000.5},
      {Variant(u"00123"), 123.0},
      // Plain digits, up to the fifteen a double holds exactly and past them.
      {Variant(u"7"), 7.0},
      {Variant(u"000000000000000"), 0.0},
      {Variant(u"999999999999999"), 999999999999999.0},
      {Variant(u"9007199254740993"), 9007199254740992.0},
      {Variant(u"12345678901234567890"), 12345678901234567890.0},
      {Variant(u"&H10"), 16.0},
      {Variant(u"&HFFFF"), 65535.0},
      {Variant(u"&H80000000"), -2147483648.0},
      {Variant(u"&O17"), 15.0},
      {Variant(u"1E-400"), 0.0},
      {Variant(u"1\u00A0"), 1.0},
      {Variant(Text(u"7\0garbage", 9)), 7.0},  // the runtime reads up to a NUL
      // Texts that are no number, numbers too large.
      {Variant(u""), Err{13}},
      {Variant(u" "), Err{13}},
      {Variant(u"."), Err{13}},
      {Variant(u"abc"), Err{13}},
      {Variant(u"1e"), Err{13}},
      {Variant(u"1 000"), Err{13}},
      {Variant(u"--5"), Err{13}},
      {Variant(u"-5-"), Err{13}},
      {Variant(u"(5"), Err{13}},
      {Variant(u",5"), Err{13}},
      {Variant(u"0x10"), Err{13}},
      {Variant(u"True"), Err{13}},
      {Variant(u"1E400"), Err{6}},
      {Variant(u"&H80000001"), Err{6}},
      {Variant(u"&H10000000000000000"), Err{6}},
      // What has no number.
      {Variant::null(), Err{94}},
      {Variant::nothing(), Err{91}},
      {Variant(makeRef<Plain>()), Err{13}},
      {Variant::missing(), Err{13}},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome([&] { return toDouble(c.in); }), c.want.s) << label(c.in);
}

// Decimal texts read exactly as the C library reads them (strtod rounds
// correctly), with the runtime's blanks, signs and groups around them.
TEST(ConvertToDouble, DecimalTextsReadAsStrtodReadsThem) {
  std::mt19937_64 random(46387);
  auto digits = [&](int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  for (int i = 0; i < 50000; ++i) {
    std::string number = digits(1 + static_cast<int>(random() % 20));
    if (random() % 2) number += "." + digits(static_cast<int>(random() % 20));
    if (random() % 3 == 0) number += "e" + std::string(random() % 2 ? "-" : "+") + std::to_string(random() % 320);
    const bool negative = random() % 2;
    const double want = std::strtod(((negative ? "-" : "") + number).c_str(), nullptr);
    if (std::isinf(want)) continue;
    // The same number with blanks, a trailing sign and group separators
    // (the runtime takes them anywhere after the first digit).
    const std::size_t intEnd = std::min(number.find_first_of(".e"), number.size());
    // The first digit goes in before any comma, since a text such as ,5 is no number. Minus
    // 1234.5e+3 may come out as 1,234.5e+3- with a blank at both ends: the sign moves behind the
    // number.
    std::string text = " " + number.substr(0, 1);
    for (std::size_t k = 1; k < intEnd; ++k) text += (random() % 4 ? "" : ",") + number.substr(k, 1);
    text += number.substr(intEnd) + (negative ? "- " : " ");
    EXPECT_EQ(toDouble(Variant(fromUtf8(text))), want) << text;
  }
}

// The decimal separator of a number's text and of a numeric text is the C
// locale's; a text with a single period and no comma reads the period as
// the separator, and what goes into a command and the display form keep
// the period.
TEST(ConvertToDouble, FollowsTheDecimalSeparatorOfTheCLocale) {
  test::CommaLocale comma;
  // Skipped where no such locale is installed, because under a locale with a decimal period the
  // texts expected below, such as 1,5, would not come out.
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma (package locales) is available";
  EXPECT_EQ(toText(Variant(1.5)), u"1,5");
  EXPECT_EQ(toText(Variant(1e-5)), u"1E-05");
  EXPECT_EQ(toText(Variant(Currency{15000})), u"1,5");
  // A comma makes the periods group separators, so 1.000,5 is 1000.5. Two periods without a comma
  // are groups as well, giving 1000000. A single period without a comma is the decimal point, so
  // 2.5 keeps its value even here, and toInt16 then rounds the half to the even 2.
  EXPECT_EQ(toDouble(Variant(u"1.000,5")), 1000.5);
  EXPECT_EQ(toDouble(Variant(u"1.000.000")), 1000000.0);
  EXPECT_EQ(toDouble(Variant(u"1,5e3")), 1500.0);
  EXPECT_EQ(toDouble(Variant(u"2.5")), 2.5);
  EXPECT_EQ(toDouble(Variant(u"1000")), 1000.0);
  EXPECT_EQ(toDouble(Variant(u"-0.125e1")), -1.25);
  EXPECT_EQ(toInt16(Variant(u"2.5")), 2);
  EXPECT_EQ(toDisplayNumber(Variant(1.5)), u" 1.5");
  EXPECT_EQ(toDisplayNumber(Variant(u"2,5")), u" 2.5");
  EXPECT_EQ(doubleToText(-0.25), u"-0.25");
  EXPECT_EQ(doubleToText(125.75), u"125.75");
  // Numbers bound for a command keep the period whatever the locale, because a comma there
  // separates values. Null becomes an empty text in place of error 94, and a text passes as it is,
  // so 2,5 keeps its comma.
  EXPECT_EQ(toCommandText(Variant(1.5)), u"1.5");
  EXPECT_EQ(toCommandText(Variant(Currency{15000})), u"1.5");
  EXPECT_EQ(toCommandText(Variant(std::int32_t{12})), u"12");
  EXPECT_EQ(toCommandText(Variant::null()), u"");
  EXPECT_EQ(toCommandText(Variant(u"2,5")), u"2,5");
}

// ---------------------------------------------------------------------------

struct IntegerCase {
  // One input is judged at two widths, as a value can fit one and overflow the other: 32768 is
  // error 6 for 16 bits and valid for 32.
  Variant in;
  Want as16;
  Want as32;
};

TEST(ConvertToInteger, RoundsHalfToEvenAndOverflowsAtBothEdges) {
  // Rounding comes before the range check and a half goes to the even side, so the edges are not
  // symmetric: 32767.5 rounds to 32768 and overflows 16 bits, while -32768.5 rounds to -32768 and
  // fits. 2.5000000000000004 is no longer a half and gives 3. A hexadecimal text is a bit pattern:
  // &H8000 is -32768 in 16 bits but 32768 in 32. The lowest value is spelled -2147483647 - 1
  // because 2147483648 does not fit an int, and negating it would give a wider type.
  const std::vector<IntegerCase> cases = {
      {Variant(0.5), 0, 0},
      {Variant(1.5), 2, 2},
      {Variant(2.5), 2, 2},
      {Variant(3.5), 4, 4},
      {Variant(-0.5), 0, 0},
      {Variant(-1.5), -2, -2},
      {Variant(-2.5), -2, -2},
      {Variant(2.5000000000000004), 3, 3},
      {Variant(32767.49), 32767, 32767},
      {Variant(32767.5), Err{6}, 32768},
      {Variant(-32768.5), -32768, -32768},
      {Variant(-32768.51), Err{6}, -32769},
      {Variant(2147483646.5), Err{6}, 2147483646},
      {Variant(2147483647.5), Err{6}, Err{6}},
      {Variant(-2147483648.5), Err{6}, -2147483647 - 1},
      {Variant(-2147483648.51), Err{6}, Err{6}},
      {Variant(kNaN), Err{6}, Err{6}},
      {Variant(kInf), Err{6}, Err{6}},
      {Variant::date(46387.5), Err{6}, 46388},
      // Other number types, exactly.
      {Variant(std::int32_t{32768}), Err{6}, 32768},
      {Variant(std::int64_t{2147483648}), Err{6}, Err{6}},
      {Variant(Currency{25000}), 2, 2},
      {Variant(Currency{35000}), 4, 4},
      {Variant(Currency{-25000}), -2, -2},
      {Variant(Currency{25001}), 3, 3},
      {Variant(Currency{327675000}), Err{6}, 32768},
      {Variant(Currency{-327685000}), -32768, -32768},
      {Variant(dec(false, 25, 1)), 2, 2},
      {Variant(dec(true, 35, 1)), -4, -4},
      {Variant(dec(false, 2147483648, 0)), Err{6}, Err{6}},
      {Variant(true), -1, -1},
      {Variant(), 0, 0},
      // Numeric texts go through the double; patterns keep their bits.
      {Variant(u" 2.5 "), 2, 2},
      {Variant(u"32767.5"), Err{6}, 32768},
      {Variant(u"-32768.5"), -32768, -32768},
      {Variant(u"1e4"), 10000, 10000},
      {Variant(u"&H7FFF"), 32767, 32767},
      {Variant(u"&H8000"), -32768, 32768},
      {Variant(u"&HFFFF"), -1, 65535},
      {Variant(u"&H10000"), Err{6}, 65536},
      {Variant(u"&HFFFFFFFF"), Err{6}, -1},
      {Variant(u"&H100000000"), Err{6}, Err{6}},
      {Variant(u""), Err{13}, Err{13}},
      {Variant(u"x"), Err{13}, Err{13}},
      {Variant::null(), Err{94}, Err{94}},
      {Variant::nothing(), Err{91}, Err{91}},
      {Variant::missing(), Err{13}, Err{13}},
  };
  for (const auto& c : cases) {
    // Cast to long long to match a describe overload exactly; a bare 16-bit or 32-bit integer
    // would be ambiguous among them.
    EXPECT_EQ(outcome([&] { return static_cast<long long>(toInt16(c.in)); }), c.as16.s) << label(c.in);
    EXPECT_EQ(outcome([&] { return static_cast<long long>(toInt32(c.in)); }), c.as32.s) << label(c.in);
  }
}

// ---------------------------------------------------------------------------

TEST(ConvertToBool, NumbersAndTheTextsTrueAndFalseInAnyCase) {
  // A number other than zero is true, down to Currency{1}, which is 0.0001. Texts go two ways: the
  // plain words match in any case but without blanks, while a number may have blanks around it.
  // The words between # signs are expected in capitals, so #TRUE# is true and #true# is error 13.
  const std::vector<Case> cases = {
      {Variant(0.0), false},
      {Variant(-0.0), false},
      {Variant(0.0001), true},
      {Variant(std::int16_t{-1}), true},
      {Variant(std::int64_t{0}), false},
      {Variant(Currency{0}), false},
      {Variant(Currency{1}), true},
      {Variant(dec(true, 0, 3)), false},
      {Variant(dec(false, 1, 28)), true},
      {Variant::date(0), false},
      {Variant(), false},
      {Variant(u"True"), true},
      {Variant(u"tRuE"), true},
      {Variant(u"FALSE"), false},
      {Variant(u"fAlSe"), false},
      {Variant(u"#TRUE#"), true},
      {Variant(u"#FALSE#"), false},
      {Variant(u"0"), false},
      {Variant(u"0.0"), false},
      {Variant(u" 1 "), true},
      {Variant(u"-1"), true},
      {Variant(u"&H0"), false},
      // True and False are read without blanks, as the runtime does.
      {Variant(u" true"), Err{13}},
      {Variant(u"true "), Err{13}},
      {Variant(u"#true#"), Err{13}},
      {Variant(u"yes"), Err{13}},
      {Variant(u""), Err{13}},
      {Variant::null(), Err{94}},
      {Variant::nothing(), Err{91}},
      {Variant::missing(), Err{13}},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome([&] { return toBool(c.in); }), c.want.s) << label(c.in);
}

// ---------------------------------------------------------------------------

TEST(ConvertToDate, DateValuesNumbersAndTheTextForms) {
  const double d20261231 = 46387;
  // A number is checked with its fraction: 2958465.99999 is still 31 December 9999, while 2958466
  // is error 6. Texts fail in two ways: what is no date, 12/31/10000 included, gives 13, but
  // 3000000 is a good number out of range and gives 6. Two-digit years split after 49, so 49 is
  // 2049 and 50 is 1950. 31/12/2026 is read day first because 31 is no month; 13/13/2026 fits
  // neither order. A month with a year means its first day, 46387 - 30.
  const std::vector<Case> cases = {
      {Variant::date(46387.25), 46387.25},
      {Variant(46387.5), 46387.5},
      {Variant(std::int32_t{46387}), d20261231},
      {Variant(true), -1.0},
      {Variant(), 0.0},
      {Variant(Currency{15000}), 1.5},
      {Variant(2958465.99999), 2958465.99999},
      {Variant(-657434.99), -657434.99},
      {Variant(2958466.0), Err{6}},
      {Variant(-657435.0), Err{6}},
      {Variant(kNaN), Err{6}},
      // ISO 8601 and the 0x0409 forms.
      {Variant(u"2026-12-31"), d20261231},
      {Variant(u"2026-12-31T13:05:00"), d20261231 + k1305},
      {Variant(u"2026-12-31 13:05:00"), d20261231 + k1305},
      {Variant(u"2026-12-31 13:05"), d20261231 + k1305},
      {Variant(u"12/31/2026"), d20261231},
      {Variant(u"12/31/2026 1:05:00 PM"), d20261231 + k1305},
      {Variant(u"12/31/2026 1:05:00 pm"), d20261231 + k1305},
      {Variant(u"1:05:00 PM 12/31/2026"), d20261231 + k1305},
      {Variant(u" 12/31/2026 "), d20261231},
      {Variant(u"1:05:00 PM"), k1305},
      {Variant(u"13:05"), k1305},
      {Variant(u"1 PM"), 13 / 24.0},
      {Variant(u"12:00 AM"), 0.0},
      {Variant(u"12:30 PM"), 0.5 + 30 / 1440.0},
      // Before 30 December 1899 the fraction still runs forward.
      {Variant(u"12/29/1899 6:00 AM"), -1.25},
      {Variant(u"1899-12-30"), 0.0},
      // Other orders and names, two-digit years.
      {Variant(u"31/12/2026"), d20261231},
      {Variant(u"2026/12/31"), d20261231},
      {Variant(u"Dec 31, 2026"), d20261231},
      {Variant(u"31 December 2026"), d20261231},
      {Variant(u"Thursday, December 31, 2026"), d20261231},
      {Variant(u"31-Dec-2026"), d20261231},
      {Variant(u"31-Dec-26"), d20261231},
      {Variant(u"12/31/26"), d20261231},
      {Variant(u"12/31/49"), 54788.0},  // 2049
      {Variant(u"12/31/50"), 18628.0},  // 1950
      {Variant(u"December 2026"), d20261231 - 30},
      {Variant(u"2/29/2024"), 45351.0},
      // A plain number is a day count.
      {Variant(u"46387"), d20261231},
      {Variant(u"-1"), -1.0},
      // Not dates.
      {Variant(u"2/29/2100"), Err{13}},
      {Variant(u"2/30/2026"), Err{13}},
      {Variant(u"13/13/2026"), Err{13}},
      {Variant(u"12/31/10000"), Err{13}},
      {Variant(u"13:05:60"), Err{13}},
      {Variant(u"24:00"), Err{13}},
      {Variant(u"12/31/2026 AM"), Err{13}},
      {Variant(u"12/31/2026 x"), Err{13}},
      {Variant(u"12.31.2026"), Err{13}},
      {Variant(u"Sept 5, 2026"), Err{13}},
      {Variant(u"#12/31/2026#"), Err{13}},
      {Variant(u"3000000"), Err{6}},
      {Variant(u""), Err{13}},
      {Variant(u"abc"), Err{13}},
      {Variant::null(), Err{94}},
      {Variant::nothing(), Err{91}},
      {Variant::missing(), Err{13}},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome([&] { return toDate(c.in); }), c.want.s) << label(c.in);
}

TEST(ConvertToDate, DateWithoutYearIsInTheCurrentYear) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // The year is taken in local time, and tm_year counts from 1900, hence the addition below. The
  // expected text has no time in it, so the result must also be a whole day.
  localtime_r(&now, &tm);
  double march5 = toDate(Variant(u"3/5"));
  EXPECT_EQ(dateToText(march5), u"3/5/" + fromUtf8(std::to_string(tm.tm_year + 1900)));
  EXPECT_EQ(toDate(Variant(u"Mar 5")), march5);
}

// Every date from 1 January 100 to 31 December 9999 against the standard
// library's calendar: the text form names the right day and second, and
// reads back as exactly the same value.
TEST(ConvertToDate, TextFormAgreesWithTheCivilCalendarAndReadsBack) {
  using namespace std::chrono;
  const sys_days dayZero = year{1899} / December / 30;
  std::mt19937_64 random(100);
  // The bounds are 1 January 100 and 31 December 9999. Random steps of 1 to 400 days visit
  // thousands of dates across leap years and centuries while keeping the run short.
  for (long day = -657434; day <= 2958465; day += 1 + static_cast<long>(random() % 400)) {
    const long secs = random() % 3 ? static_cast<long>(random() % 86400) : 0;
    const double t = secs / 86400.0;
    // Before day 0 the time still runs forward from midnight, so it adds to the magnitude: day -1
    // at 6:00 is -1 - 0.25 = -1.25, not -0.75.
    const double serial = day < 0 ? day - t : day + t;
    const year_month_day ymd{dayZero + days{day}};
    std::string want;
    if (day != 0) {
      want = std::to_string(static_cast<unsigned>(ymd.month())) + "/" +
             std::to_string(static_cast<unsigned>(ymd.day())) + "/" + std::to_string(static_cast<int>(ymd.year()));
    }
    // Day 0 has no date part, so its time is written even at midnight; otherwise its text would be
    // empty. On other days midnight is left out.
    if (day == 0 || secs != 0) {
      char clock[16];
      long h = secs / 3600;
      // Hours 0 and 12 both show as 12. Second 47100 falls in hour 13 and reads 1:05:00 PM; second
      // 0 reads 12:00:00 AM.
      std::snprintf(clock, sizeof clock, "%ld:%02ld:%02ld %s", h % 12 == 0 ? 12 : h % 12, secs / 60 % 60, secs % 60,
                    h < 12 ? "AM" : "PM");
      want += (want.empty() ? "" : " ") + std::string(clock);
    }
    const Text text = dateToText(serial);
    ASSERT_EQ(test::u8(text), want) << "serial " << serial;
    // Exact equality and no tolerance: a whole second must come back as the very double that the
    // division by 86400 gave.
    ASSERT_EQ(toDate(Variant(text)), serial) << want;
  }
}

// The forms a database stores dates in, "2027-02-06" and
// "2027-02-06 13:05:00", read as the same numbers written with blanks
// between them read: in range or not, a year without its century, a month
// and a day the wrong way round, a time past its end.
TEST(ConvertToDate, TheStoredFormsReadAsTheSameNumbersInAnyOtherForm) {
  char dashed[32], blanked[32];
  // The years lie on both sides of the two-digit split and of the lowest year, 100; months 0 and
  // 13 and days 0 and 32 are out of range. Comparing outcomes makes the two forms agree on the
  // error number too. That is 12 * 14 * 9 * 7 = 10584 pairs.
  for (int y : {0, 1, 49, 50, 99, 100, 1899, 1900, 2000, 2024, 2027, 9999})
    for (int m = 0; m <= 13; ++m)
      for (int d : {0, 1, 12, 13, 28, 29, 30, 31, 32})
        for (const char* time : {"", " 00:00:00", " 13:05:09", " 23:59:59", " 24:00:00", " 12:60:00", " 12:00:60"}) {
          std::snprintf(dashed, sizeof dashed, "%04d-%02d-%02d%s", y, m, d, time);
          std::snprintf(blanked, sizeof blanked, "%04d %02d %02d%s", y, m, d, time);
          EXPECT_EQ(outcome([&] { return toDate(Variant(fromUtf8(dashed))); }),
                    outcome([&] { return toDate(Variant(fromUtf8(blanked))); }))
              << dashed;
        }
  // The loop would pass if both forms were wrong in the same way, so these lines pin values. 46424
  // is 46387 plus 37 days, 6 February 2027. The year 0049 is read as 2049, and 13 in the month's
  // place is taken as the day.
  EXPECT_EQ(toDate(Variant(u"2027-02-06 13:05:09")), 46424 + (13 * 3600 + 5 * 60 + 9) / 86400.0);
  EXPECT_EQ(toDate(Variant(u"0049-02-06")), toDate(Variant(u"2/6/2049")));
  EXPECT_EQ(toDate(Variant(u"2027-13-05")), toDate(Variant(u"5/13/2027")));
}

TEST(ConvertToDate, TextFormRoundTripsToTheSecond) {
  // The text holds whole seconds, so the way back may be off by up to half a second. 36525.999988
  // is about 86398.96 seconds into its day, which rounds to 11:59:59 PM and comes back 0.04
  // seconds later.
  for (double d : {46387 + k1305, 1.0 / 86400, -1.25, -657434.0, 2958465 + 86399 / 86400.0, 36525.999988}) {
    Text t = dateToText(d);
    EXPECT_NEAR(toDate(Variant(t)), d, 0.5 / 86400) << test::u8(t);
  }
}

// ---------------------------------------------------------------------------

TEST(ConvertDisplayNumber, LeadingBlankForNonNegativeAndAlwaysAPeriod) {
  // The blank stands where a minus would. The value is read as a number first, so the text 00123
  // loses its zeros and True shows as -1; a text that is no number is error 13.
  const std::vector<Case> cases = {
      {Variant(std::int32_t{1234}), u" 1234"},
      {Variant(std::int16_t{-7}), u"-7"},
      {Variant(std::int16_t{0}), u" 0"},
      {Variant(0.5), u" 0.5"},
      {Variant(-0.0), u" 0"},
      {Variant(-1.5), u"-1.5"},
      {Variant(1e-5), u" 1E-05"},
      {Variant(1e15), u" 1E+15"},
      {Variant(Currency{-15000}), u"-1.5"},
      {Variant(dec(false, 1250, 3)), u" 1.25"},
      {Variant(u"00123"), u" 123"},
      {Variant(u" 124 "), u" 124"},
      {Variant(true), u"-1"},
      {Variant(), u" 0"},
      {Variant(u"C12"), Err{13}},
      {Variant(u""), Err{13}},
      {Variant::null(), Err{94}},
      {Variant::nothing(), Err{91}},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome([&] { return toDisplayNumber(c.in); }), c.want.s) << label(c.in);
}

// ---------------------------------------------------------------------------

struct AddCase {
  Variant a, b;
  Want sum;
};

TEST(AutomationAdd, WidensNumbersReadsNumericTextsAndPropagatesNull) {
  const Variant one(std::int16_t{1});
  // The type of the sum is part of the expectation. Integers widen on overflow: 32767 + 1 is a
  // 32-bit 32768, and 2147483647 + 1 a Double. Currency does not, so its maximum plus 1 is error
  // 6. A text beside a number is read as a number, 00123 + 1 = 124, but two texts are joined,
  // 00123 and 1 giving 001231. Empty acts as 0 beside a number and as an empty text beside a text.
  // 10^-28 plus -1 needs 28 decimals, -0.9999999999999999999999999999, which the two hexadecimal
  // parts hold.
  const std::vector<AddCase> cases = {
      {Variant(std::int16_t{1}), one, Variant(std::int16_t{2})},
      {Variant(std::int16_t{32767}), one, Variant(std::int32_t{32768})},
      {Variant(std::int16_t{-32768}), Variant(std::int16_t{-1}), Variant(std::int32_t{-32769})},
      {Variant(std::int32_t{2147483647}), one, Variant(2147483648.0)},
      {Variant(std::int32_t{-2147483647 - 1}), Variant(std::int16_t{-1}), Variant(-2147483649.0)},
      {Variant(std::int64_t{std::numeric_limits<std::int64_t>::max()}), one, Variant(9223372036854775808.0)},
      {Variant(std::int64_t{5}), one, Variant(std::int64_t{6})},
      {Variant(1.5), one, Variant(2.5)},
      {Variant(1e308), Variant(1e308), Err{6}},
      // A numeric text becomes a Double; two texts concatenate.
      {Variant(u"00123"), one, Variant(124.0)},
      {Variant(u" 5 "), one, Variant(6.0)},
      {Variant(u"&H10"), one, Variant(17.0)},
      {Variant(u"00123"), Variant(u"1"), Variant(u"001231")},
      {Variant(u"abc"), one, Err{13}},
      {Variant(u""), one, Err{13}},
      {Variant(u"True"), one, Err{13}},
      // Null, Empty, booleans.
      {Variant::null(), one, Variant::null()},
      {one, Variant::null(), Variant::null()},
      {Variant::null(), Variant(u"a"), Variant::null()},
      {Variant(), one, Variant(std::int16_t{1})},
      {Variant(), Variant(), Variant(std::int16_t{0})},
      {Variant(), Variant(u"a"), Variant(u"a")},
      {Variant(u"a"), Variant(), Variant(u"a")},
      {Variant(true), one, Variant(std::int16_t{0})},
      {Variant(true), Variant(true), Variant(std::int16_t{-2})},
      {Variant(true), Variant(u"1"), Variant(0.0)},
      {Variant(std::int32_t{1}), Variant(true), Variant(std::int32_t{0})},
      // Dates move by days and stay dates; Currency stays exact.
      {Variant::date(46387), one, Variant::date(46388)},
      {Variant::date(46387), Variant(1.5), Variant::date(46388.5)},
      {Variant::date(46387), Variant(u"1"), Variant::date(46388)},
      {Variant::date(46387), Variant(true), Variant::date(46386)},
      {Variant::date(2958465), one, Err{6}},
      {Variant(Currency{15000}), one, Variant(Currency{25000})},
      {Variant(Currency{15000}), Variant(1.25), Variant(Currency{27500})},
      {Variant(Currency{15000}), Variant(u"2"), Variant(Currency{35000})},
      {Variant(Currency{15000}), Variant::date(1), Variant::date(2.5)},
      {Variant(Currency{std::numeric_limits<std::int64_t>::max()}), Variant(Currency{1}), Err{6}},
      {Variant(Currency{std::numeric_limits<std::int64_t>::max()}), one, Err{6}},
      // Decimal is the strongest type and stays exact.
      {Variant(dec(false, 15, 1)), one, Variant(dec(false, 25, 1))},
      {Variant(dec(false, 1, 28)), Variant(dec(true, 1, 0)), Variant(dec(true, 0x3E2502610FFFFFFF, 28, 0x204FCE5E))},
      {Variant(dec(false, 15, 1)), Variant(Currency{12345}), Variant(dec(false, 27345, 4))},
      {Variant(dec(false, ~std::uint64_t{0}, 0, 0xFFFFFFFF)), one, Err{6}},
      {Variant(dec(false, ~std::uint64_t{0}, 0, 0xFFFFFFFF)), Variant(dec(true, 5, 1)),
       Variant(dec(false, ~std::uint64_t{0} - 1, 0, 0xFFFFFFFF))},  // ...334.5 rounds to even
      // What cannot be added.
      {Variant::nothing(), one, Err{91}},
      {Variant(makeRef<Plain>()), one, Err{13}},
      {Variant::missing(), one, Err{13}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome([&] { return automationAdd(c.a, c.b); }), c.sum.s) << label(c.a) << " + " << label(c.b);
  }
}

TEST(VariantIsNumeric, NumbersBooleansAndDatesOnly) {
  for (const Variant& v : {Variant(std::int16_t{1}), Variant(std::int32_t{1}), Variant(std::int64_t{1}), Variant(1.0),
                           Variant(Currency{1}), Variant(dec(false, 1, 0)), Variant(true), Variant::date(1)}) {
    EXPECT_TRUE(v.isNumeric()) << label(v);
  }
  for (const Variant& v : {Variant(), Variant::null(), Variant(u"1"), Variant::nothing(), Variant::missing()}) {
    EXPECT_FALSE(v.isNumeric()) << label(v);
  }
}

}  // namespace
}  // namespace quillmere
