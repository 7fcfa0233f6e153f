// Formatting of records, tables and errors for the terminal, JSON and CSV.
#include "Output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <span>
#include <sstream>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <io.h>
#undef near  // windows.h's, from 16-bit days
#undef far
#define isatty _isatty
#define STDOUT_FILENO 1
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "Args.h"
#include "quillmere/Convert.h"

namespace quillmere::cli {

namespace {

// Decodes one code point of valid UTF-8 (the component's texts come out of
// toUtf8, which never makes anything else) and its length.
std::uint32_t codePoint(const std::string& s, std::size_t i, std::size_t& length) {
  auto c = static_cast<unsigned char>(s[i]);
  length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (i + length > s.size()) length = 1;
  std::uint32_t cp = length == 1 ? c : length == 2 ? (c & 0x1Fu) : length == 3 ? (c & 0x0Fu) : (c & 0x07u);
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
  return cp;
}

bool isControl(std::uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

std::string hexEscape(const char* format, std::uint32_t cp) {
  char buf[12];
  std::snprintf(buf, sizeof buf, format, static_cast<unsigned>(cp));
  return buf;
}

// An automation date (days since 30 December 1899; the fraction is the time
// of day, also for days before it) in ISO 8601.
std::string isoDate(double date) {
  double day = std::trunc(date);
  auto seconds = static_cast<long>(std::llround(std::fabs(date - day) * 86400.0));
  auto days = static_cast<long>(day);
  if (seconds >= 86400) {
    seconds -= 86400;
    days += date < 0 ? -1 : 1;
  }
  // Days from 1970-01-01, then the civil date (proleptic Gregorian).
  long z = days - 25569 + 719468;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  long d = doy - (153 * mp + 2) / 5 + 1;
  long m = mp < 10 ? mp + 3 : mp - 9;
  long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[128];
  if (seconds == 0)
    std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld", y, m, d);
  else
    std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld %02ld:%02ld:%02ld", y, m, d, seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  return buf;
}

bool nonFinite(const Variant& v) { return v.type() == VarType::Double && !std::isfinite(v.dbl()); }

}  // namespace

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 0;
    std::uint32_t cp = codePoint(s, i, n);
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // DEL and the C1 controls are legal raw in JSON, but a JSON document
        // read on a terminal should not drive it either.
        if (isControl(cp))
          out += hexEscape("\\u%04x", cp);
        else
          out.append(s, i, n);
    }
    i += n;
  }
  return out + "\"";
}

std::string jsonValue(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::Missing:
      return "null";
    case VarType::Bool:
      return v.boolean() ? "true" : "false";
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Int64:
      return toUtf8(toText(v));
    case VarType::Double:
    case VarType::Currency:
    case VarType::Decimal: {
      // JSON has no infinity or NaN; a reader takes null for "no number".
      if (nonFinite(v)) return "null";
      // JSON wants a period, whatever the locale: the display form has one.
      std::string s = toUtf8(toDisplayNumber(v));
      if (!s.empty() && s[0] == ' ') s.erase(0, 1);
      return s;
    }
    case VarType::Date:
      return jsonString(isoDate(v.dbl()));
    case VarType::Object:
      return v.object() ? "\"(object)\"" : "null";
    default:
      return jsonString(toUtf8(toText(v)));
  }
}

std::string displayValue(const Variant& v) {
  switch (v.type()) {
    case VarType::Empty:
    case VarType::Missing:
      return "";
    case VarType::Null:
      return "Null";
    case VarType::Object:
      return v.object() ? "(object)" : "Nothing";
    case VarType::Date:
      return isoDate(v.dbl());
    case VarType::Double:
      if (std::isnan(v.dbl())) return "NaN";
      if (std::isinf(v.dbl())) return v.dbl() > 0 ? "Infinity" : "-Infinity";
      return toUtf8(toText(v));
    default:
      return toUtf8(toText(v));
  }
}

std::string terminalSafe(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 0;
    std::uint32_t cp = codePoint(s, i, n);
    if (!isControl(cp))
      out.append(s, i, n);
    else if (cp == '\n')
      out += "\\n";
    else if (cp == '\r')
      out += "\\r";
    else if (cp == '\t')
      out += "\\t";
    else
      out += hexEscape(cp < 0x80 ? "\\x%02X" : "\\u%04X", cp);
    i += n;
  }
  return out;
}

std::string csvField(const std::string& s) {
  bool quote = s.find_first_of(",\"\r\n") != std::string::npos || (!s.empty() && (s.front() == ' ' || s.back() == ' '));
  for (std::size_t i = 0; i < s.size() && !quote;) {
    std::size_t n = 0;
    quote = isControl(codePoint(s, i, n));
    i += n;
  }
  if (!quote) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

namespace {

struct CodeRange {
  std::uint32_t first, last;
};

bool inRanges(std::uint32_t cp, std::span<const CodeRange> ranges) {
  return std::any_of(ranges.begin(), ranges.end(), [cp](const CodeRange& r) { return cp >= r.first && cp <= r.last; });
}

// Terminal columns of one code point, as terminals draw them: none for
// combining marks and zero-width characters, two for the wide scripts
// (Chinese, Japanese and Korean, full-width forms) and emoji, which names and
// remarks hold, and one for the rest.
std::size_t columnsOf(std::uint32_t cp) {
  static constexpr CodeRange kNone[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
      {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
      {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
  };
  static constexpr CodeRange kTwo[] = {
      {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x25FD, 0x25FE},
      {0x2614, 0x2615},   {0x2648, 0x2653},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
      {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},   {0x2753, 0x2757},
      {0x2795, 0x2797},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B55},   {0x2E80, 0x303E},   {0x3041, 0x33FF},
      {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
      {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
      {0x16FE0, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
      {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF},
      {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
  };
  if (inRanges(cp, kNone)) return 0;
  return inRanges(cp, kTwo) ? 2 : 1;
}

std::size_t columns(const std::string& s) {
  std::size_t width = 0;
  for (std::size_t i = 0, n = 0; i < s.size(); i += n) width += columnsOf(codePoint(s, i, n));
  return width;
}

// The first width columns of s, the last one an ellipsis when s is longer.
std::string cut(const std::string& s, std::size_t width) {
  if (columns(s) <= width || width == 0) return s;
  std::size_t kept = 0, i = 0;
  while (i < s.size()) {
    std::size_t n = 0;
    const std::size_t w = columnsOf(codePoint(s, i, n));
    if (kept + w + 1 > width) break;
    i += n;
    kept += w;
  }
  return s.substr(0, i) + "\xE2\x80\xA6";
}

void pad(std::ostream& out, const std::string& s, std::size_t width) {
  out << s;
  for (std::size_t n = columns(s); n < width; ++n) out << ' ';
}

void printEntries(std::ostream& out, const std::vector<Record::Entry>& entries, int indent) {
  std::size_t width = 0;
  for (const auto& e : entries)
    if (!e.nested) width = std::max(width, columns(e.label));
  for (const auto& e : entries) {
    out << std::string(static_cast<std::size_t>(indent), ' ');
    if (e.nested) {
      out << e.label << ":\n";
      printEntries(out, e.children, indent + 2);
    } else if (e.isList) {
      pad(out, e.label, width);
      if (e.list.empty()) out << "  (none)";
      for (std::size_t i = 0; i < e.list.size(); ++i) {
        if (i) out << '\n' << std::string(static_cast<std::size_t>(indent) + width + 2, ' ');
        else out << "  ";
        out << terminalSafe(displayValue(e.list[i]));
      }
      out << '\n';
    } else {
      pad(out, e.label, width);
      out << "  " << terminalSafe(displayValue(e.value)) << '\n';
    }
  }
}

void jsonEntries(std::ostream& out, const std::vector<Record::Entry>& entries) {
  out << '{';
  bool first = true;
  for (const auto& e : entries) {
    if (!first) out << ',';
    first = false;
    out << jsonString(e.label) << ':';
    if (e.nested) {
      jsonEntries(out, e.children);
    } else if (e.isList) {
      out << '[';
      for (std::size_t i = 0; i < e.list.size(); ++i) out << (i ? "," : "") << jsonValue(e.list[i]);
      out << ']';
    } else {
      out << jsonValue(e.value);
    }
  }
  out << '}';
}

std::string csvValue(const Variant& v) {
  if (v.type() == VarType::Null || nonFinite(v)) return "";
  if (v.isNumeric() && v.type() != VarType::Date && v.type() != VarType::Bool) {
    std::string s = jsonValue(v);  // a period as separator, as for JSON
    return s == "null" ? "" : s;
  }
  return csvField(displayValue(v));
}

// The keys of a list's row objects. A JSON reader keeps one member of a
// name, the last, so two columns of one name (a join that selects
// d.DrugCode and s.DrugCode) or without one (COUNT(*) on SQL Server) lost
// a value in every consumer. The first column of a name keeps it; another
// of that name is name_2, name_3, ..., and one without a name Column<N>, N
// its place from 1. Such a key that the list names already, or that an
// earlier column took, gets the lowest _2, _3, ... that is free, so that a
// script can work every key out from the names alone.
std::vector<std::string> jsonKeys(const std::vector<std::string>& names) {
  const std::set<std::string> named(names.begin(), names.end());
  std::set<std::string> keys;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool unnamed = names[i].empty();
    const std::string base = unnamed ? "Column" + std::to_string(i + 1) : names[i];
    // Only the first column of a name may take a key that the list names.
    auto free = [&](const std::string& key, bool own) {
      return keys.count(key) == 0 && (own || named.count(key) == 0);
    };
    std::string key = base;
    for (int n = 2; !free(key, !unnamed && key == base); ++n) key = base + "_" + std::to_string(n);
    keys.insert(key);
    out.push_back(std::move(key));
  }
  return out;
}

// Shrinks the widest columns until the line fits, never below a floor.
void fitWidths(std::vector<std::size_t>& width, const std::vector<std::size_t>& floor, std::size_t available) {
  auto total = [&] {
    std::size_t t = width.empty() ? 0 : 2 * (width.size() - 1);
    for (std::size_t w : width) t += w;
    return t;
  };
  for (std::size_t guard = 0; total() > available && guard < 100000; ++guard) {
    auto widest = std::max_element(width.begin(), width.end());
    auto at = static_cast<std::size_t>(widest - width.begin());
    if (*widest <= floor[at]) break;
    --*widest;
  }
}

}  // namespace

void Output::record(const Record& r) {
  if (format_ == Format::Json) {
    jsonEntries(out_, r.entries);
    out_ << '\n';
  } else {
    printEntries(out_, r.entries, 0);
  }
}

std::vector<std::size_t> Output::chosenColumns(const std::vector<std::string>& names) const {
  auto indexOf = [&](const std::string& wanted) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (std::equal(names[i].begin(), names[i].end(), wanted.begin(), wanted.end(),
                     [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                 std::tolower(static_cast<unsigned char>(b)); }))
        return i;
    return std::nullopt;
  };
  std::vector<std::size_t> chosen;
  bool all = wanted_.size() == 1 && wanted_[0] == "all";
  if (!wanted_.empty() && !all) {
    for (const auto& w : wanted_) {
      auto i = indexOf(w);
      if (!i) {
        auto near = closest(w, names);
        throw UsageError("--columns: no column '" + w + "'" + (near ? " (did you mean " + *near + "?)" : "") +
                         "; the columns are " + join(names, ",") + " (or all)");
      }
      chosen.push_back(*i);
    }
    return chosen;
  }
  if (format_ == Format::Text && !all)
    for (const auto& d : defaults_)
      if (auto i = indexOf(d)) chosen.push_back(*i);
  if (chosen.empty())
    for (std::size_t i = 0; i < names.size(); ++i) chosen.push_back(i);
  return chosen;
}

void Output::table(Recordset& rs) {
  std::vector<std::string> names;  // of the chosen columns
  std::vector<std::size_t> chosen;
  std::vector<std::vector<Variant>> rows;
  if (rs.State() == adStateOpen) {
    std::vector<std::string> allNames;
    for (std::int32_t i = 0; i < rs.fieldCount(); ++i) allNames.push_back(toUtf8(rs.fieldName(i)));
    chosen = chosenColumns(allNames);
    for (std::size_t c : chosen) names.push_back(allNames[c]);
    for (; !rs.isEOF(); rs.MoveNext()) {
      std::vector<Variant> row;
      for (std::int32_t i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.value(i));
      rows.push_back(std::move(row));
    }
  }

  if (format_ == Format::Json) {
    const std::vector<std::string> keys = jsonKeys(names);
    out_ << "{\"columns\":[";
    for (std::size_t i = 0; i < keys.size(); ++i) out_ << (i ? "," : "") << jsonString(keys[i]);
    out_ << "],\"rows\":[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
      out_ << (r ? "," : "") << '{';
      for (std::size_t i = 0; i < chosen.size(); ++i)
        out_ << (i ? "," : "") << jsonString(keys[i]) << ':' << jsonValue(rows[r][chosen[i]]);
      out_ << '}';
    }
    out_ << "],\"count\":" << rows.size() << "}\n";
    return;
  }
  if (format_ == Format::Csv) {
    for (std::size_t i = 0; i < names.size(); ++i) out_ << (i ? "," : "") << csvField(names[i]);
    out_ << '\n';
    for (const auto& row : rows) {
      for (std::size_t i = 0; i < chosen.size(); ++i) out_ << (i ? "," : "") << csvValue(row[chosen[i]]);
      out_ << '\n';
    }
    return;
  }

  // The names come from the procedure, as outside as its rows.
  for (auto& name : names) name = terminalSafe(name);
  std::vector<std::size_t> width(names.size()), floor(names.size());
  std::vector<std::vector<std::string>> cells;
  for (std::size_t i = 0; i < names.size(); ++i) floor[i] = width[i] = columns(names[i]);
  for (const auto& row : rows) {
    std::vector<std::string> line;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      line.push_back(terminalSafe(displayValue(row[chosen[i]])));
      width[i] = std::max(width[i], columns(line.back()));
    }
    cells.push_back(std::move(line));
  }
  // A header may be cut too: on a narrow terminal every column keeps a few
  // characters rather than the line running over.
  for (auto& f : floor) f = std::min<std::size_t>(f, 4);
  if (terminalWidth_ > 0) fitWidths(width, floor, terminalWidth_);
  auto printLine = [&](const std::vector<std::string>& line) {
    std::ostringstream text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i) text << "  ";
      pad(text, terminalWidth_ > 0 ? cut(line[i], width[i]) : line[i], width[i]);
    }
    std::string s = text.str();
    s.erase(s.find_last_not_of(' ') + 1);
    out_ << s << '\n';
  };
  if (!names.empty()) {
    printLine(names);
    std::vector<std::string> rule;
    for (std::size_t w : width) rule.emplace_back(w, '-');
    printLine(rule);
  }
  for (const auto& line : cells) printLine(line);
  out_ << "(" << rows.size() << (rows.size() == 1 ? " row)\n" : " rows)\n");
}

void Output::value(const std::string& label, const Variant& v) {
  if (format_ == Format::Json)
    out_ << '{' << jsonString(label) << ':' << jsonValue(v) << "}\n";
  else
    out_ << label << "  " << terminalSafe(displayValue(v)) << '\n';
}

void Output::message(const std::string& text) {
  if (format_ == Format::Json)
    out_ << "{\"message\":" << jsonString(text) << "}\n";
  else
    out_ << terminalSafe(text) << '\n';
}

std::size_t terminalColumns() {
  if (!isatty(STDOUT_FILENO)) return 0;
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    const int width = info.srWindow.Right - info.srWindow.Left + 1;
    if (width > 0) return static_cast<std::size_t>(width);
  }
#else
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
  if (const char* env = std::getenv("COLUMNS"); env && *env) {
    long n = std::strtol(env, nullptr, 10);
    if (n > 0 && n < 10000) return static_cast<std::size_t>(n);
  }
  return 80;
}

void printError(std::ostream& err, bool json, const Error& e, std::optional<DatabaseChange> change,
                const std::string& note) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(e.number()));
  const ErrorCause* cause = e.cause();
  if (json) {
    err << "{\"error\":{\"number\":" << e.number() << ",\"hex\":" << jsonString(hex)
        << ",\"source\":" << jsonString(toUtf8(e.source()))
        << ",\"description\":" << jsonString(toUtf8(e.description()));
    if (cause)
      err << ",\"Cause\":{\"kind\":" << jsonString(causeKindName(cause->kind))
          << ",\"message\":" << jsonString(toUtf8(cause->message)) << ",\"source\":" << jsonString(toUtf8(cause->source))
          << ",\"sqlState\":" << (cause->sqlState.empty() ? "null" : jsonString(cause->sqlState))
          << ",\"nativeError\":" << cause->nativeError << '}';
    if (change)
      err << ",\"databaseChanged\":"
          << (*change == DatabaseChange::Made ? "true" : *change == DatabaseChange::Perhaps ? "null" : "false");
    err << "}}\n";
  } else {
    // A driver's diagnostics come one record a line: each goes on a line of
    // its own, indented under the error, and only the line breaks are kept.
    const std::string description = toUtf8(e.description());
    err << "Error " << e.number() << " (" << hex << ") from " << terminalSafe(toUtf8(e.source())) << ": ";
    for (std::size_t start = 0;;) {
      const std::size_t end = description.find('\n', start);
      err << terminalSafe(description.substr(start, end == std::string::npos ? end : end - start)) << '\n';
      if (end == std::string::npos) break;
      err << "  ";
      start = end + 1;
    }
    if (cause) err << "cause: " << terminalSafe(e.causeText()) << '\n';
    if (!note.empty()) err << terminalSafe(note) << '\n';
  }
}

void printUsageError(std::ostream& err, bool json, const std::string& message, const std::string& usage,
                     const std::string& command) {
  std::string more = command.empty() ? "quillmere --help" : "quillmere " + command + " --help";
  if (json) {
    err << "{\"error\":{\"kind\":\"usage\",\"command\":" << (command.empty() ? "null" : jsonString(command))
        << ",\"message\":" << jsonString(message) << ",\"usage\":" << jsonString(usage)
        << ",\"help\":" << jsonString(more) << "}}\n";
    return;
  }
  std::string prefix = command.empty() ? "quillmere: " : "quillmere " + command + ": ";
  std::size_t start = 0;
  while (start <= message.size()) {
    std::size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    err << prefix << terminalSafe(message.substr(start, end - start)) << '\n';
    start = end + 1;
  }
  err << terminalSafe(usage) << "\n'" << more << "' for more.\n";
}

}  // namespace quillmere::cli
