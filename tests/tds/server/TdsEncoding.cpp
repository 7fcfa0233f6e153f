// Writing TDS tokens. Layouts follow [MS-TDS] 2.2.7 (tokens) and 2.2.5
// (data types); what changed between versions is noted where it matters:
// 7.2 widened UserType to four bytes, DONE row counts to eight and line
// numbers to four and brought nvarchar(max); 7.3 brought the date and time
// types and NBCROW.
#include "TdsEncoding.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "quillmere/Convert.h"

namespace quillmere::test::tds {

namespace {

// Decimal(38) needs 128 bits.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// SQL_Latin1_General_CP1_CI_AS: LCID 0x0409, case-, kana- and
// width-insensitive, sort order 52 (code page 1252).
constexpr std::uint8_t kCollation[5] = {0x09, 0x04, 0xD0, 0x00, 0x34};

// Each token byte opens its structure in the stream, and the client chooses how to parse what
// follows by it, so it must be written before the body.
constexpr std::uint8_t kTokenColMetadata = 0x81;
constexpr std::uint8_t kTokenRow = 0xD1;
constexpr std::uint8_t kTokenNbcRow = 0xD2;
constexpr std::uint8_t kTokenError = 0xAA;
constexpr std::uint8_t kTokenInfo = 0xAB;
constexpr std::uint8_t kTokenLoginAck = 0xAD;
constexpr std::uint8_t kTokenEnvChange = 0xE3;
constexpr std::uint8_t kTokenReturnStatus = 0x79;

// Counted in bytes, not characters: 8000 of varchar but 4000 UTF-16 units of nvarchar.
constexpr std::size_t kMaxShortTextBytes = 8000;

// Being noreturn lets the converters below end in this call without a dummy return value. The
// number is the one SQL Server itself would report.
[[noreturn]] void failConversion(std::int32_t number, const std::string& text) { throw ConversionFailure(number, text); }

// Used only while building error texts, so a value that cannot be turned into text becomes a
// question mark instead of an exception that would replace the conversion error being reported.
std::string describe(const Variant& v) {
  try {
    return toUtf8(toText(v));
  } catch (...) {
    return "?";
  }
}

// Counts from 1970-01-01, the epoch of sys_days, so earlier dates are negative. The two epoch
// constants below are offsets on this same scale and can be added and subtracted freely.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return sys_days{year{static_cast<int>(y)} / month{m} / day{d}}.time_since_epoch().count();
}

void civilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{days{z}}};
  y = static_cast<int>(ymd.year());
  m = static_cast<unsigned>(ymd.month());
  d = static_cast<unsigned>(ymd.day());
}

// Day zero of Automation dates, which is -25569 on the 1970 scale. Adding it to a Moment's days
// gives the count civilFromDays expects.
const std::int64_t kEpoch1899 = daysFromCivil(1899, 12, 30);
const std::int64_t kEpoch0001 = daysFromCivil(1, 1, 1);
constexpr std::int64_t kNanosPerDay = 86400LL * 1000000000LL;

// A point in time: whole days since 1899-12-30 and nanoseconds into the day.
struct Moment {
  std::int64_t days = 0;
  // Kept in the range 0 up to but not including kNanosPerDay, also for days before the epoch: the
  // time counts forward from midnight whatever the sign of days.
  std::int64_t nanos = 0;
};

// Accepts a date, a time, or both joined by a space or T, with fixed digit counts. A time alone
// leaves days at 0, and anything left over or out of range gives nullopt, which toMoment turns
// into error 241.
std::optional<Moment> parseMoment(TextView t) {
  std::string s = toUtf8(trimSpaces(t));
  Moment m;
  std::size_t i = 0;
  // Reads exactly the given number of digits and moves i past them, so "9:30" fails where "09:30"
  // passes.
  auto number = [&](std::size_t digits, int& out) {
    out = 0;
    for (std::size_t k = 0; k < digits; ++k, ++i) {
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // "09:30:00" has only 8 characters and is taken as a time. The length check comes first so that
  // s[4] exists, and it also covers the unchecked s[i++] reads of the two hyphens below.
  bool hasDate = s.size() >= 10 && s[4] == '-';
  if (hasDate) {
    if (!number(4, year) || s[i++] != '-' || !number(2, month) || s[i++] != '-' || !number(2, day)) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    m.days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch1899;
    if (i == s.size()) return m;
    if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
    ++i;
  }
  if (!number(2, hour) || i >= s.size() || s[i++] != ':' || !number(2, minute)) return std::nullopt;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!number(2, second)) return std::nullopt;
  }
  std::int64_t fraction = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    // The first digit after the point is worth 100,000,000 ns, so ".5" adds 500,000,000. After
    // nine digits scale reaches 0, and further digits are accepted but add nothing.
    std::int64_t scale = 100000000;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      fraction += (s[i++] - '0') * scale;
      scale /= 10;
    }
  }
  // The whole text must have been consumed, so "10:30 PM" is refused rather than read as 10:30.
  if (i != s.size() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  m.nanos = ((hour * 60LL + minute) * 60 + second) * 1000000000LL + fraction;
  return m;
}

// Dates and doubles are read as Automation dates and texts through parseMoment. Every other type,
// integers included, ends in error 241.
Moment toMoment(const Variant& v) {
  if (v.type() == VarType::Date || v.type() == VarType::Double) {
    const double d = v.dbl();
    // Truncation towards zero with the absolute fraction follows the Automation rule for negative
    // dates: -1.25 is day -1 at 06:00, not day -2 at 18:00.
    const double whole = std::trunc(d);
    Moment m;
    m.days = static_cast<std::int64_t>(whole);
    // Automation dates keep microseconds at best; round to them.
    m.nanos = std::llround(std::fabs(d - whole) * 86400e6) * 1000;
    // Rounding can reach a full 24 hours when the fraction is just below 1. Carrying it into the
    // day keeps nanos below kNanosPerDay.
    if (m.nanos >= kNanosPerDay) {
      m.days += 1;
      m.nanos -= kNanosPerDay;
    }
    return m;
  }
  if (v.type() == VarType::Text) {
    if (auto m = parseMoment(v.text())) return *m;
  }
  failConversion(241, "Conversion failed when converting date and/or time from character string.");
}

// Int128 holds powers up to 10^38, which is exactly what the precision check for a decimal(38)
// needs.
Int128 pow10(int n) {
  Int128 r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// Moves a scaled integer from one number of decimals to another. Going down it rounds half away
// from zero: -25 from scale 1 to 0 has quotient -2 and remainder 5, and since 2 * 5 reaches 10 the
// result is -3.
Int128 rescale(Int128 value, int from, int to) {
  if (to >= from) return value * pow10(to - from);
  const Int128 div = pow10(from - to);
  Int128 q = value / div, r = value % div;
  // The remainder takes the sign of the value in C++, so it is made positive before being compared
  // with half the divisor.
  if (r < 0) r = -r;
  if (2 * r >= div) q += value < 0 ? -1 : 1;
  return q;
}

// Reads plain decimal text with an optional sign and surrounding spaces, but no exponent.
// "-12.345" at scale 2 gathers digits 12345 with fraction 3, is rescaled to 1235 and returned as
// -1235. Text without a single digit gives nullopt.
std::optional<Int128> parseScaled(std::string_view s, int scale) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  Int128 digits = 0;
  int fraction = 0;
  bool any = false, inFraction = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      // Checked before multiplying, so digits can grow to at most 10^37 + 9 and never overflows
      // Int128 here.
      if (digits > pow10(36)) return std::nullopt;
      digits = digits * 10 + (s[i] - '0');
      any = true;
      if (inFraction) ++fraction;
    } else if (s[i] == '.' && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  while (i < s.size() && s[i] == ' ') ++i;
  if (!any || i != s.size()) return std::nullopt;
  Int128 v = rescale(digits, fraction, scale);
  return negative ? -v : v;
}

// The value times 10^scale, rounded half away from zero.
Int128 toScaled(const Variant& v, int scale, const char* typeName) {
  switch (v.type()) {
    case VarType::Int16:
      return rescale(v.int16(), 0, scale);
    case VarType::Int32:
      return rescale(v.int32(), 0, scale);
    case VarType::Int64:
      return rescale(v.int64(), 0, scale);
    case VarType::Bool:
      return rescale(v.boolean() ? 1 : 0, 0, scale);
    case VarType::Currency:
      // Currency already carries four decimals: 19.995 is stored as 199950 units, and at scale 2
      // that becomes 2000, meaning 20.00.
      return rescale(v.currency().units, 4, scale);
    case VarType::Decimal: {
      const Decimal& d = v.decimal();
      // The two halves form the magnitude only. The sign is applied after rescaling, so positive
      // and negative values round alike.
      Int128 mag = (static_cast<Int128>(d.hi) << 64) | static_cast<Int128>(d.lo);
      Int128 r = rescale(mag, d.scale, scale);
      return d.negative ? -r : r;
    }
    case VarType::Double: {
      // The largest double has 309 digits before the point, so the buffer leaves ample room for
      // the decimals as well.
      char buf[512];
      auto res = std::to_chars(buf, buf + sizeof buf, v.dbl(), std::chars_format::fixed, scale);
      if (res.ec == std::errc()) {
        // The text already has exactly scale decimals, so parseScaled does not round again.
        // Infinity, NaN and numbers with too many digits come back as nullopt and end in the
        // overflow error below.
        if (auto r = parseScaled(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), scale)) return *r;
      }
      break;
    }
    case VarType::Text:
      if (auto r = parseScaled(toUtf8(v.text()), scale)) return *r;
      failConversion(8114, "Error converting data type nvarchar to " + std::string(typeName) + ".");
    default:
      break;
  }
  failConversion(8115, "Arithmetic overflow error converting " + describe(v) + " to data type " + typeName + ".");
}

// Shared by all integer widths and bit: the caller passes the range and the type name for the
// message. Non-text values with decimals are rounded, so a currency of 2.5 becomes 3.
std::int64_t toInteger(const Variant& v, std::int64_t lo, std::int64_t hi, const char* typeName) {
  Int128 r = 0;
  if (v.type() == VarType::Text) {
    auto parsed = parseScaled(toUtf8(v.text()), 0);
    // A decimal point in text is refused even when the fraction is zero: "12.0" gives error 245,
    // while the currency value 12.0 converts.
    if (!parsed || toUtf8(v.text()).find('.') != std::string::npos)
      failConversion(245, "Conversion failed when converting the nvarchar value '" + toUtf8(v.text()) +
                              "' to data type " + typeName + ".");
    r = *parsed;
  } else {
    r = toScaled(v, 0, typeName);
  }
  // The comparison runs in 128 bits, so a value beyond the bigint range is still seen as out of
  // range before it is narrowed.
  if (r < lo || r > hi) failConversion(220, "Arithmetic overflow error for data type " + std::string(typeName) +
                                                ", value = " + describe(v) + ".");
  return static_cast<std::int64_t>(r);
}

double toFloat(const Variant& v) {
  switch (v.type()) {
    case VarType::Double:
    case VarType::Date:
      return v.dbl();
    case VarType::Text: {
      std::string s = toUtf8(trimSpaces(v.text()));
      double d = 0;
      auto res = std::from_chars(s.data(), s.data() + s.size(), d);
      // The trimmed text must be used up entirely. Unlike parseScaled, from_chars also takes an
      // exponent, so "1.5e3" is 1500.
      if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        failConversion(8114, "Error converting data type nvarchar to float.");
      return d;
    }
    default:
      // The other types go through a fixed 15 decimals and are divided back: an integer 3 becomes
      // 3 * 10^15 and then 3.0.
      return static_cast<double>(toScaled(v, 15, "float")) / 1e15;
  }
}

Text textOf(const Variant& v) {
  if (v.type() == VarType::Text) return v.text();
  return toText(v);
}

std::string twoDigits(unsigned v) {
  char b[3] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), 0};
  return b;
}

// The ISO text SQL Server gives a date, time or datetime2 it has to send
// as nvarchar to a client older than 7.3.
Text isoText(const SqlType& type, const Moment& m) {
  int y = 0;
  unsigned mo = 0, d = 0;
  // Moment counts from 1899-12-30 and civilFromDays from 1970, hence the shift.
  civilFromDays(m.days + kEpoch1899, y, mo, d);
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02u-%02u", y, mo, d);
  const std::int64_t seconds = m.nanos / 1000000000LL;
  std::string time = twoDigits(static_cast<unsigned>(seconds / 3600)) + ":" +
                     twoDigits(static_cast<unsigned>(seconds / 60 % 60)) + ":" +
                     twoDigits(static_cast<unsigned>(seconds % 60));
  if (type.scale > 0) {
    char frac[16];
    // Padding to nine digits keeps leading zeros, and the first scale digits are then kept:
    // 45,000,000 ns prints as 045000000 and gives ".045" at scale 3.
    std::snprintf(frac, sizeof frac, "%09lld", static_cast<long long>(m.nanos % 1000000000LL));
    time += "." + std::string(frac, type.scale);
  }
  if (type.wire == Wire::Date) return fromUtf8(date);
  if (type.wire == Wire::Time) return fromUtf8(time);
  return fromUtf8(std::string(date) + " " + time);
}

// One sign byte plus the smallest magnitude that holds the precision: nine digits fit in 4 bytes,
// hence 5. The type info and the values both use this size, so they agree.
int decimalBytes(int precision) {
  if (precision <= 9) return 5;
  if (precision <= 19) return 9;
  if (precision <= 28) return 13;
  return 17;
}

// Enough bytes for a day's worth of units: 8,640,000 at scale 2 fits in 3 bytes, 864,000,000 at
// scale 4 in 4, and 864,000,000,000 at scale 7 in 5.
int timeBytes(int scale) { return scale <= 2 ? 3 : scale <= 4 ? 4 : 5; }

bool isDateTimeType(Wire w) { return w == Wire::Date || w == Wire::Time || w == Wire::DateTime2; }

// The default of 8 serves BigInt, Float, Money and DateTime. These sizes must equal the length
// bytes writeValue puts before its values.
std::uint8_t fixedLength(Wire w) {
  switch (w) {
    case Wire::TinyInt:
    case Wire::Bit:
      return 1;
    case Wire::SmallInt:
      return 2;
    case Wire::Int:
    case Wire::Real:
    case Wire::SmallMoney:
    case Wire::SmallDateTime:
      return 4;
    case Wire::UniqueIdentifier:
      return 16;
    default:
      return 8;
  }
}

// Describes a column in the form that allows NULL. Cases that break share the length byte written
// at the end, while those that return have written their whole description. Any change here must
// be matched in writeValue and writeNull, because rows carry no type of their own.
void writeTypeInfo(Bytes& out, const WireColumn& c) {
  const SqlType& t = c.type;
  switch (t.wire) {
    case Wire::NVarChar:
    case Wire::VarChar:
      out.u8(t.wire == Wire::NVarChar ? 0xE7 : 0xA7);
      // 0xFFFF in place of a length marks a max column, and it makes the client expect the chunked
      // form that writeText uses when c.max is set.
      out.u16(c.max ? 0xFFFF : static_cast<std::uint16_t>(kMaxShortTextBytes));
      out.raw(kCollation, sizeof kCollation);
      return;
    case Wire::TinyInt:
    case Wire::SmallInt:
    case Wire::Int:
    case Wire::BigInt:
      // All integer widths share this type byte, and only the length that follows tells an int
      // from a bigint.
      out.u8(0x26);
      break;
    case Wire::Bit:
      out.u8(0x68);
      break;
    case Wire::Float:
    case Wire::Real:
      out.u8(0x6D);
      break;
    case Wire::Money:
    case Wire::SmallMoney:
      out.u8(0x6E);
      break;
    case Wire::DateTime:
    case Wire::SmallDateTime:
      out.u8(0x6F);
      break;
    case Wire::UniqueIdentifier:
      out.u8(0x24);
      break;
    case Wire::Decimal:
    case Wire::Numeric:
      out.u8(t.wire == Wire::Decimal ? 0x6A : 0x6C);
      out.u8(static_cast<std::uint8_t>(decimalBytes(t.precision)));
      out.u8(t.precision);
      out.u8(t.scale);
      return;
    case Wire::Date:
      out.u8(0x28);
      return;
    case Wire::Time:
      out.u8(0x29);
      out.u8(t.scale);
      return;
    case Wire::DateTime2:
      out.u8(0x2A);
      out.u8(t.scale);
      return;
  }
  out.u8(fixedLength(t.wire));
}

void writeText(Bytes& out, const WireColumn& c, TextView text) {
  Bytes payload;
  if (c.type.wire == Wire::NVarChar) {
    payload.utf16(text);
  } else {
    // Code page 1252 of the collation; SQL Server stores what it cannot
    // map as a question mark.
    for (char16_t ch : text) payload.u8(ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF) ? static_cast<std::uint8_t>(ch) : '?');
  }
  // A max value is its total length, then chunks, then a zero-length chunk. "AB" as nvarchar is
  // total 4, chunk length 4, four bytes, and 0. An empty text has no data chunk, since a zero
  // chunk length already means the end.
  if (c.max) {
    out.u64(payload.size());
    if (payload.size() > 0) {
      out.u32(static_cast<std::uint32_t>(payload.size()));
      out.append(payload);
    }
    out.u32(0);
  } else {
    out.u16(static_cast<std::uint16_t>(payload.size()));
    out.append(payload);
  }
}

// NULL must differ from an empty text, whose length is 0, so text columns use a length of all ones
// in the width their form calls for. The other types have no empty value, and length 0 means NULL.
void writeNull(Bytes& out, const WireColumn& c) {
  if (c.type.wire == Wire::NVarChar || c.type.wire == Wire::VarChar) {
    if (c.max) out.u64(~std::uint64_t{0});
    else out.u16(0xFFFF);
  } else {
    out.u8(0);
  }
}

void writeGuid(Bytes& out, TextView text) {
  auto nibble = [](char16_t ch) -> int {
    if (ch >= u'0' && ch <= u'9') return ch - u'0';
    if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
    return -1;
  };
  std::vector<int> nibbles;
  bool stray = false;
  // Braces and hyphens are skipped wherever they stand. Only the 32 hex digits count, and any
  // other character makes the text invalid.
  for (char16_t ch : text) {
    const int n = nibble(ch);
    if (n >= 0) nibbles.push_back(n);
    else stray = stray || (ch != u'{' && ch != u'}' && ch != u'-');
  }
  if (stray || nibbles.size() != 32)
    failConversion(8169, "Conversion failed when converting from a character string to uniqueidentifier.");
  std::uint8_t b[16];
  for (std::size_t i = 0; i < 16; ++i) b[i] = static_cast<std::uint8_t>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
  // Data1, Data2 and Data3 little-endian, Data4 as written.
  const std::uint8_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  out.u8(16);
  for (std::uint8_t k : order) out.u8(b[k]);
}

// Expects a value that is neither null nor empty, since writeRow deals with those. Each case
// converts to the column's type, whatever type the value has, and writes a length followed by the
// data. A conversion may throw after the length has gone out, so out must be a buffer the caller
// can drop.
void writeValue(Bytes& out, const WireColumn& c, const Variant& v) {
  const SqlType& t = c.type;
  switch (t.wire) {
    case Wire::NVarChar:
    case Wire::VarChar:
      writeText(out, c, textOf(v));
      return;
    case Wire::TinyInt:
      out.u8(1), out.u8(static_cast<std::uint8_t>(toInteger(v, 0, 255, "tinyint")));
      return;
    case Wire::SmallInt:
      out.u8(2), out.le(static_cast<std::uint64_t>(toInteger(v, INT16_MIN, INT16_MAX, "smallint")), 2);
      return;
    case Wire::Int:
      out.u8(4), out.le(static_cast<std::uint64_t>(toInteger(v, INT32_MIN, INT32_MAX, "int")), 4);
      return;
    case Wire::BigInt:
      out.u8(8), out.le(static_cast<std::uint64_t>(toInteger(v, INT64_MIN, INT64_MAX, "bigint")), 8);
      return;
    case Wire::Bit: {
      // Any non-zero integer counts as true, so the text "2" is sent as 1.
      bool on = v.type() == VarType::Bool ? v.boolean() : toInteger(v, INT64_MIN, INT64_MAX, "bit") != 0;
      out.u8(1), out.u8(on ? 1 : 0);
      return;
    }
    case Wire::Float: {
      double d = toFloat(v);
      std::uint64_t bits;
      // Copying the bytes is the defined way to get at the bit pattern of a double.
      std::memcpy(&bits, &d, sizeof bits);
      out.u8(8), out.u64(bits);
      return;
    }
    case Wire::Real: {
      float f = static_cast<float>(toFloat(v));
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      out.u8(4), out.u32(bits);
      return;
    }
    case Wire::Money: {
      // Money is an integer count of ten-thousandths: 1.5 is 15000, sent as high half 0 and low
      // half 15000.
      Int128 units = toScaled(v, 4, "money");
      if (units < INT64_MIN || units > INT64_MAX) failConversion(8115, "Arithmetic overflow error converting expression to data type money.");
      const std::uint64_t u = static_cast<std::uint64_t>(static_cast<std::int64_t>(units));
      // The high half first, then the low half.
      out.u8(8), out.u32(static_cast<std::uint32_t>(u >> 32)), out.u32(static_cast<std::uint32_t>(u));
      return;
    }
    case Wire::SmallMoney: {
      Int128 units = toScaled(v, 4, "smallmoney");
      if (units < INT32_MIN || units > INT32_MAX) failConversion(8115, "Arithmetic overflow error converting expression to data type smallmoney.");
      // Unlike money, the four bytes are one integer and no halves are swapped.
      out.u8(4), out.le(static_cast<std::uint64_t>(static_cast<std::int64_t>(units)), 4);
      return;
    }
    case Wire::Decimal:
    case Wire::Numeric: {
      Int128 scaled = toScaled(v, t.scale, t.wire == Wire::Decimal ? "decimal" : "numeric");
      const bool negative = scaled < 0;
      if (negative) scaled = -scaled;
      // The precision limits all digits together: in a decimal(18, 6) 123.45 is scaled to
      // 123450000, and anything from 10^18 up overflows.
      if (scaled >= pow10(t.precision))
        failConversion(8115, "Arithmetic overflow error converting " + describe(v) + " to data type numeric.");
      const int bytes = decimalBytes(t.precision);
      out.u8(static_cast<std::uint8_t>(bytes));
      // The sign byte is 1 for zero and positive numbers and 0 for negative ones. The magnitude
      // follows, low byte first, in the remaining bytes.
      out.u8(negative ? 0 : 1);
      auto mag = static_cast<UInt128>(scaled);
      for (int i = 0; i < bytes - 1; ++i) out.u8(static_cast<std::uint8_t>(mag >> (8 * i)));
      return;
    }
    case Wire::DateTime: {
      Moment m = toMoment(v);
      std::int64_t days = m.days - 2;  // since 1900-01-01
      // Rounds to the nearest tick: 5 ms gives (15,000,000 + 5,000,000) / 10,000,000 = 2 ticks,
      // which a client reads back as about 6.67 ms.
      std::int64_t ticks = (m.nanos * 3 + 5000000) / 10000000;  // 1/300 s
      // 23:59:59.999 rounds to 25,920,000 ticks, a whole day, so it becomes midnight of the next
      // day.
      if (ticks >= 300LL * 86400) ++days, ticks = 0;
      out.u8(8), out.le(static_cast<std::uint64_t>(days), 4), out.u32(static_cast<std::uint32_t>(ticks));
      return;
    }
    case Wire::SmallDateTime: {
      Moment m = toMoment(v);
      std::int64_t days = m.days - 2;
      // Rounds to the nearest minute: 12:00:30 becomes minute 721, and 23:59:30 moves to the next
      // day in the line below.
      std::int64_t minutes = (m.nanos + 30000000000LL) / 60000000000LL;
      if (minutes >= 1440) ++days, minutes = 0;
      // Checked after the carry, because rounding can push the last day out of range. The unsigned
      // 16-bit day count runs from 1900-01-01 to 2079-06-06.
      if (days < 0 || days > 65535) failConversion(242, "The conversion of a varchar data type to a smalldatetime data type resulted in an out-of-range value.");
      out.u8(4), out.u16(static_cast<std::uint16_t>(days)), out.u16(static_cast<std::uint16_t>(minutes));
      return;
    }
    case Wire::Date:
    case Wire::Time:
    case Wire::DateTime2: {
      Moment m = toMoment(v);
      // Nanoseconds in one unit of the column's scale: 1,000,000 at scale 3, where the time is
      // then counted in milliseconds.
      const std::int64_t unit = static_cast<std::int64_t>(pow10(9 - t.scale));
      std::int64_t time = (m.nanos + unit / 2) / unit;
      // These types count days from 0001-01-01, so 1900-01-01, day 2 of a Moment, becomes 693595.
      std::int64_t days = m.days + kEpoch1899 - kEpoch0001;
      // At scale 3, 23:59:59.9996 rounds to 86,400,000 units, a full day, and turns into time 0 of
      // the following day.
      if (time >= 86400LL * static_cast<std::int64_t>(pow10(t.scale))) ++days, time = 0;
      const int tb = timeBytes(t.scale);
      // A date is always 3 bytes. In a datetime2 the time comes before the date, and the length
      // covers both.
      if (t.wire == Wire::Date) out.u8(3), out.le(static_cast<std::uint64_t>(days), 3);
      else if (t.wire == Wire::Time) out.u8(static_cast<std::uint8_t>(tb)), out.le(static_cast<std::uint64_t>(time), tb);
      else out.u8(static_cast<std::uint8_t>(tb + 3)), out.le(static_cast<std::uint64_t>(time), tb), out.le(static_cast<std::uint64_t>(days), 3);
      return;
    }
    case Wire::UniqueIdentifier:
      writeGuid(out, textOf(v));
      return;
  }
}

}  // namespace

// For a client older than 7.3 the column is announced as nvarchar, and asText remembers the
// declared type so that writeRow can format its values with isoText. Metadata and rows must
// therefore be written from the same WireColumn.
WireColumn wireColumn(Text name, SqlType declared, std::uint32_t version) {
  WireColumn c{std::move(name), declared, false, std::nullopt};
  if (isDateTimeType(declared.wire) && tdsMinor(version) < 3) {
    c.type = SqlType::of(Wire::NVarChar);
    c.asText = declared;
  }
  return c;
}

void writeColumnMetadata(Bytes& out, const std::vector<WireColumn>& columns, std::uint32_t version) {
  out.u8(kTokenColMetadata);
  out.u16(static_cast<std::uint16_t>(columns.size()));
  for (const WireColumn& c : columns) {
    if (tdsMinor(version) >= 2) out.u32(0);
    else out.u16(0);
    out.u16(0x0001 | 0x0008);  // nullable, updatable unknown
    writeTypeInfo(out, c);
    out.bVarChar(c.name);
  }
}

// Columns without a value in values are sent as NULL, and surplus values are not sent. Empty
// variants count as NULL too.
void writeRow(Bytes& out, const std::vector<WireColumn>& columns, const std::vector<Variant>& values,
              std::uint32_t version) {
  // Built aside because a conversion may throw halfway, and then out has received nothing of the
  // row. The token and the bitmap also have to precede the values.
  Bytes row;
  bool anyNull = false;
  for (const Variant& v : values) anyNull = anyNull || v.isNull() || v.isEmpty();
  const bool nbc = anyNull && tdsMinor(version) >= 3;
  // One bit per column, lowest bit first: with ten columns the bitmap has two bytes, and a NULL in
  // the tenth sets bit 1 of the second.
  std::vector<std::uint8_t> bitmap((columns.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Variant& v = i < values.size() ? values[i] : Variant::null();
    const WireColumn& c = columns[i];
    if (v.isNull() || v.isEmpty()) {
      // In the bitmap form a NULL leaves no bytes among the values. In a plain row it must still
      // be written, or the client would read the next column's bytes in its place.
      if (nbc) bitmap[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
      else writeNull(row, c);
      continue;
    }
    // Must be tested before writeValue: the column's type is nvarchar by now, and only this path
    // applies the declared type's format and scale.
    if (c.asText) {
      writeText(row, c, isoText(*c.asText, toMoment(v)));
    } else {
      writeValue(row, c, v);
    }
  }
  if (nbc) {
    out.u8(kTokenNbcRow);
    out.raw(bitmap.data(), bitmap.size());
  } else {
    out.u8(kTokenRow);
  }
  out.append(row);
}

// The token is a parameter because the DONE variants share this layout.
void writeDone(Bytes& out, std::uint8_t token, std::uint16_t status, std::uint16_t command, std::uint64_t count,
               std::uint32_t version) {
  out.u8(token);
  out.u16(status);
  out.u16(command);
  if (tdsMinor(version) >= 2) out.u64(count);
  else out.u32(static_cast<std::uint32_t>(count));
}

void writeReturnStatus(Bytes& out, std::int32_t value) {
  out.u8(kTokenReturnStatus);
  // The cast keeps the bit pattern, so -1 is sent as 0xFFFFFFFF and the client reads -1 again.
  out.u32(static_cast<std::uint32_t>(value));
}

// Collected in body first because the token's length field comes before the contents.
void writeMessage(Bytes& out, std::int32_t number, std::uint8_t state, std::uint8_t severity, TextView text,
                  TextView procedure, std::uint32_t version) {
  Bytes body;
  body.u32(static_cast<std::uint32_t>(number));
  body.u8(state);
  body.u8(severity);
  body.usVarChar(text);
  body.bVarChar(kServerName);
  body.bVarChar(procedure);
  if (tdsMinor(version) >= 2) body.u32(1);
  else body.u16(1);
  // Severity decides how the client sees the message: up to 10 it is information, above that an
  // error.
  out.u8(severity > 10 ? kTokenError : kTokenInfo);
  out.u16(static_cast<std::uint16_t>(body.size()));
  out.append(body);
}

namespace {

// The new value comes before the old one, and each carries its own length, so an empty old value
// is still written.
void envChangeText(Bytes& out, std::uint8_t type, TextView newValue, TextView oldValue) {
  Bytes body;
  body.u8(type);
  body.bVarChar(newValue);
  body.bVarChar(oldValue);
  out.u8(kTokenEnvChange);
  out.u16(static_cast<std::uint16_t>(body.size()));
  out.append(body);
}

}  // namespace

// Sends the database, collation and language settings, then the login acknowledgement, the packet
// size and a closing DONE. The messages have severity 0, so they arrive as information.
void writeLoginAnswer(Bytes& out, std::uint32_t version, TextView database, std::uint32_t packetSize) {
  envChangeText(out, 1, database, u"master");
  writeMessage(out, 5701, 2, 0, u"Changed database context to '" + Text(database) + u"'.", {}, version);
  // Collations came with 7.1, so older clients get no such change. It is written by hand because
  // its value is raw bytes, not the text envChangeText writes.
  if (tdsMinor(version) >= 1) {
    Bytes body;
    body.u8(7);
    body.u8(sizeof kCollation);
    body.raw(kCollation, sizeof kCollation);
    // The length of the old collation: none.
    body.u8(0);
    out.u8(kTokenEnvChange);
    out.u16(static_cast<std::uint16_t>(body.size()));
    out.append(body);
  }
  envChangeText(out, 2, u"us_english", {});
  writeMessage(out, 5703, 1, 0, u"Changed language setting to us_english.", {}, version);

  Bytes ack;
  ack.u8(1);  // T-SQL
  // Tells the client which protocol version is in use, with the high byte first, unlike the
  // little-endian integers in the rows.
  ack.be32(version);
  ack.bVarChar(u"Microsoft SQL Server");
  ack.u8(16), ack.u8(0), ack.u8(0x10), ack.u8(0x00);  // 16.0.4096
  out.u8(kTokenLoginAck);
  out.u16(static_cast<std::uint16_t>(ack.size()));
  out.append(ack);

  const Text size = fromUtf8(std::to_string(packetSize));
  envChangeText(out, 4, size, size);
  // Comes last because it ends the answer: the client treats the login as complete once it has
  // read the final DONE.
  writeDone(out, kTokenDone, kDoneFinal, 0, 0, version);
}

}  // namespace quillmere::test::tds
