// Formatting of records, tables and errors for the terminal and for JSON.
#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "quillmere/Convert.h"

namespace quillmere::cli {

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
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
      // JSON wants a period, whatever the locale: the display form has one.
      std::string s = toUtf8(toDisplayNumber(v));
      if (!s.empty() && s[0] == ' ') s.erase(0, 1);
      return s;
    }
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
    default:
      return toUtf8(toText(v));
  }
}

namespace {

// Width in terminal columns: one per code point is close enough for labels
// and the values this component holds.
std::size_t columns(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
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
    } else {
      pad(out, e.label, width);
      out << "  " << displayValue(e.value) << '\n';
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
    if (e.nested)
      jsonEntries(out, e.children);
    else
      out << jsonValue(e.value);
  }
  out << '}';
}

}  // namespace

void Output::record(const Record& r) {
  if (json_) {
    jsonEntries(out_, r.entries);
    out_ << '\n';
  } else {
    printEntries(out_, r.entries, 0);
  }
}

void Output::table(Recordset& rs) {
  std::vector<std::string> names;
  std::vector<std::vector<Variant>> rows;
  if (rs.State() == adStateOpen) {
    for (std::int32_t i = 0; i < rs.fieldCount(); ++i) names.push_back(toUtf8(rs.fieldName(i)));
    for (; !rs.isEOF(); rs.MoveNext()) {
      std::vector<Variant> row;
      for (std::int32_t i = 0; i < rs.fieldCount(); ++i) row.push_back(rs.value(i));
      rows.push_back(std::move(row));
    }
  }
  if (json_) {
    out_ << "{\"columns\":[";
    for (std::size_t i = 0; i < names.size(); ++i) out_ << (i ? "," : "") << jsonString(names[i]);
    out_ << "],\"rows\":[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
      out_ << (r ? "," : "") << '{';
      for (std::size_t i = 0; i < names.size(); ++i)
        out_ << (i ? "," : "") << jsonString(names[i]) << ':' << jsonValue(rows[r][i]);
      out_ << '}';
    }
    out_ << "],\"count\":" << rows.size() << "}\n";
    return;
  }
  std::vector<std::size_t> width(names.size());
  std::vector<std::vector<std::string>> cells;
  for (std::size_t i = 0; i < names.size(); ++i) width[i] = columns(names[i]);
  for (const auto& row : rows) {
    std::vector<std::string> line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line.push_back(displayValue(row[i]));
      width[i] = std::max(width[i], columns(line.back()));
    }
    cells.push_back(std::move(line));
  }
  auto printLine = [&](const std::vector<std::string>& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i) out_ << "  ";
      if (i + 1 == line.size())
        out_ << line[i];
      else
        pad(out_, line[i], width[i]);
    }
    out_ << '\n';
  };
  if (!names.empty()) {
    printLine(names);
    std::vector<std::string> rule;
    for (std::size_t w : width) rule.push_back(std::string(w, '-'));
    printLine(rule);
  }
  for (const auto& line : cells) printLine(line);
  out_ << "(" << rows.size() << (rows.size() == 1 ? " row)\n" : " rows)\n");
}

void Output::value(const std::string& label, const Variant& v) {
  if (json_)
    out_ << '{' << jsonString(label) << ':' << jsonValue(v) << "}\n";
  else
    out_ << label << "  " << displayValue(v) << '\n';
}

void Output::message(const std::string& text) {
  if (json_)
    out_ << "{\"message\":" << jsonString(text) << "}\n";
  else
    out_ << text << '\n';
}

void printError(std::ostream& err, bool json, const Error& e) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(e.number()));
  if (json) {
    err << "{\"error\":{\"number\":" << e.number() << ",\"hex\":" << jsonString(hex)
        << ",\"source\":" << jsonString(toUtf8(e.source()))
        << ",\"description\":" << jsonString(toUtf8(e.description())) << "}}\n";
  } else {
    err << "Error " << e.number() << " (" << hex << ") from " << toUtf8(e.source()) << ": "
        << toUtf8(e.description()) << '\n';
  }
}

}  // namespace quillmere::cli
