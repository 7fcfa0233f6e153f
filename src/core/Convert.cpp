// The standard value conversions: every change of a Variant's type that the
// component makes goes through this file.
//
// They follow the automation runtime's conversions, the behaviour that the
// component's clients know from their own scripts: numbers print in general
// form with 15 significant digits, texts read as numbers the way the runtime
// reads them (blanks, a sign before or after, parentheses, a currency sign,
// thousands separators, &H and &O patterns), dates print and read in the
// 0x0409 forms, integers round half to even, and the addition widens instead
// of overflowing. Where the runtime leaves a choice open the choice is noted
// where it is made.
//
// These run per column value in the providers' hot paths, so nothing here
// touches iostreams or looks a locale up beyond reading the C locale's
// decimal separator.
//
// Top to bottom: failures; reading numbers from text; writing numbers;
// Currency and Decimal arithmetic; the public conversions; the addition.
// Dates, their calendar and their texts, are in Dates.cpp.
#include "quillmere/Convert.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <compare>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "core/Dates.h"
#include "core/TextScan.h"
#include "quillmere/Error.h"

#ifndef _WIN32
#include <langinfo.h>
#endif

namespace quillmere {

namespace {

// An unsigned 128-bit integer with the few operations that Decimal needs:
// written out, as 32-bit targets have no __int128.
class U128 {
 public:
  constexpr U128(std::uint64_t lo = 0) noexcept : hi_(0), lo_(lo) {}
  constexpr U128(std::uint64_t hi, std::uint64_t lo) noexcept : hi_(hi), lo_(lo) {}
  constexpr std::uint64_t high() const noexcept { return hi_; }
  constexpr std::uint64_t low() const noexcept { return lo_; }
  constexpr bool isZero() const noexcept { return !hi_ && !lo_; }

  friend constexpr std::strong_ordering operator<=>(const U128& a, const U128& b) noexcept {
    return a.hi_ != b.hi_ ? a.hi_ <=> b.hi_ : a.lo_ <=> b.lo_;
  }
  friend constexpr U128 operator+(const U128& a, const U128& b) noexcept {
    U128 r(a.hi_ + b.hi_, a.lo_ + b.lo_);
    if (r.lo_ < a.lo_) ++r.hi_;
    return r;
  }
  friend constexpr U128 operator-(const U128& a, const U128& b) noexcept {
    U128 r(a.hi_ - b.hi_, a.lo_ - b.lo_);
    if (a.lo_ < b.lo_) --r.hi_;
    return r;
  }

  // this * m + add; the caller keeps the product within 128 bits.
  constexpr U128 mulAdd(std::uint32_t m, std::uint32_t add = 0) const noexcept {
    std::uint32_t limb[4] = {static_cast<std::uint32_t>(lo_), static_cast<std::uint32_t>(lo_ >> 32),
                             static_cast<std::uint32_t>(hi_), static_cast<std::uint32_t>(hi_ >> 32)};
    std::uint64_t carry = add;
    for (auto& l : limb) {
      std::uint64_t t = static_cast<std::uint64_t>(l) * m + carry;
      l = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    return U128(static_cast<std::uint64_t>(limb[3]) << 32 | limb[2],
                static_cast<std::uint64_t>(limb[1]) << 32 | limb[0]);
  }

  // this / d, with the remainder in rem.
  constexpr U128 divSmall(std::uint32_t d, std::uint32_t& rem) const noexcept {
    std::uint32_t limb[4] = {static_cast<std::uint32_t>(hi_ >> 32), static_cast<std::uint32_t>(hi_),
                             static_cast<std::uint32_t>(lo_ >> 32), static_cast<std::uint32_t>(lo_)};
    std::uint64_t r = 0;
    for (auto& l : limb) {
      std::uint64_t cur = r << 32 | l;
      l = static_cast<std::uint32_t>(cur / d);
      r = cur % d;
    }
    rem = static_cast<std::uint32_t>(r);
    return U128(static_cast<std::uint64_t>(limb[0]) << 32 | limb[1],
                static_cast<std::uint64_t>(limb[2]) << 32 | limb[3]);
  }

 private:
  std::uint64_t hi_, lo_;
};

// ---------------------------------------------------------------------------
// Failures

[[noreturn]] void failMismatch() { throw Error::typeMismatch(); }
[[noreturn]] void failOverflow() { throw Error::overflow(); }

// The failure of a value that no conversion accepts: Null (94), an object
// reference (91 when it is nothing; the component's objects have no default
// value, so any other is a mismatch), Missing (13).
[[noreturn]] void failUnconvertible(const Variant& v) {
  if (v.isNull()) throw Error::invalidUseOfNull();
  if (v.type() == VarType::Object && !v.object()) throw Error::objectNotSet();
  failMismatch();
}

// The decimal separator of the C locale (LC_NUMERIC). nl_langinfo reads the
// locale without localeconv's shared buffer, which threads would race on.
char localeDecimalPoint() noexcept {
#ifdef _WIN32
  const char* p = std::localeconv()->decimal_point;
#else
  const char* p = nl_langinfo(RADIXCHAR);
#endif
  return (p && p[0] && !(p[0] & 0x80) && !p[1]) ? p[0] : '.';
}

using core::isBlank;
using core::isDigit;
using core::uptoNul;
using core::widen;

// ---------------------------------------------------------------------------
// Reading numbers from text
//
// The grammar is the runtime's: blanks; any of a sign, "(" and "$" (blanks
// between); digits with thousands separators after the first digit, the
// locale's decimal separator, an exponent; then any of a sign (if none came
// first), ")" (required after "(") and "$". "&H" and "&O" introduce an
// unsigned hexadecimal or octal bit pattern instead, whose sign is ignored.

struct ParsedNumber {
  bool pattern = false;    // &H / &O
  std::uint64_t bits = 0;  // the pattern
  double value = 0;        // everything else
};

// How a bit pattern reads in a target type: patterns up to `largest` are
// taken as `width`-bit two's complement; larger ones overflow. The runtime
// reads &HFFFF as the Integer -1 but as the Long 65535, and a Double takes
// patterns only up to &H80000000.
struct PatternRule {
  std::uint64_t largest;
  unsigned width;
};
constexpr PatternRule kPatternAsInt16{0xFFFF, 16};
constexpr PatternRule kPatternAsInt32{0xFFFFFFFF, 32};
constexpr PatternRule kPatternAsDouble{0x80000000, 32};

std::int64_t applyPattern(std::uint64_t bits, PatternRule rule) {
  if (bits > rule.largest) failOverflow();
  std::uint64_t sign = std::uint64_t{1} << (rule.width - 1);
  return bits & sign ? static_cast<std::int64_t>(bits) - static_cast<std::int64_t>(sign << 1)
                     : static_cast<std::int64_t>(bits);
}

// Decimal exponent of the leading significant digit of "ddd.ddde±x"; used
// only to tell overflow from underflow when the value is out of range.
long leadingExponent(const std::string& buf) {
  long exp10 = 0;
  auto e = buf.find('e');
  if (e != std::string::npos) {
    bool neg = buf[e + 1] == '-';
    for (std::size_t k = e + 1; k < buf.size(); ++k) {
      if (buf[k] >= '0' && buf[k] <= '9' && exp10 < 100000) exp10 = exp10 * 10 + (buf[k] - '0');
    }
    if (neg) exp10 = -exp10;
  }
  std::size_t end = e == std::string::npos ? buf.size() : e;
  auto point = buf.find('.');
  if (point == std::string::npos || point > end) point = end;
  for (std::size_t k = 0; k < end; ++k) {
    if (buf[k] >= '1' && buf[k] <= '9') {
      return exp10 + (k < point ? static_cast<long>(point - k - 1) : -static_cast<long>(k - point));
    }
  }
  return 0;
}

// False when the text is not a number; a number too large for a double
// raises the overflow error.
bool parseNumber(TextView text, ParsedNumber& out) {
  // Plain digits, the commonest number text by far (a switch's "1", a
  // code), read as their integer in any locale; fifteen of them are exact in
  // a double, as the general reading below would give them.
  if (!text.empty() && text.size() <= 15 &&
      std::all_of(text.begin(), text.end(), [](char16_t c) { return isDigit(c); })) {
    std::uint64_t v = 0;
    for (char16_t c : text) v = v * 10 + static_cast<unsigned>(c - u'0');
    out.pattern = false;
    out.value = static_cast<double>(v);
    return true;
  }
  const TextView s = uptoNul(text);
  const std::size_t n = s.size();
  char point = localeDecimalPoint();
  char16_t group = point == ',' ? u'.' : u',';
  // Command texts, stored data and scripts write a period whatever the
  // locale: under another separator a text that lacks it and holds one
  // period reads the period as the decimal separator, not as a group.
  if (point != '.' && s.find(static_cast<char16_t>(point)) == TextView::npos &&
      std::count(s.begin(), s.end(), u'.') == 1) {
    point = '.';
    group = u'\0';  // none: the text ends at a NUL
  }
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < n && isBlank(s[i])) ++i;
  };

  bool minus = false, plus = false, paren = false, closed = false, currency = false;
  for (;;) {
    skipBlanks();
    if (i >= n) return false;
    char16_t c = s[i];
    if (c == u'-' && !minus)
      minus = true;
    else if (c == u'+' && !plus && !minus)
      plus = true;
    else if (c == u'(' && !paren)
      paren = true;
    else if (c == u'$' && !currency)
      currency = true;
    else
      break;
    ++i;
  }

  auto finish = [&]() -> bool {
    for (;;) {
      skipBlanks();
      if (i >= n) break;
      char16_t c = s[i];
      if ((c == u'-' || c == u'+') && !minus && !plus) {
        minus = c == u'-';
        plus = !minus;
      } else if (c == u')' && paren && !closed) {
        closed = true;
      } else if (c == u'$' && !currency) {
        currency = true;
      } else {
        return false;
      }
      ++i;
    }
    return paren == closed;
  };

  if (s[i] == u'&') {
    if (i + 1 >= n) return false;
    char16_t k = s[i + 1] | 0x20;
    unsigned shift = k == u'h' ? 4 : k == u'o' ? 3 : 0;
    if (!shift) return false;
    i += 2;
    std::uint64_t bits = 0;
    int digits = 0;
    for (; i < n; ++i) {
      char16_t c = s[i];
      int d = isDigit(c) ? c - u'0' : (c | 0x20) >= u'a' && (c | 0x20) <= u'f' ? (c | 0x20) - u'a' + 10 : 99;
      if (d >= (1 << shift)) break;
      if (bits >> (64 - shift)) failOverflow();
      bits = bits << shift | static_cast<unsigned>(d);
      ++digits;
    }
    if (!digits || !finish()) return false;
    out.pattern = true;
    out.bits = bits;
    return true;
  }

  std::string buf;
  int mantissaDigits = 0;
  while (i < n && (isDigit(s[i]) || (s[i] == group && mantissaDigits > 0))) {
    if (s[i] != group) {
      buf += static_cast<char>(s[i]);
      ++mantissaDigits;
    }
    ++i;
  }
  if (i < n && s[i] == static_cast<unsigned char>(point)) {
    buf += '.';
    for (++i; i < n && isDigit(s[i]); ++i) {
      buf += static_cast<char>(s[i]);
      ++mantissaDigits;
    }
  }
  if (!mantissaDigits) return false;
  if (i < n && (s[i] | 0x20) == u'e') {
    buf += 'e';
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) buf += static_cast<char>(s[i++]);
    int expDigits = 0;
    for (; i < n && isDigit(s[i]); ++i, ++expDigits) buf += static_cast<char>(s[i]);
    if (!expDigits) return false;
  }
  if (!finish()) return false;

  double v = 0;
  auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars reports both ends; only the large one is an overflow, a
    // magnitude below the smallest double reads as zero.
    if (leadingExponent(buf) > 0) failOverflow();
    v = 0;
  } else if (res.ec != std::errc()) {
    return false;
  }
  out.pattern = false;
  out.value = minus || paren ? -v : v;
  return true;
}

// The number of a text for a target that takes doubles.
std::optional<double> textAsDouble(TextView s) {
  ParsedNumber p;
  if (!parseNumber(s, p)) return std::nullopt;
  return p.pattern ? static_cast<double>(applyPattern(p.bits, kPatternAsDouble)) : p.value;
}

// ---------------------------------------------------------------------------
// Writing numbers

constexpr std::size_t kNumberBuffer = 48;

// General form with at most 15 significant digits, as the runtime writes a
// double: fixed notation for decimal exponents from -4 to 14, otherwise
// d.dddE+XX with at least two exponent digits. Negative zero prints as 0.
std::size_t formatDouble(double d, char point, char* out) {
  char* o = out;
  if (std::isnan(d)) {
    std::memcpy(out, "1.#QNAN", 7);  // NOLINT(bugprone-not-null-terminated-result): counted, not a C string
    return 7;
  }
  if (std::isinf(d)) {
    if (d < 0) *o++ = '-';
    std::memcpy(o, "1.#INF", 6);  // NOLINT(bugprone-not-null-terminated-result): counted, not a C string
    return static_cast<std::size_t>(o - out) + 6;
  }
  if (d == 0) {
    *out = '0';
    return 1;
  }
  // For a normal double, the shortest text that reads back as d is, when it
  // has 15 digits or fewer, also d rounded to 15 digits, and much cheaper to
  // get. (A subnormal's shortest text is coarser than that: 5E-324.)
  char sci[32];
  auto res = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
  {
    auto mantissa = std::find(sci, res.ptr, 'e') - sci - (d < 0);
    if ((mantissa > 1 ? mantissa - 1 : mantissa) > 15 || std::fabs(d) < std::numeric_limits<double>::min())
      res = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific, 14);
  }
  const char* p = sci;
  if (*p == '-') {
    *o++ = '-';
    ++p;
  }
  char digits[15];
  int nd = 0;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[nd++] = *p;
  }
  int exp10 = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exp10);
  while (nd > 1 && digits[nd - 1] == '0') --nd;

  if (exp10 < -4 || exp10 >= 15) {
    *o++ = digits[0];
    if (nd > 1) {
      *o++ = point;
      for (int k = 1; k < nd; ++k) *o++ = digits[k];
    }
    *o++ = 'E';
    *o++ = exp10 < 0 ? '-' : '+';
    int e = exp10 < 0 ? -exp10 : exp10;
    if (e >= 100) *o++ = static_cast<char>('0' + e / 100);
    *o++ = static_cast<char>('0' + e / 10 % 10);
    *o++ = static_cast<char>('0' + e % 10);
  } else if (exp10 >= 0) {
    for (int k = 0; k <= exp10; ++k) *o++ = k < nd ? digits[k] : '0';
    if (nd > exp10 + 1) {
      *o++ = point;
      for (int k = exp10 + 1; k < nd; ++k) *o++ = digits[k];
    }
  } else {
    *o++ = '0';
    *o++ = point;
    for (int k = -1; k > exp10; --k) *o++ = '0';
    for (int k = 0; k < nd; ++k) *o++ = digits[k];
  }
  return static_cast<std::size_t>(o - out);
}

Text doubleText(double d, char point) {
  char buf[kNumberBuffer];
  const std::size_t n = formatDouble(d, point, buf);
  return widen(buf, n);
}

template <class Int>
Text integerText(Int v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return widen(buf, static_cast<std::size_t>(res.ptr - buf));
}

// The decimal digits of an unsigned 128-bit value, most significant first.
std::string digitsOf(U128 m) {
  char buf[40];
  char* p = buf + sizeof buf;
  do {
    std::uint32_t digit;
    m = m.divSmall(10, digit);
    *--p = static_cast<char>('0' + digit);
  } while (!m.isZero());
  return std::string(p, buf + sizeof buf);
}

// A scaled integer (magnitude * 10^-scale) written exactly, without
// trailing zeros of the fraction: 12.5000 prints as 12.5.
Text scaledText(bool negative, U128 magnitude, unsigned scale, char point) {
  std::string d = digitsOf(magnitude);
  if (d.size() <= scale) d.insert(0, scale - d.size() + 1, '0');
  std::size_t intLen = d.size() - scale;
  std::size_t end = d.size();
  while (end > intLen && d[end - 1] == '0') --end;
  std::string s;
  if (negative && !magnitude.isZero()) s += '-';
  s.append(d, 0, intLen);
  if (end > intLen) {
    s += point;
    s.append(d, intLen, end - intLen);
  }
  return widen(s.data(), s.size());
}

// ---------------------------------------------------------------------------
// Rounding, Currency and Decimal
//
// Currency counts ten-thousandths in 64 bits; Decimal is a 96-bit magnitude
// scaled by 10^-scale. Both convert exactly: their integer roundings and
// their texts never pass through a double.

double roundHalfEven(double d) noexcept {
  double f = std::floor(d);
  double diff = d - f;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0)) f += 1;
  return f;
}

// magnitude / 10^scale rounded half to even, one digit at a time: the
// last digit dropped decides, the ones below it only break a tie.
U128 roundScaled(U128 magnitude, unsigned scale) noexcept {
  if (scale == 0) return magnitude;
  bool below = false;
  std::uint32_t digit = 0;
  for (unsigned k = 0; k < scale; ++k) {
    below = below || digit != 0;
    magnitude = magnitude.divSmall(10, digit);
  }
  if (digit > 5 || (digit == 5 && (below || (magnitude.low() & 1)))) magnitude = magnitude + U128(1);
  return magnitude;
}

U128 magnitudeOf(const Decimal& d) noexcept { return U128(d.hi, d.lo); }

U128 magnitudeOf(std::int64_t i) noexcept {
  return U128(i < 0 ? static_cast<std::uint64_t>(-(i + 1)) + 1 : static_cast<std::uint64_t>(i));
}

constexpr U128 kDecimalLimit(std::uint64_t{1} << 32, 0);  // 2^96, exclusive

Decimal makeDecimal(bool negative, U128 magnitude, unsigned scale) {
  if (magnitude >= kDecimalLimit) failOverflow();
  Decimal d;
  d.scale = static_cast<std::uint8_t>(scale);
  d.negative = negative && !magnitude.isZero();
  d.hi = static_cast<std::uint32_t>(magnitude.high());
  d.lo = magnitude.low();
  return d;
}

double decimalToDouble(const Decimal& d) {
  std::string s = digitsOf(magnitudeOf(d));
  s += 'e';
  s += std::to_string(-static_cast<int>(d.scale));
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return d.negative ? -v : v;
}

// A double as a Decimal of its 15 significant digits, as the runtime makes
// one; digits past the 28th decimal are rounded away.
Decimal doubleToDecimal(double v) {
  if (!std::isfinite(v)) failOverflow();
  if (v == 0) return Decimal{};
  char sci[32];
  auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific, 14);
  U128 mag;
  const char* p = sci;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') mag = mag.mulAdd(10, static_cast<std::uint32_t>(*p - '0'));
  }
  int exp10 = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exp10);
  int scale = 14 - exp10;  // mag * 10^-scale
  if (scale < 0) {
    for (; scale < 0; ++scale) {
      if (mag >= kDecimalLimit) failOverflow();
      mag = mag.mulAdd(10);
    }
  } else if (scale > 28) {
    mag = roundScaled(mag, static_cast<unsigned>(scale - 28));
    scale = 28;
  }
  for (std::uint32_t digit; scale > 0; --scale) {
    U128 q = mag.divSmall(10, digit);
    if (digit) break;
    mag = q;
  }
  return makeDecimal(v < 0, mag, static_cast<unsigned>(scale));
}

// a + b exactly where the result fits, else rounded to the scale that fits.
Decimal decimalAdd(const Decimal& a, const Decimal& b) {
  constexpr U128 kRoom(std::uint64_t{1} << 58, 0);  // 2^122: room for ten times more and a sum
  U128 ma = magnitudeOf(a), mb = magnitudeOf(b);
  unsigned sa = a.scale, sb = b.scale;
  // Bring both to one scale; where scaling up the coarser one would not fit,
  // round the finer one down instead.
  while (sa != sb) {
    U128& coarse = sa < sb ? ma : mb;
    unsigned& coarseScale = sa < sb ? sa : sb;
    U128& fine = sa < sb ? mb : ma;
    unsigned& fineScale = sa < sb ? sb : sa;
    if (coarse < kRoom) {
      coarse = coarse.mulAdd(10);
      ++coarseScale;
    } else {
      fine = roundScaled(fine, 1);
      --fineScale;
    }
  }
  bool negative;
  U128 sum;
  if (a.negative == b.negative) {
    sum = ma + mb;
    negative = a.negative;
  } else if (ma >= mb) {
    sum = ma - mb;
    negative = a.negative;
  } else {
    sum = mb - ma;
    negative = b.negative;
  }
  unsigned scale = sa;
  while (sum >= kDecimalLimit && scale > 0) {
    sum = roundScaled(sum, 1);
    --scale;
  }
  return makeDecimal(negative, sum, scale);
}

std::int64_t doubleToCurrencyUnits(double d) {
  double units = roundHalfEven(d * 10000.0);
  if (!(units >= -9223372036854775808.0 && units < 9223372036854775808.0)) failOverflow();
  return static_cast<std::int64_t>(units);
}

// ---------------------------------------------------------------------------
// Integers

template <class Int>
Int checkedInteger(std::int64_t v) {
  if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) failOverflow();
  return static_cast<Int>(v);
}

template <class Int>
Int doubleToInteger(double d) {
  double r = roundHalfEven(d);
  if (!(r >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        r <= static_cast<double>(std::numeric_limits<Int>::max())))
    failOverflow();
  return static_cast<Int>(r);
}

template <class Int>
Int currencyToInteger(std::int64_t units) {
  std::int64_t q = units / 10000, r = units % 10000;
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  if (r < -5000 || (r == -5000 && (q & 1))) --q;
  return checkedInteger<Int>(q);
}

template <class Int>
Int decimalToInteger(const Decimal& d) {
  U128 q = roundScaled(magnitudeOf(d), d.scale);
  if (q > U128(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) failOverflow();
  auto v = static_cast<std::int64_t>(q.low());
  return checkedInteger<Int>(d.negative ? -v : v);
}

template <class Int>
Int toInteger(const Variant& v, PatternRule patternRule) {
  switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Int16: return checkedInteger<Int>(v.int16());
    case VarType::Int32: return checkedInteger<Int>(v.int32());
    case VarType::Int64: return checkedInteger<Int>(v.int64());
    case VarType::Bool: return v.boolean() ? -1 : 0;
    case VarType::Double:
    case VarType::Date: return doubleToInteger<Int>(v.dbl());
    case VarType::Currency: return currencyToInteger<Int>(v.currency().units);
    case VarType::Decimal: return decimalToInteger<Int>(v.decimal());
    case VarType::Text: {
      ParsedNumber p;
      if (!parseNumber(v.text(), p)) failMismatch();
      return p.pattern ? static_cast<Int>(applyPattern(p.bits, patternRule)) : doubleToInteger<Int>(p.value);
    }
    default: failUnconvertible(v);
  }
}

// The text of a number type (Date as its day count); anything else fails.
Text numberText(const Variant& v, char point) {
  switch (v.type()) {
    case VarType::Int16: return integerText(v.int16());
    case VarType::Int32: return integerText(v.int32());
    case VarType::Int64: return integerText(v.int64());
    case VarType::Double:
    case VarType::Date: return doubleText(v.dbl(), point);
    case VarType::Currency: return scaledText(v.currency().units < 0, magnitudeOf(v.currency().units), 4, point);
    case VarType::Decimal: return scaledText(v.decimal().negative, magnitudeOf(v.decimal()), v.decimal().scale, point);
    default: failUnconvertible(v);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The public conversions

Text toText(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return Text();
    case VarType::Date: return core::dateText(v.dbl());
    case VarType::Bool: return boolToText(v.boolean());
    case VarType::Text: return v.text();
    default: return numberText(v, localeDecimalPoint());
  }
}

Text toTextOrEmpty(const Variant& v) {
  if (v.isNull() || v.isEmpty()) return Text();
  return toText(v);
}

double toDouble(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return 0;
    case VarType::Int16: return v.int16();
    case VarType::Int32: return v.int32();
    case VarType::Int64: return static_cast<double>(v.int64());
    case VarType::Double:
    case VarType::Date: return v.dbl();
    case VarType::Bool: return v.boolean() ? -1.0 : 0.0;
    case VarType::Currency: return static_cast<double>(v.currency().units) / 10000.0;
    case VarType::Decimal: return decimalToDouble(v.decimal());
    case VarType::Text:
      if (auto d = textAsDouble(v.text())) return *d;
      failMismatch();
    default: failUnconvertible(v);
  }
}

std::int16_t toInt16(const Variant& v) { return toInteger<std::int16_t>(v, kPatternAsInt16); }

std::int32_t toInt32(const Variant& v) { return toInteger<std::int32_t>(v, kPatternAsInt32); }

bool toBool(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return false;
    case VarType::Int16: return v.int16() != 0;
    case VarType::Int32: return v.int32() != 0;
    case VarType::Int64: return v.int64() != 0;
    case VarType::Double:
    case VarType::Date: return v.dbl() != 0;
    case VarType::Bool: return v.boolean();
    case VarType::Currency: return v.currency().units != 0;
    case VarType::Decimal: return !magnitudeOf(v.decimal()).isZero();
    case VarType::Text: {
      const Text& t = v.text();
      if (equalsIgnoreCase(t, u"True")) return true;
      if (equalsIgnoreCase(t, u"False")) return false;
      // The runtime's own file form, upper case only.
      if (t == u"#TRUE#") return true;
      if (t == u"#FALSE#") return false;
      if (auto d = textAsDouble(t)) return *d != 0;
      failMismatch();
    }
    default: failUnconvertible(v);
  }
}

double toDate(const Variant& v) {
  switch (v.type()) {
    case VarType::Date: return v.dbl();
    case VarType::Text:
      if (auto d = core::parseDateText(v.text())) return *d;
      // A text holding a plain number is a day count.
      if (auto d = textAsDouble(v.text())) return core::checkedDate(*d);
      failMismatch();
    case VarType::Empty:
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
    case VarType::Double:
    case VarType::Bool:
    case VarType::Currency:
    case VarType::Decimal: return core::checkedDate(toDouble(v));
    default: failUnconvertible(v);
  }
}

// A comma on the wire is misread: SQL Server takes '2,5' for a money
// parameter as 25, and the embedded procedures refuse it.
Text doubleToText(double d) { return doubleText(d, '.'); }

Text toCommandText(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Null: return Text();
    case VarType::Date:
    case VarType::Bool:
    case VarType::Text:
    case VarType::Object: return toText(v);
    default: return numberText(v, '.');
  }
}

Text int16ToText(std::int16_t i) { return integerText(i); }

Text boolToText(bool b) { return b ? Text(u"True") : Text(u"False"); }

Text dateToText(double date) { return core::dateText(date); }

Text toDisplayNumber(const Variant& v) {
  Text digits;
  switch (v.type()) {
    case VarType::Empty: digits = u"0"; break;
    case VarType::Bool: digits = v.boolean() ? u"-1" : u"0"; break;
    case VarType::Text: {
      auto d = textAsDouble(v.text());
      if (!d) failMismatch();
      digits = doubleText(*d, '.');
      break;
    }
    default: digits = numberText(v, '.');
  }
  if (!digits.empty() && digits[0] == u'-') return digits;
  return u" " + digits;
}

// ---------------------------------------------------------------------------
// The addition
//
// The type of a sum is that of the stronger operand, in the runtime's order
// below; Empty and Bool count as Integer, a text as Double. Integer sums that
// do not fit widen (Integer to Long to Double); Currency, Date and Decimal
// sums that do not fit overflow, and so does a Double sum that leaves the
// finite range.

namespace {

enum class SumType { Int16, Int32, Int64, Double, Currency, Date, Decimal };

SumType sumTypeOf(VarType t) {
  switch (t) {
    case VarType::Empty:
    case VarType::Bool:
    case VarType::Int16: return SumType::Int16;
    case VarType::Int32: return SumType::Int32;
    case VarType::Int64: return SumType::Int64;
    case VarType::Double:
    case VarType::Text: return SumType::Double;
    case VarType::Currency: return SumType::Currency;
    case VarType::Date: return SumType::Date;
    default: return SumType::Decimal;
  }
}

std::int64_t integerOperand(const Variant& v) {
  switch (v.type()) {
    case VarType::Bool: return v.boolean() ? -1 : 0;
    case VarType::Int16: return v.int16();
    case VarType::Int32: return v.int32();
    case VarType::Int64: return v.int64();
    default: return 0;
  }
}

std::int64_t currencyOperand(const Variant& v) {
  switch (v.type()) {
    case VarType::Currency: return v.currency().units;
    case VarType::Double:
    case VarType::Text: return doubleToCurrencyUnits(toDouble(v));
    default: {
      std::int64_t units;
      if (__builtin_mul_overflow(integerOperand(v), std::int64_t{10000}, &units)) failOverflow();
      return units;
    }
  }
}

Decimal decimalOperand(const Variant& v) {
  switch (v.type()) {
    case VarType::Decimal: return v.decimal();
    case VarType::Currency: {
      std::int64_t u = v.currency().units;
      return makeDecimal(u < 0, magnitudeOf(u), 4);
    }
    case VarType::Double:
    case VarType::Date:
    case VarType::Text: return doubleToDecimal(toDouble(v));
    default: {
      std::int64_t i = integerOperand(v);
      return makeDecimal(i < 0, magnitudeOf(i), 0);
    }
  }
}

}  // namespace

Variant automationAdd(const Variant& a, const Variant& b) {
  for (const Variant* v : {&a, &b}) {
    if (v->type() == VarType::Object || v->isMissing()) failUnconvertible(*v);
  }
  if (a.isNull() || b.isNull()) return Variant::null();
  const bool textA = a.type() == VarType::Text, textB = b.type() == VarType::Text;
  if (textA && (textB || b.isEmpty())) return Variant(a.text() + (textB ? b.text() : Text()));
  if (textB && a.isEmpty()) return Variant(b.text());

  SumType type = std::max(sumTypeOf(a.type()), sumTypeOf(b.type()));
  switch (type) {
    case SumType::Int16: {
      std::int64_t sum = integerOperand(a) + integerOperand(b);
      if (sum >= -32768 && sum <= 32767) return Variant(static_cast<std::int16_t>(sum));
      return Variant(static_cast<std::int32_t>(sum));
    }
    case SumType::Int32: {
      std::int64_t sum = integerOperand(a) + integerOperand(b);
      if (sum >= std::numeric_limits<std::int32_t>::min() && sum <= std::numeric_limits<std::int32_t>::max())
        return Variant(static_cast<std::int32_t>(sum));
      return Variant(static_cast<double>(sum));
    }
    case SumType::Int64: {
      std::int64_t sum;
      if (!__builtin_add_overflow(integerOperand(a), integerOperand(b), &sum)) return Variant(sum);
      return Variant(static_cast<double>(integerOperand(a)) + static_cast<double>(integerOperand(b)));
    }
    case SumType::Double: {
      double sum = toDouble(a) + toDouble(b);
      if (!std::isfinite(sum)) failOverflow();
      return Variant(sum);
    }
    case SumType::Currency: {
      std::int64_t sum;
      if (__builtin_add_overflow(currencyOperand(a), currencyOperand(b), &sum)) failOverflow();
      return Variant(Currency{sum});
    }
    case SumType::Date: return Variant::date(core::checkedDate(toDouble(a) + toDouble(b)));
    case SumType::Decimal: return Variant(decimalAdd(decimalOperand(a), decimalOperand(b)));
  }
  failMismatch();
}

}  // namespace quillmere
