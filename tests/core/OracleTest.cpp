// The conversions against the automation runtime itself.
//
// One table of values goes through our conversions and, as a generated
// VBScript file, through Wine's cscript (CStr, "" &, CDbl, CInt, CLng, CBool,
// CDate, v + 1, v + v; and the sum of every pair of a few typical values);
// both print every result in the same form and the two are compared value
// by value. Where the runtime that Wine ships is itself wrong, or where the
// component deliberately reads more than the runtime does, the row says so
// and why; every other difference fails, and so does a marked one that no
// longer differs.
// One cscript run covers the whole table, in a Wine prefix kept under the
// build directory between runs.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "quillmere/Object.h"
#include "quillmere/Variant.h"

namespace quillmere {
namespace {

// A component object without a default value.
class Plain : public Object {};

// ---------------------------------------------------------------------------
// The operations, as VBScript and as our conversions. Each prints the
// result through Esc (non-printable units as \hex;) or "ERR n".

std::string escape(TextView t) {
  std::string out;
  for (char16_t c : t) {
    if (c < 32 || c > 126 || c == u'\\') {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\%X;", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

const char* typeName(VarType t) {
  switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Int16: return "Integer";
    case VarType::Int32: return "Long";
    case VarType::Int64: return "LongLong";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::Text: return "String";
    case VarType::Bool: return "Boolean";
    case VarType::Decimal: return "Decimal";
    default: return "Object";
  }
}

Text show(const Variant& v) {
  if (v.isNull()) return u"Null";
  return fromUtf8(typeName(v.type())) + u" " + toText(v);
}

struct Operation {
  const char* name;
  const char* vbs;  // sets r from v
  std::function<Text(const Variant&)> ours;
};

const std::vector<Operation>& operations() {
  static const std::vector<Operation> ops = {
      {"CStr", "r = CStr(v)", [](const Variant& v) { return toText(v); }},
      {"Concat", "r = \"\" & v", [](const Variant& v) { return toTextOrEmpty(v); }},
      {"CDbl", "r = CStr(CDbl(v))", [](const Variant& v) { return doubleToText(toDouble(v)); }},
      {"CInt", "r = CStr(CInt(v))", [](const Variant& v) { return int16ToText(toInt16(v)); }},
      {"CLng", "r = CStr(CLng(v))", [](const Variant& v) { return toText(Variant(toInt32(v))); }},
      {"CBool", "r = CStr(CBool(v))", [](const Variant& v) { return boolToText(toBool(v)); }},
      {"CDate", "r = CStr(CDate(v))", [](const Variant& v) { return dateToText(toDate(v)); }},
      {"DateValue", "r = CStr(CDbl(CDate(v)))", [](const Variant& v) { return doubleToText(toDate(v)); }},
      {"Add1", "r = Show(v + CInt(1))",
       [](const Variant& v) { return show(automationAdd(v, Variant(std::int16_t{1}))); }},
      {"Twice", "r = Show(v + v)", [](const Variant& v) { return show(automationAdd(v, v)); }},
  };
  return ops;
}

// ---------------------------------------------------------------------------
// The table

struct Known {
  const char* op;
  const char* why;
};

struct Row {
  Variant value;
  std::vector<Known> known = {};
};

// Reasons of the known differences, each stated once.
constexpr const char* kWineNullIs13 =
    "Wine's vbscript gives 13 for CDbl/CInt/CLng/CBool of Null; the automation runtime gives 94 "
    "(Invalid use of Null), as CStr and CDate of Null do in Wine too";
constexpr const char* kWineNothingIs458 =
    "Wine's vbscript gives 458 for a conversion of Nothing; the component raises 91 (Object "
    "variable not set), as Wine itself does for Nothing in & and +";
constexpr const char* kNoDefaultMember =
    "a script object without a default member gives 438 in the runtime; the component's objects "
    "have no default value and give 13 (type mismatch)";
constexpr const char* kWineInfinity =
    "Wine's VarAdd returns an infinite Double; the automation runtime raises overflow (6)";
constexpr const char* kWineDateOverflow =
    "Wine's VarAdd turns a Date sum outside 1 January 100 to 31 December 9999 into a Decimal; the "
    "automation runtime raises overflow (6)";
constexpr const char* kWineCurrencyDate =
    "Wine's CDate takes a Currency outside the date range without overflow (and then fails with 5 "
    "printing it); the automation runtime raises overflow (6)";
constexpr const char* kWineOneLetterDesignator =
    "Wine accepts the one-letter designator P only after seconds (1:05:00 P); the component "
    "accepts it after any time";
constexpr const char* kIsoT =
    "the component also reads the ISO 8601 form with T between date and time, which Wine's "
    "runtime rejects";
constexpr const char* kWineRoundedMidnight =
    "Wine decides between date and time form before rounding to the second and prints the time "
    "12:00:00 AM of a value that rounds to midnight; the component rounds first and prints the date";
constexpr const char* kWinePeriodTime =
    "Wine reads a period between numbers as a time separator (1.5 as 1:05, 1.5.2 as 1:05:02); in "
    "locale 0x0409 the period is no time separator, so the component reads a number (a day count) "
    "or nothing";
constexpr const char* kWineDayMonthYear =
    "Wine reads 31-Dec-26 as 26 December 2031; the component reads the dd-MMM-yy form as day, "
    "month, year (31 December 2026)";

Row dbl(double d, std::vector<Known> k = {}) { return {Variant(d), std::move(k)}; }
Row date(double d, std::vector<Known> k = {}) { return {Variant::date(d), std::move(k)}; }
Row text(const char16_t* t, std::vector<Known> k = {}) { return {Variant(Text(t)), std::move(k)}; }
Row text(Text t, std::vector<Known> k = {}) { return {Variant(std::move(t)), std::move(k)}; }

std::vector<Known> nullOps() {
  return {{"CDbl", kWineNullIs13}, {"CInt", kWineNullIs13}, {"CLng", kWineNullIs13}, {"CBool", kWineNullIs13}};
}
std::vector<Known> nothingOps() {
  std::vector<Known> k;
  for (const char* op : {"CStr", "CDbl", "CInt", "CLng", "CBool", "CDate", "DateValue"})
    k.push_back({op, kWineNothingIs458});
  return k;
}

std::vector<Known> roundedMidnight() {
  std::vector<Known> k;
  for (const char* op : {"CStr", "Concat", "CDate", "Add1", "Twice"}) k.push_back({op, kWineRoundedMidnight});
  return k;
}
std::vector<Known> periodTime() { return {{"CDate", kWinePeriodTime}, {"DateValue", kWinePeriodTime}}; }

const std::vector<Row>& table() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> r = {
        // Empty, Null, booleans, object references.
        {Variant()},
        {Variant::null(), nullOps()},
        {Variant(true)},
        {Variant(false)},
        {Variant::nothing(), nothingOps()},
        {Variant(makeRef<Plain>()),
         {{"Concat", kNoDefaultMember}, {"Add1", kNoDefaultMember}, {"Twice", kNoDefaultMember}}},
        // Integers at their edges: the sums widen.
        {Variant(std::int16_t{0})},
        {Variant(std::int16_t{-1})},
        {Variant(std::int16_t{16384})},
        {Variant(std::int16_t{32767})},
        {Variant(std::int16_t{-32768})},
        {Variant(std::int32_t{65536})},
        {Variant(std::int32_t{46387})},
        {Variant(std::int32_t{2147483647})},
        {Variant(std::int32_t{-2147483647 - 1})},
        // Doubles: rounding halves, both overflow edges, the exponent switch.
        dbl(0.0),
        dbl(-0.0),
        dbl(0.5),
        dbl(-0.5),
        dbl(1.5),
        dbl(2.5),
        dbl(3.5),
        dbl(-2.5),
        dbl(32766.5),
        dbl(32767.49),
        dbl(32767.5),
        dbl(-32767.5),
        dbl(-32768.5),
        dbl(-32768.51),
        dbl(2147483646.5),
        dbl(2147483647.5),
        dbl(-2147483648.5),
        dbl(-2147483648.51),
        dbl(999999999999999.0),
        dbl(999999999999999.4),
        dbl(999999999999999.5),
        dbl(1e15),
        dbl(100000000000000.0),
        dbl(123456789012345.6),
        dbl(12345678901234.56),
        dbl(0.0001),
        dbl(-0.0001),
        dbl(0.00001),
        dbl(-0.00001),
        dbl(0.000099999999999999999),
        dbl(0.000123456789012345),
        dbl(2.5e-5),
        dbl(1.23456789012346e17),
        dbl(123456789012345678.0),
        dbl(-1e20),
        dbl(1e-100),
        dbl(1.5e300),
        dbl(1e308, {{"Twice", kWineInfinity}}),
        dbl(1.7976931348623157e308, {{"Twice", kWineInfinity}}),
        dbl(1.0 / 3.0),
        dbl(0.1 + 0.2),
        dbl(46387.5451388889),
        // Dates: the three text forms, day zero, before day zero, the range.
        date(0),
        date(0.5),
        date(-0.5),
        date(-0.25),
        date(-1.5),
        date(1),
        date(-1),
        date(46387),
        date(46387.5),
        date(46387.0 + (13 * 3600 + 5 * 60) / 86400.0),
        date(0.0000058),
        date(0.0000057, {{"Add1", kWineRoundedMidnight}}),
        date(0.99999999, roundedMidnight()),
        date(46387.999999, roundedMidnight()),
        date(-657434, {{"Twice", kWineDateOverflow}}),
        date(-657434.5, {{"Twice", kWineDateOverflow}}),
        date(2958465, {{"Add1", kWineDateOverflow}, {"Twice", kWineDateOverflow}}),
        date(2958465.9999, {{"Add1", kWineDateOverflow}, {"Twice", kWineDateOverflow}}),
        // Currency: exact texts, rounding halves, overflow of the sum.
        {Variant(Currency{15000})},
        {Variant(Currency{25000})},
        {Variant(Currency{-5000})},
        {Variant(Currency{-25000})},
        {Variant(Currency{0})},
        {Variant(Currency{1234567891234}), {{"CDate", kWineCurrencyDate}, {"DateValue", kWineCurrencyDate}}},
        {Variant(Currency{327675000})},
        {Variant(Currency{9223372036854770000}), {{"CDate", kWineCurrencyDate}, {"DateValue", kWineCurrencyDate}}},
        // Texts as numbers: blanks, signs, groups, patterns, failures.
        text(u""),
        text(u" "),
        text(u"00123"),
        text(u"  12  "),
        text(u" 1.5e3 "),
        text(u"1E-5"),
        text(u"1.5E+03"),
        text(u"-1.5"),
        text(u"2.5", periodTime()),
        text(u"3.5", periodTime()),
        text(u"32767.5"),
        text(u"-32768.5"),
        text(u"2147483647.5"),
        text(u"&H10"),
        text(u"&h7FFF"),
        text(u"&H8000"),
        text(u"&HFFFF"),
        text(u"&H10000"),
        text(u"&H80000000"),
        text(u"&HFFFFFFFF"),
        text(u"&H100000000"),
        text(u"&O17"),
        text(u"&O177777"),
        text(u"-&H10"),
        text(u"&H"),
        text(u"&HG"),
        text(u"1,000"),
        text(u"1,000.5"),
        text(u",5"),
        text(u"1,"),
        text(u"$5"),
        text(u"5$"),
        text(u"-$5"),
        text(u"(5)"),
        text(u"( 5 )"),
        text(u"(-5)"),
        text(u"(5"),
        text(u"5-"),
        text(u"5 -"),
        text(u"-5-"),
        text(u"+5"),
        text(u"+-5"),
        text(u"--5"),
        text(u"- 5"),
        text(u".5"),
        text(u"5."),
        text(u"."),
        text(u"\t5\t"),
        text(u"\n5\r\n"),
        text(u"1\u00A0"),
        text(Text(u"1\0x", 3)),
        text(u"1 000"),
        text(u"1.5.2", periodTime()),
        text(u"0x10"),
        text(u"1e"),
        text(u"1e+"),
        text(u"1.e5"),
        text(u".e5"),
        text(u"1E400"),
        text(u"1E-400"),
        text(u"-0"),
        text(u"abc"),
        text(u"Inf"),
        text(u"123456789012345678901234567890"),
        // Texts as booleans.
        text(u"True"),
        text(u"tRuE"),
        text(u"FALSE"),
        text(u"fAlSe"),
        text(u" true"),
        text(u"true "),
        text(u"#TRUE#"),
        text(u"#FALSE#"),
        text(u"#true#"),
        text(u"yes"),
        text(u"0"),
        text(u"0.0"),
        text(u" 1 "),
        // Texts as dates.
        text(u"2026-12-31"),
        text(u"2026-12-31 13:05:00"),
        text(u"2026-12-31 13:05"),
        text(u"2026-12-31T13:05:00", {{"CDate", kIsoT}, {"DateValue", kIsoT}}),
        text(u"2026-12-31T00:00:00", {{"CDate", kIsoT}, {"DateValue", kIsoT}}),
        text(u"12/31/2026"),
        text(u"12/31/2026 1:05:00 PM"),
        text(u"12/31/2026 01:05:07 pm"),
        text(u"12/31/2026 1:05:00PM"),
        text(u"12/31/2026 1:05 P", {{"CDate", kWineOneLetterDesignator}, {"DateValue", kWineOneLetterDesignator}}),
        text(u"12/31/2026 1:05:00 P"),
        text(u"12/31/2026 12:00:00 AM"),
        text(u"12/31/2026 12:05:00 AM"),
        text(u"12/31/2026 12:05:00 PM"),
        text(u"12/31/2026 13:05:00 PM"),
        text(u"12/31/2026 13:05:00 AM"),
        text(u"12/31/2026 1 PM"),
        text(u"12/31/2026 1"),
        text(u"12/31/2026 AM"),
        text(u"12/31/2026, 1:05 PM"),
        text(u"1:05:00 PM 12/31/2026"),
        text(u" 12/31/2026 "),
        text(u"12 / 31 / 2026"),
        text(u"12-31-2026"),
        text(u"12.31.2026"),
        text(u"31/12/2026"),
        text(u"13/13/2026"),
        text(u"2026/12/31"),
        text(u"2026/31/12"),
        text(u"2026-13-01"),
        text(u"2026-00-01"),
        text(u"2026-12"),
        text(u"12-2026"),
        text(u"12/31"),
        text(u"12/31/26"),
        text(u"12/31/49"),
        text(u"12/31/50"),
        text(u"12/31/99"),
        text(u"12/31/100"),
        text(u"12/31/9999 11:59:59 PM"),
        text(u"12/31/10000"),
        text(u"1/1/100"),
        text(u"1/2/3"),
        text(u"32/1/2"),
        text(u"0001-01-01"),
        text(u"1899-12-30"),
        text(u"2/29/2024"),
        text(u"2/29/2100"),
        text(u"2/30/2026"),
        text(u"0/1/2026"),
        text(u"13:05"),
        text(u"1:05 PM"),
        text(u"1:5:7"),
        text(u"12:00 AM"),
        text(u"0:0:0"),
        text(u"23:59:59"),
        text(u"1 PM"),
        text(u"PM"),
        text(u"13:05:60"),
        text(u"24:00"),
        text(u"12:60"),
        text(u"12:30:45:10"),
        text(u"1:05:00.5"),
        text(u"1:00 2:00"),
        text(u"Dec 31, 2026"),
        text(u"DECEMBER 31, 2026"),
        text(u"31 December 2026"),
        text(u"Thursday, December 31, 2026"),
        text(u"Thu Dec 31 2026 1:05 PM"),
        text(u"31-Dec-2026"),
        text(u"31-Dec-26", {{"CDate", kWineDayMonthYear}, {"DateValue", kWineDayMonthYear}}),
        text(u"2026-Dec-31"),
        text(u"Dec-31-2026"),
        text(u"December 2026"),
        text(u"May 35"),
        text(u"May 5"),
        text(u"5 Mar"),
        text(u"Sept 5, 2026"),
        text(u"Dec. 31, 2026"),
        text(u"#12/31/2026#"),
        text(u"12/31/2026 1:05:00 PM x"),
        text(u"46387"),
        text(u"46387.5"),
        text(u"-1"),
        text(u"1E3"),
        text(u"1.5", periodTime()),
        text(u"3000000"),
    };
    return r;
  }();
  return rows;
}

// Every pair of these is added both ways: the type of a sum is a table of
// the operands' types, and this walks all of it.
const std::vector<Variant>& addends() {
  static const std::vector<Variant> values = {
      Variant(),
      Variant::null(),
      Variant(true),
      Variant(std::int16_t{7}),
      Variant(std::int16_t{32767}),
      Variant(std::int32_t{2147483647}),
      Variant(1.5),
      Variant(Currency{25000}),
      Variant::date(46387.5),
      Variant(u"00123"),
      Variant(u"-2.5"),
      Variant(u"abc"),
      Variant(u""),
      Variant::nothing(),
  };
  return values;
}

// The known difference among the sums: a Date sum outside the date range.
const char* knownSumDifference(const Variant& a, const Variant& b) {
  if (a.type() != VarType::Date && b.type() != VarType::Date) return nullptr;
  try {
    double sum = toDouble(a) + toDouble(b);
    if (sum <= -657435 || sum >= 2958466) return kWineDateOverflow;
  } catch (const Error&) {
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The script

std::string vbsDouble(double d) {
  if (d == 0) return std::signbit(d) ? "(-CDbl(0))" : "CDbl(0)";
  char buf[40];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d));
  std::string lit(buf, res.ptr);
  if (lit.find_first_of(".e") == std::string::npos) lit += ".0";
  return d < 0 ? "(-" + lit + ")" : lit;
}

std::string vbsText(TextView t) {
  std::string out = "\"";
  bool open = true;
  for (char16_t c : t) {
    if (c >= 32 && c <= 126) {
      if (!open) out += " & \"";
      open = true;
      out += c == u'"' ? std::string("\"\"") : std::string(1, static_cast<char>(c));
    } else {
      out += open ? "\" & " : " & ";
      open = false;
      // Wine's vbscript has no ChrW; Chr of the ANSI code page (1252) is
      // exact for controls and for U+00A0..U+00FF.
      if (c >= 0x80 && c < 0xA0) ADD_FAILURE() << "no script form for U+" << std::hex << unsigned(c);
      if (c > 0xFF) ADD_FAILURE() << "no script form for U+" << std::hex << unsigned(c);
      out += "Chr(" + std::to_string(static_cast<unsigned>(c)) + ")";
    }
  }
  if (open) out += "\"";
  return out;
}

// A value as a script expression.
std::string vbsValue(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Bool: return v.boolean() ? "True" : "False";
    case VarType::Int16: return "CInt(" + std::to_string(v.int16()) + ")";
    case VarType::Int32: return "CLng(" + std::to_string(v.int32()) + ")";
    case VarType::Double: return "CDbl(" + vbsDouble(v.dbl()) + ")";
    case VarType::Date: return "CDate(" + vbsDouble(v.dbl()) + ")";
    case VarType::Currency: {
      std::int64_t u = v.currency().units;
      std::string digits = std::to_string(u < 0 ? -u : u);
      if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
      digits.insert(digits.size() - 4, ".");
      return "CCur(\"" + std::string(u < 0 ? "-" : "") + digits + "\")";
    }
    case VarType::Text: return vbsText(v.text());
    case VarType::Object: return v.object() ? "New Plain" : "Nothing";
    default: ADD_FAILURE() << "no script form for this value"; return "Empty";
  }
}

// The statement that sets a script variable to a value.
std::string vbsAssignment(const Variant& v, const char* name = "v") {
  return (v.type() == VarType::Object ? std::string("Set ") : std::string()) + name + " = " + vbsValue(v);
}

std::string script() {
  std::ostringstream s;
  s << "Option Explicit\r\n"
       "Dim v, r, a, b\r\n"
       "Class Plain\r\nEnd Class\r\n"
       "Function Show(x)\r\n"
       "  If IsNull(x) Then Show = \"Null\" Else Show = TypeName(x) & \" \" & CStr(x)\r\n"
       "End Function\r\n"
       "Function Esc(t)\r\n"
       "  Dim i, c, o\r\n"
       "  o = \"\"\r\n"
       "  For i = 1 To Len(t)\r\n"
       "    c = Asc(Mid(t, i, 1))\r\n"
       "    If c < 32 Or c > 126 Or c = 92 Then o = o & \"\\\" & Hex(c) & \";\" Else o = o & Mid(t, i, 1)\r\n"
       "  Next\r\n"
       "  Esc = o\r\n"
       "End Function\r\n"
       "On Error Resume Next\r\n";
  const auto& ops = operations();
  const auto& rows = table();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    s << "Err.Clear\r\n" << vbsAssignment(rows[i].value) << "\r\n";
    for (const auto& op : ops) {
      s << "Err.Clear\r\nr = Empty\r\n"
        << op.vbs << "\r\n"
        << "If Err.Number <> 0 Then WScript.Echo \"" << i << "|" << op.name
        << "|ERR \" & Err.Number Else WScript.Echo \"" << i << "|" << op.name << "|\" & Esc(r)\r\n";
    }
  }
  const auto& values = addends();
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      s << vbsAssignment(values[i], "a") << "\r\n"
        << vbsAssignment(values[j], "b") << "\r\n"
        << "Err.Clear\r\nr = Empty\r\nr = Show(a + b)\r\n"
        << "If Err.Number <> 0 Then WScript.Echo \"+" << i << "," << j
        << "|Sum|ERR \" & Err.Number Else WScript.Echo \"+" << i << "," << j << "|Sum|\" & Esc(r)\r\n";
    }
  }
  return s.str();
}

// ---------------------------------------------------------------------------
// Running Wine

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command; its standard output, and its exit status in *status.
std::string capture(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

std::string ours(const Operation& op, const Variant& v) {
  try {
    return escape(op.ours(v));
  } catch (const Error& e) {
    return "ERR " + std::to_string(e.number());
  }
}

TEST(AutomationRuntimeOracle, ConversionsAgreeWithWineVBScript) {
  int status = 0;
  capture("command -v wine >/dev/null 2>&1", &status);
  if (status != 0)
    GTEST_SKIP() << "Wine is not installed (scripts/install-deps installs it): no oracle to compare with";

  const std::string work = std::string(QUILLMERE_BINARY_DIR) + "/tests/core/oracle";
  const std::string prefix = std::string(QUILLMERE_BINARY_DIR) + "/wine/win64";
  std::string made =
      capture(quoted(std::string(QUILLMERE_SOURCE_DIR) + "/scripts/wine-prefix") + " " + quoted(prefix) + " win64 2>&1",
              &status);
  if (status != 0) GTEST_SKIP() << "Wine cannot run here: making its prefix failed:\n" << made;

  capture("mkdir -p " + quoted(work), &status);
  {
    std::ofstream f(work + "/conversions.vbs", std::ios::binary);
    f << script();
    ASSERT_TRUE(f.good()) << "cannot write " << work << "/conversions.vbs";
  }
  std::string output =
      capture("cd " + quoted(work) + " && WINEPREFIX=" + quoted(prefix) +
                  " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=d;mshtml=d' DISPLAY= timeout 300 wine cscript //nologo "
                  "conversions.vbs 2>/dev/null",
              &status);

  // Each line is "row|operation|result".
  std::map<std::string, std::string> theirs;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto a = line.find('|'), b = line.find('|', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    theirs[line.substr(0, b)] = line.substr(b + 1);
  }
  const auto& ops = operations();
  const auto& rows = table();
  const auto& values = addends();
  ASSERT_EQ(theirs.size(), rows.size() * ops.size() + values.size() * values.size())
      << "cscript printed " << theirs.size() << " results (exit status " << status << "); its output began:\n"
      << output.substr(0, 2000);

  std::ostringstream unexpected, stale;
  int knownSeen = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (const auto& op : ops) {
      const std::string& want = theirs[std::to_string(i) + "|" + op.name];
      std::string got = ours(op, rows[i].value);
      const Known* known = nullptr;
      for (const auto& k : rows[i].known) {
        if (op.name == std::string(k.op)) known = &k;
      }
      const std::string where = vbsAssignment(rows[i].value) + " : " + op.name;
      if (got != want && !known) {
        unexpected << "  " << where << ": runtime \"" << want << "\", ours \"" << got << "\"\n";
      } else if (got == want && known) {
        stale << "  " << where << ": now agrees (\"" << got << "\"); was marked: " << known->why << "\n";
      } else if (known) {
        ++knownSeen;
      }
    }
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      const std::string& want = theirs["+" + std::to_string(i) + "," + std::to_string(j) + "|Sum"];
      std::string got;
      try {
        got = escape(show(automationAdd(values[i], values[j])));
      } catch (const Error& e) {
        got = "ERR " + std::to_string(e.number());
      }
      const std::string where = vbsValue(values[i]) + " + " + vbsValue(values[j]);
      const char* known = knownSumDifference(values[i], values[j]);
      if (got != want && !known) {
        unexpected << "  " << where << ": runtime \"" << want << "\", ours \"" << got << "\"\n";
      } else if (got == want && known) {
        stale << "  " << where << ": now agrees (\"" << got << "\"); was marked: " << known << "\n";
      } else if (known) {
        ++knownSeen;
      }
    }
  }
  EXPECT_TRUE(unexpected.str().empty()) << "differences from the automation runtime:\n" << unexpected.str();
  EXPECT_TRUE(stale.str().empty()) << "marked differences that no longer differ:\n" << stale.str();
  RecordProperty("known_differences", knownSeen);
}

}  // namespace
}  // namespace quillmere
