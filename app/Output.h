// Output of the command-line host: for people, aligned label/value lines
// and tables with a row count; for scripts (--json), one JSON document.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "quillmere/Error.h"
#include "quillmere/Recordset.h"
#include "quillmere/Variant.h"

namespace quillmere::cli {

// JSON text of a string (quotes, escapes; the input is UTF-8).
std::string jsonString(const std::string& utf8);
// JSON value of a Variant: numbers as numbers, booleans, null, dates and
// texts as strings.
std::string jsonValue(const Variant& v);
// Text of a Variant for people: Null shows as "Null", Empty as "".
std::string displayValue(const Variant& v);

// A record: labelled values in order, nested records allowed.
struct Record {
  struct Entry {
    std::string label;
    Variant value;
    std::vector<Entry> children;  // a nested record when not empty
    bool nested = false;
  };
  std::vector<Entry> entries;

  void add(std::string label, Variant value) { entries.push_back({std::move(label), std::move(value), {}, false}); }
  void addRecord(std::string label, Record r) {
    entries.push_back({std::move(label), Variant(), std::move(r.entries), true});
  }
};

class Output {
 public:
  Output(std::ostream& out, bool json) : out_(out), json_(json) {}
  bool json() const noexcept { return json_; }

  void record(const Record& r);
  // Every row of the result set from its current position on.
  void table(Recordset& rs);
  void value(const std::string& label, const Variant& v);
  void message(const std::string& text);  // a line for people; JSON: {"message": ...}

 private:
  std::ostream& out_;
  bool json_;
};

// "Error 3709 (0x00000E7D) from <source>: <description>" for people, or a
// JSON object with number, hex, source, description.
void printError(std::ostream& err, bool json, const Error& e);

}  // namespace quillmere::cli
