// Exact numerics and dates for the ODBC provider.
#include "db/odbc/OdbcValues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string>

namespace quillmere::db::odbc {

namespace {

constexpr int kMaxDecimalScale = 28;
constexpr int kCurrencyScale = 4;

struct ParsedNumber {
  bool negative = false;
  std::string digits;  // without leading zeros; empty for zero
  int scale = 0;       // digits * 10^-scale
};

std::optional<ParsedNumber> parseNumber(std::string_view text) {
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  skipBlanks();
  ParsedNumber n;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) n.negative = text[i++] == '-';
  bool anyDigit = false;
  int fraction = 0;
  bool inFraction = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (!(n.digits.empty() && c == '0')) n.digits += c;
      if (inFraction) ++fraction;
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return std::nullopt;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negativeExponent = text[i++] == '-';
    std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 6) {
      exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == start) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  skipBlanks();
  if (i != text.size()) return std::nullopt;
  long scale = fraction - exponent;
  if (n.digits.empty()) scale = 0;
  if (scale < 0) {
    if (n.digits.size() - scale > 400) return std::nullopt;
    n.digits.append(static_cast<std::size_t>(-scale), '0');
    scale = 0;
  }
  if (scale > 400) return std::nullopt;
  n.scale = static_cast<int>(scale);
  if (n.digits.empty()) n.negative = false;
  return n;
}

// Fractional digits that carry a value ("1.2500" has two).
int significantScale(const ParsedNumber& n) {
  int scale = n.scale;
  for (std::size_t k = n.digits.size(); scale > 0 && k > 0 && n.digits[k - 1] == '0'; --k) --scale;
  return n.digits.empty() ? 0 : scale;
}

// The digits with the last `drop` removed, rounded half away from zero.
std::string roundOff(const std::string& digits, std::size_t drop) {
  if (drop >= digits.size() + 1) return {};
  if (drop == 0) return digits;
  std::string kept = drop >= digits.size() ? std::string() : digits.substr(0, digits.size() - drop);
  char first = drop > digits.size() ? '0' : digits[digits.size() - drop];
  if (first >= '5') {
    std::size_t k = kept.size();
    while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
    if (k == 0) kept.insert(kept.begin(), '1');
    else ++kept[k - 1];
  }
  std::size_t nonZero = kept.find_first_not_of('0');
  return nonZero == std::string::npos ? std::string() : kept.substr(nonZero);
}

// The digits as a 96-bit magnitude, or empty when they need more bits.
std::optional<std::array<std::uint32_t, 3>> magnitude96(const std::string& digits) {
  std::array<std::uint32_t, 3> m{};  // m[0] least significant
  for (char c : digits) {
    std::uint64_t carry = static_cast<std::uint64_t>(c - '0');
    for (auto& word : m) {
      std::uint64_t v = static_cast<std::uint64_t>(word) * 10 + carry;
      word = static_cast<std::uint32_t>(v);
      carry = v >> 32;
    }
    if (carry) return std::nullopt;
  }
  return m;
}

std::optional<std::int64_t> currencyUnits(const ParsedNumber& n) {
  std::string digits = n.digits;
  digits.append(static_cast<std::size_t>(kCurrencyScale - significantScale(n)), '0');
  digits.resize(digits.size() - static_cast<std::size_t>(n.scale - significantScale(n)));
  if (digits.size() > 19) return std::nullopt;
  std::uint64_t units = 0;
  for (char c : digits) units = units * 10 + static_cast<std::uint64_t>(c - '0');
  constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
  if (units > maxPositive + (n.negative ? 1 : 0)) return std::nullopt;
  if (n.negative) return units == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                                  : -static_cast<std::int64_t>(units);
  return static_cast<std::int64_t>(units);
}

// days_from_civil (proleptic Gregorian), after H. Hinnant.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::optional<Variant> exactNumeric(std::string_view text, int declaredScale) {
  std::optional<ParsedNumber> parsed = parseNumber(text);
  if (!parsed) return std::nullopt;
  const ParsedNumber& n = *parsed;
  if (declaredScale >= 0 && declaredScale <= kCurrencyScale && significantScale(n) <= kCurrencyScale) {
    if (auto units = currencyUnits(n)) return Variant(Currency{*units});
  }
  // The fewest fractional digits dropped that make the value fit a Decimal.
  for (int drop = std::max(0, n.scale - kMaxDecimalScale); drop <= n.scale; ++drop) {
    std::string digits = roundOff(n.digits, static_cast<std::size_t>(drop));
    if (auto m = magnitude96(digits)) {
      Decimal d;
      d.scale = digits.empty() ? 0 : static_cast<std::uint8_t>(n.scale - drop);
      d.negative = n.negative && !digits.empty();
      d.lo = static_cast<std::uint64_t>((*m)[1]) << 32 | (*m)[0];
      d.hi = (*m)[2];
      return Variant(d);
    }
  }
  // Beyond Decimal's range only a Double can hold it; from_chars reads the
  // period whatever the process's locale.
  std::string_view trimmed = text.substr(text.find_first_not_of(' '));
  trimmed = trimmed.substr(0, trimmed.find_last_not_of(' ') + 1);
  if (!trimmed.empty() && trimmed.front() == '+') trimmed.remove_prefix(1);
  double value = 0;
  std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  return Variant(value);
}

double automationDate(int year, int month, int day, int hour, int minute, int second,
                      std::uint32_t nanoseconds) {
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                            daysFromCivil(1899, 12, 30);
  const double fraction = (hour * 3600.0 + minute * 60.0 + second + nanoseconds / 1e9) / 86400.0;
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::optional<double> timeOfDay(TextView text) {
  Text t = trimSpaces(text);
  int parts[3] = {0, 0, 0};
  std::size_t i = 0;
  for (int p = 0; p < 3; ++p) {
    if (p > 0) {
      if (i >= t.size() || t[i] != u':') return std::nullopt;
      ++i;
    }
    std::size_t start = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && i - start < 2) parts[p] = parts[p] * 10 + (t[i++] - u'0');
    if (i == start) return std::nullopt;
  }
  std::uint32_t nanos = 0;
  if (i < t.size() && t[i] == u'.') {
    ++i;
    std::uint32_t scale = 100000000;
    std::size_t start = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
      nanos += static_cast<std::uint32_t>(t[i++] - u'0') * scale;
      scale /= 10;
    }
    if (i == start) return std::nullopt;
  }
  if (i != t.size() || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return automationDate(1899, 12, 30, parts[0], parts[1], parts[2], nanos);
}

}  // namespace quillmere::db::odbc
