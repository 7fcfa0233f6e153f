// Output of the command-line host: for people, aligned label/value lines
// and tables that fit the terminal; for scripts, one JSON document (--json)
// or CSV (--csv, lists only).
//
// Text from the database is outside input: on its way to a terminal every
// control character is shown escaped (\x1B, \n, ...), so a remark holding
// an escape sequence cannot retitle or clear the user's terminal. JSON and
// CSV escape by their own rules. Dates come out in ISO 8601 in every form.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quillmere/Error.h"
#include "quillmere/Recordset.h"
#include "quillmere/Variant.h"

namespace quillmere::cli {

enum class Format { Text, Json, Csv };

// JSON text of a string (quotes, escapes; the input is UTF-8).
std::string jsonString(const std::string& utf8);
// JSON value of a Variant: numbers as numbers (non-finite ones as null),
// booleans, null, dates as ISO 8601 strings, texts as strings.
std::string jsonValue(const Variant& v);
// Text of a Variant for people: Null shows as "Null", Empty as "", a date
// as YYYY-MM-DD (with HH:MM:SS when it has a time). Not yet escaped.
std::string displayValue(const Variant& v);
// The text with every control character written as an escape.
std::string terminalSafe(const std::string& utf8);
// One CSV field (RFC 4180 quoting).
std::string csvField(const std::string& utf8);

// A record: labelled values in order, nested records and lists allowed.
struct Record {
  struct Entry {
    std::string label;
    Variant value;
    std::vector<Entry> children;  // a nested record when nested
    bool nested = false;
    std::vector<Variant> list;  // a list of values when isList
    bool isList = false;
  };
  std::vector<Entry> entries;

  void add(std::string label, Variant value) { entries.push_back({std::move(label), std::move(value), {}, false, {}, false}); }
  void addRecord(std::string label, Record r) {
    entries.push_back({std::move(label), Variant(), std::move(r.entries), true, {}, false});
  }
  void addList(std::string label, std::vector<Variant> values) {
    entries.push_back({std::move(label), Variant(), {}, false, std::move(values), true});
  }
};

class Output {
 public:
  // terminalWidth: the columns of the terminal that out writes to, or 0 when
  // it is not a terminal (then nothing is ever cut).
  Output(std::ostream& out, Format format, std::size_t terminalWidth = 0)
      : out_(out), format_(format), terminalWidth_(terminalWidth) {}
  bool json() const noexcept { return format_ == Format::Json; }
  Format format() const noexcept { return format_; }

  // The columns a table shows: wanted (from --columns) when given, else the
  // list's default set for people and every column for scripts.
  void selectColumns(std::vector<std::string> wanted, std::vector<std::string> defaults) {
    wanted_ = std::move(wanted);
    defaults_ = std::move(defaults);
  }

  void record(const Record& r);
  // Every row of the result set from its current position on.
  void table(Recordset& rs);
  void value(const std::string& label, const Variant& v);
  void message(const std::string& text);  // a line for people; JSON: {"message": ...}

 private:
  std::vector<std::size_t> chosenColumns(const std::vector<std::string>& names) const;

  std::ostream& out_;
  Format format_;
  std::size_t terminalWidth_;
  std::vector<std::string> wanted_, defaults_;
};

// The columns of the terminal on standard output, or 0 when it is not one.
std::size_t terminalColumns();

// Whether a run changed the database: told with the one failure that can
// come after a change was made, output that cannot be written.
enum class DatabaseChange { None, Made, Perhaps };

// "Error 3709 (0x00000E7D) from <source>: <description>", then
// "cause: <why>" when the error keeps one and the note on a line of its
// own, for people; for JSON an object with number, hex, source,
// description and Cause, and databaseChanged (false, true, or null for
// perhaps) when a change is given.
void printError(std::ostream& err, bool json, const Error& e, std::optional<DatabaseChange> change = std::nullopt,
                const std::string& note = {});
// A usage error: the message, the command's short usage line and where to
// read more; for JSON an object of kind "usage".
void printUsageError(std::ostream& err, bool json, const std::string& message, const std::string& usage,
                     const std::string& command);

}  // namespace quillmere::cli
