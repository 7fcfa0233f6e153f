// Automation dates: a date counts days from 30 December 1899 as a double;
// this file holds the calendar, the 0x0409 text of a date and the reading of
// dates from text.
#include "core/Dates.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "core/TextScan.h"
#include "quillmere/Error.h"

namespace quillmere::core {

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

namespace {

[[noreturn]] void failOverflow() { throw Error::overflow(); }

}  // namespace

// ---------------------------------------------------------------------------
// The calendar
//
// An automation date counts days from 30 December 1899; before that day the
// whole part counts backwards while the fraction still runs forward from
// midnight (-1.25 is 29 December 1899, 6 AM). Valid dates run from 1 January
// 100 to 31 December 9999.

constexpr long daysFromCivil(long y, unsigned m, unsigned d) noexcept {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

struct Civil {
  long year;
  unsigned month, day;
};

constexpr Civil civilFromDays(long z) noexcept {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<long>(yoe) + era * 400 + (m <= 2), m, d};
}

constexpr long kDayZero = daysFromCivil(1899, 12, 30);
constexpr double kDateLowLimit = -657435.0;   // exclusive: 1 January 100 and later
constexpr double kDateHighLimit = 2958466.0;  // exclusive: up to 31 December 9999

bool isLeapYear(long y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(long y, unsigned m) noexcept {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

bool inDateRange(double d) noexcept { return d > kDateLowLimit && d < kDateHighLimit; }

double checkedDate(double d) {
  if (!inDateRange(d)) failOverflow();
  return d;
}

// The 0x0409 text of a date: "12/31/2026 1:05:00 PM", the date alone when
// the time is midnight, the time alone on day zero. Rounded to the second
// first, so 0.9999999 is 31 December 1899.
Text dateText(double date) {
  if (!inDateRange(date)) failOverflow();
  double whole = std::trunc(date);
  long day = static_cast<long>(whole);
  long secs = std::lround(std::fabs(date - whole) * 86400.0);
  if (secs >= 86400) {
    secs -= 86400;
    ++day;
  }
  char buf[40];
  char* o = buf;
  auto put = [&](unsigned v, int minDigits) {
    char tmp[12];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    for (int k = static_cast<int>(r.ptr - tmp); k < minDigits; ++k) *o++ = '0';
    for (char* t = tmp; t < r.ptr; ++t) *o++ = *t;
  };
  if (day != 0) {
    Civil c = civilFromDays(kDayZero + day);
    if (c.year > 9999) failOverflow();
    put(c.month, 1);
    *o++ = '/';
    put(c.day, 1);
    *o++ = '/';
    put(static_cast<unsigned>(c.year), 1);
    if (secs != 0) *o++ = ' ';
  }
  if (day == 0 || secs != 0) {
    unsigned h = static_cast<unsigned>(secs / 3600);
    put(h % 12 == 0 ? 12 : h % 12, 1);
    *o++ = ':';
    put(static_cast<unsigned>(secs / 60 % 60), 2);
    *o++ = ':';
    put(static_cast<unsigned>(secs % 60), 2);
    std::memcpy(o, h < 12 ? " AM" : " PM", 3);
    o += 3;
  }
  return widen(buf, static_cast<std::size_t>(o - buf));
}

int currentYear() { return localNow().tm_year + 1900; }

// ---------------------------------------------------------------------------
// Reading dates from text
//
// The forms of locale 0x0409 as the runtime reads them: up to three numbers
// separated by "/", "-" or blanks, in month/day/year order unless the first
// is plainly a year (more than 31, or three digits or more) or the month
// cannot be one (then day and month swap); an English month name, full or of
// three letters, with a day and a year around it; weekday names, which are
// ignored; a time h[:mm[:ss]] with an optional AM/PM (A/P) designator; date
// and time in either order. Two-digit years below 50 are 20xx, others 19xx.
// On top of the runtime's forms, a "T" between an ISO date and its time is
// read (2026-12-31T13:05:00): the component meets that form in data.

constexpr const char* kMonthNames[] = {"january", "february", "march",     "april",   "may",      "june",
                                       "july",    "august",   "september", "october", "november", "december"};
constexpr const char* kWeekdayNames[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

// 1-based index of a word in a name table (full name or its first three
// letters, any case), 0 when absent.
int nameIndex(TextView word, const char* const* names, int count) {
  for (int k = 0; k < count; ++k) {
    std::size_t len = std::strlen(names[k]);
    if (word.size() != len && word.size() != 3) continue;
    bool same = true;
    for (std::size_t j = 0; j < word.size() && same; ++j) same = (word[j] | 0x20) == names[k][j];
    if (same) return k + 1;
  }
  return 0;
}

namespace {

// The serial of a date (without one, day zero) and a time of day, or
// nothing when either is out of range. The time counts away from day zero,
// so a date before it takes its time off.
std::optional<double> serialOf(bool haveDate, long y, long m, long d, long hh, long mm, long ss) {
  long days = 0;
  if (haveDate) {
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 ||
        d > static_cast<long>(daysInMonth(y, static_cast<unsigned>(m))))
      return std::nullopt;
    days = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kDayZero;
  }
  if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return std::nullopt;
  const double t = static_cast<double>(hh * 3600 + mm * 60 + ss) / 86400.0;
  return days < 0 ? static_cast<double>(days) - t : static_cast<double>(days) + t;
}

// The forms a database stores, "2027-02-06" and "2027-02-06 13:05:00", read
// in one pass: the four-digit first number is the year, as the general
// reading below takes it. Anything else, and anything its rules would
// mend (a year below 100, a month past 12) or refuse, is left to it.
std::optional<double> storedDateText(TextView s) {
  const bool withTime = s.size() == 19 && s[10] == u' ' && s[13] == u':' && s[16] == u':';
  if ((s.size() != 10 && !withTime) || s[4] != u'-' || s[7] != u'-') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t digits) -> long {
    long v = 0;
    for (std::size_t k = at; k < at + digits; ++k) {
      if (!isDigit(s[k])) return -1;
      v = v * 10 + (s[k] - u'0');
    }
    return v;
  };
  const long y = number(0, 4), m = number(5, 2), d = number(8, 2);
  const long hh = withTime ? number(11, 2) : 0, mm = withTime ? number(14, 2) : 0,
             ss = withTime ? number(17, 2) : 0;
  return serialOf(true, y, m, d, hh, mm, ss);
}

}  // namespace

std::optional<double> parseDateText(TextView text) {
  if (auto stored = storedDateText(text)) return stored;
  const TextView s = uptoNul(text);
  const std::size_t n = s.size();
  struct Part {
    long value;
    int digits;
    bool afterSeparator;
  };
  Part nums[4];
  int count = 0;
  int month = 0, monthAt = 0;
  bool haveTime = false;
  long hh = 0, mm = 0, ss = 0;
  int designator = 0;  // 1 AM, 2 PM
  bool pendingSeparator = false;
  enum { None, Number, Separator, MonthName, Time, Word } last = None;

  auto readNumber = [&](std::size_t& i, long& value, int& digits) {
    value = 0;
    digits = 0;
    for (; i < n && isDigit(s[i]); ++i, ++digits) {
      if (digits < 9) value = value * 10 + (s[i] - u'0');
    }
    return digits > 0 && digits <= 9;
  };

  std::size_t i = 0;
  while (i < n) {
    char16_t c = s[i];
    if (isBlank(c) || c == u',') {
      ++i;
      continue;
    }
    if (isDigit(c)) {
      long v;
      int digits;
      if (!readNumber(i, v, digits)) return std::nullopt;
      if (i < n && s[i] == u':') {
        if (haveTime || pendingSeparator) return std::nullopt;
        hh = v;
        ++i;
        int d2;
        if (!readNumber(i, mm, d2)) return std::nullopt;
        if (i < n && s[i] == u':') {
          ++i;
          if (!readNumber(i, ss, d2)) return std::nullopt;
        }
        if (i < n && (s[i] == u':' || isDigit(s[i]))) return std::nullopt;
        haveTime = true;
        last = Time;
        continue;
      }
      if (count == 4) return std::nullopt;
      nums[count++] = {v, digits, pendingSeparator};
      pendingSeparator = false;
      last = Number;
      continue;
    }
    if (c == u'/' || c == u'-') {
      if ((last != Number && last != MonthName) || pendingSeparator) return std::nullopt;
      pendingSeparator = true;
      last = Separator;
      ++i;
      continue;
    }
    if ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') {
      std::size_t start = i;
      while (i < n && (s[i] | 0x20) >= u'a' && (s[i] | 0x20) <= u'z') ++i;
      TextView word = s.substr(start, i - start);
      if (word.size() == 1 && (word[0] | 0x20) == u't' && last == Number && !pendingSeparator && start > 0 &&
          isDigit(s[start - 1]) && i < n && isDigit(s[i])) {
        continue;  // ISO 8601 date-time separator
      }
      if (equalsIgnoreCase(word, u"AM") || equalsIgnoreCase(word, u"PM") || equalsIgnoreCase(word, u"A") ||
          equalsIgnoreCase(word, u"P")) {
        if (designator || pendingSeparator) return std::nullopt;
        if (!haveTime) {
          // "1 PM": the number just before is an hour.
          if (last != Number || nums[count - 1].afterSeparator) return std::nullopt;
          hh = nums[--count].value;
          mm = ss = 0;
          haveTime = true;
        } else if (last != Time) {
          return std::nullopt;
        }
        designator = (word[0] | 0x20) == u'a' ? 1 : 2;
        last = Word;
        continue;
      }
      if (int m = nameIndex(word, kMonthNames, 12)) {
        if (month) return std::nullopt;
        month = m;
        monthAt = count;
        pendingSeparator = false;
        last = MonthName;
        continue;
      }
      if (nameIndex(word, kWeekdayNames, 7) && !pendingSeparator) {
        last = Word;
        continue;
      }
      return std::nullopt;
    }
    return std::nullopt;
  }
  if (pendingSeparator || count > 3 || (!haveTime && !count && !month)) return std::nullopt;

  auto yearLike = [](const Part& p) { return p.value > 31 || p.digits >= 3; };
  long y = 0, m = 0, d = 0;
  bool haveDate = count > 0 || month;
  bool yearGiven = true;
  if (month) {
    m = month;
    (void)monthAt;
    if (count == 0) return std::nullopt;
    if (count == 1) {
      if (yearLike(nums[0])) {
        y = nums[0].value;
        d = 1;
      } else {
        d = nums[0].value;
        yearGiven = false;
      }
    } else if (count == 2) {
      bool yearFirst = yearLike(nums[0]);
      y = nums[yearFirst ? 0 : 1].value;
      d = nums[yearFirst ? 1 : 0].value;
    } else {
      return std::nullopt;
    }
  } else if (count == 1) {
    return std::nullopt;  // a lone number is not a date (it may be a day count)
  } else if (count == 2) {
    if (yearLike(nums[0])) {
      y = nums[0].value;
      m = nums[1].value;
      d = 1;
    } else if (yearLike(nums[1])) {
      m = nums[0].value;
      y = nums[1].value;
      d = 1;
    } else {
      m = nums[0].value;
      d = nums[1].value;
      yearGiven = false;
      if (m > 12 && d <= 12) std::swap(m, d);
    }
  } else if (count == 3) {
    if (yearLike(nums[0])) {
      y = nums[0].value;
      m = nums[1].value;
      d = nums[2].value;
    } else {
      m = nums[0].value;
      d = nums[1].value;
      y = nums[2].value;
    }
    if (m > 12 && d <= 12) std::swap(m, d);
  }

  if (haveDate) {
    if (!yearGiven)
      y = currentYear();
    else if (y < 100)
      y += y < 50 ? 2000 : 1900;
  }
  // An hour out of range stays out of range here, so it is checked after.
  if (designator == 2 && hh < 12) hh += 12;
  if (designator == 1 && hh == 12) hh = 0;
  return serialOf(haveDate, y, m, d, hh, mm, ss);
}

}  // namespace quillmere::core
