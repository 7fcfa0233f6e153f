// The administrators' document, written from the contract.
//
// docs/database.md is this function's output, committed; a test fails when
// the two differ, so the document changes only with the contract.
#include <cctype>
#include <map>

#include "quillmere/DatabaseCheck.h"
#include "quillmere/DatabaseContract.h"

namespace quillmere::contract {

namespace {

std::string u8(TextView t) { return toUtf8(t); }

const char* formWords(ArgumentForm form) {
  switch (form) {
    case ArgumentForm::Text: return "text, quoted";
    case ArgumentForm::TrimmedText: return "text without leading and trailing blanks, quoted";
    case ArgumentForm::Int16: return "16-bit whole number in decimal, quoted";
    case ArgumentForm::BareInt16: return "16-bit whole number in decimal, **not** quoted";
    case ArgumentForm::Double: return "number (period as decimal separator, at most 15 digits), quoted";
    case ArgumentForm::BooleanWord: return "`True` or `False`, quoted";
  }
  return "";
}

const char* typeWords(ColumnType type) {
  switch (type) {
    case ColumnType::Text: return "text (any value with a text form); not null";
    case ColumnType::TextOrNull: return "text; null reads as empty";
    case ColumnType::Number: return "number, or text holding one; not null";
    case ColumnType::NumberOrZero: return "number, or text holding one; null reads as 0";
    case ColumnType::NumberOrNull: return "number, or text holding one; null allowed";
    case ColumnType::Int16: return "whole number from -32768 to 32767; not null";
    case ColumnType::Int16OrZero: return "whole number from -32768 to 32767; null reads as 0";
    case ColumnType::Boolean: return "yes/no: a number (0 is no) or True/False; not null";
    case ColumnType::BooleanText: return "yes/no, read through its text: a number or True/False; not null";
    case ColumnType::Date: return "date, or text holding one; not null";
    case ColumnType::Any: return "any value, null included (compared, not converted)";
  }
  return "";
}

// A type's words without its null rule, for a column whose query decides
// what a null means.
std::string valueForm(ColumnType type) {
  const std::string words = typeWords(type);
  return words.substr(0, words.find(';'));
}

// The values the examples are written with: the check's own samples (the
// demo database's), and what the demo's item row gives for the rest.
std::map<Text, Text> exampleSamples() {
  const CheckSamples s;
  return {{u"item", s.item},
          {u"location", s.location},
          {u"patient", s.patient},
          {u"station", s.station},
          {u"hospitalNumber", s.hospitalNumber},
          {u"pendingReference", s.pendingReference},
          {u"pendingItem", s.pendingItem},
          {u"generic", u"12"},
          {u"itemClass", u"MED"},
          {u"series", u"3"}};
}

Text example(const Procedure& p, const CallForm& form) {
  static const std::map<Text, Text> samples = exampleSamples();
  std::vector<Variant> values;
  for (const Argument& a : form.arguments) {
    Text v = a.sample;
    if (!v.empty() && v[0] == u'$') v = samples.at(v.substr(1));
    values.emplace_back(v);
  }
  return commandText(p, form, values);
}

// The anchor Markdown renderers give a heading: lower case.
std::string anchor(TextView heading) {
  std::string a = u8(heading);
  for (char& ch : a) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return a;
}

std::string separatorNote(const Argument& a) {
  if (!a.separatorBefore) return "";
  std::string sep = u8(a.separatorBefore);
  std::string shownSep;
  for (char ch : sep) shownSep += ch == ' ' ? std::string("blank ") : std::string("`") + ch + "` ";
  shownSep.pop_back();
  return " (after " + shownSep + ")";
}

void procedureSection(std::string& out, const Procedure& p) {
  out += "### " + u8(p.name) + "\n\n" + u8(p.purpose) + " Sent by " + u8(p.members) + ".\n\n";
  for (const CallForm& form : p.forms) {
    if (form.when) out += "With " + u8(form.when) + ":\n\n";
    out += "    " + u8(example(p, form)) + "\n\n";
    if (form.trailingBlank) out += "The command ends in one blank after the last argument.\n\n";
    if (form.arguments.empty()) {
      out += "No arguments.\n\n";
      continue;
    }
    out += "| # | Argument | Meaning | Sent as |\n|---|---|---|---|\n";
    for (std::size_t i = 0; i < form.arguments.size(); ++i) {
      const Argument& a = form.arguments[i];
      out += "| " + std::to_string(i + 1) + " | `" + u8(a.name) + "` | " + u8(a.meaning) + " | " +
             formWords(a.form) + separatorNote(a) + " |\n";
    }
    out += "\n";
    for (const Argument& a : form.arguments) {
      if (!a.absentSample) continue;
      out += "For a `" + u8(a.name) + "` it does not hold, it returns a result set with no rows (the check sends `" +
             u8(a.absentSample) + "`).\n\n";
    }
  }
  switch (p.answer) {
    case Answer::FirstRow:
      out += "Reads the first row (other rows are ignored):\n\n"
             "| Column | Must be | Goes to |\n|---|---|---|\n";
      for (const Column& c : p.columns) {
        out += "| `" + u8(c.name) + "` | " + typeWords(c.type) + " | " + u8(c.meaning) + " |\n";
      }
      out += "\n";
      break;
    case Answer::ClientRows:
      out += "Returns a result set that the component hands to the client unread: its columns are the "
             "database's and the client's business. It must return a result set (possibly empty).\n\n";
      break;
    case Answer::Nothing: out += "Nothing it returns is read.\n\n"; break;
  }
  if (p.writes) {
    out += "Writes. The component opens no transaction around the call: the procedure's work is committed as "
           "the database decides.\n\n";
  }
  if (!p.refusals.empty()) {
    out += "May refuse, by raising an error (the calling member reports it to the client):\n\n";
    for (const char16_t* r : p.refusals) out += "- " + u8(r) + "\n";
    out += "\n";
  }
}

}  // namespace

std::string databaseDocument() {
  const Contract& c = inventoryContract();
  std::string out;
  out +=
      "# The Inventory database\n\n"
      "<!-- Generated from the contract in src/db/contract/InventoryContract.cpp by `quillmere database-doc`; "
      "do not edit by hand. -->\n\n"
      "What a database must provide for Quillmere, and how to check that one does. The component keeps no data "
      "of its own: every lookup and posting is one command over one connection, to the database `Inventory`, "
      "schema `dbo`. A database serves the component when it answers the command texts below: one table read "
      "by a query, and stored procedures called by name with their arguments as literals. The embedded SQLite "
      "database (`quillmere create-db`) holds all of it; on SQL Server each procedure is a `CREATE PROCEDURE "
      "dbo.<name>` whose parameters take the arguments in the order given.\n\n"
      "## The rules for every command\n\n"
      "- A procedure is called as `Inventory.dbo.<name>`, one blank, then its arguments separated by a comma "
      "without blanks, unless its section says otherwise.\n"
      "- Arguments are literals: text in single quotes with every quote inside doubled, numbers written as "
      "their section says. The server converts a literal to the parameter's type.\n"
      "- Columns are found by name without regard to letter case; only the columns named here are read, and "
      "only from the first row. Other columns and rows may be there.\n"
      "- A lookup that finds nothing returns a result set with no rows, which the component takes as \"not "
      "found\" (the counter row excepted, see the counters). No result set at all, as a procedure that ends "
      "before its `SELECT` gives (`IF EXISTS (...) SELECT ...`, an early `RETURN`), fails the client's call "
      "instead.\n"
      "- A procedure refuses by raising an error. The component reports any failure to its client; it does not "
      "look at row counts.\n\n"
      "How a column value must convert:\n\n"
      "| Must be | Means |\n|---|---|\n"
      "| text | any value that has a text form (numbers and dates too) |\n"
      "| number | a number, or a text holding a decimal number with a period |\n"
      "| whole number | a number that rounds to -32768..32767 (half to even), or text holding one |\n"
      "| yes/no | a number (0 is no, anything else yes), or the text True or False in any letter case |\n"
      "| date | a date, or a text holding one |\n\n"
      "A column marked \"not null\" below fails the client's call when it is null.\n\n";

  out += "## The switch table\n\n";
  const SwitchTable& t = c.switchTable;
  out += "The component reads numbered switches with this query, one key at a time:\n\n    " +
         u8(switchQuery(t.switches.front().key)) + "\n\n" + "The table needs the columns `" + u8(t.keyColumn) +
         "` (text) and `" + u8(t.valueColumn) + "` (" + valueForm(t.valueType) +
         "; null is off: the query turns it into 0). A key without a row is off.\n\n" +
         "| Key | Meaning |\n|---|---|\n";
  for (const Switch& s : t.switches) out += "| `" + u8(s.key) + "` | " + u8(s.meaning) + " |\n";
  out += "\n## The procedures\n\n| Procedure | Arguments | Answer | Writes |\n|---|---|---|---|\n";
  for (const Procedure& p : c.procedures) {
    std::string counts;
    for (const CallForm& f : p.forms) counts += (counts.empty() ? "" : " or ") + std::to_string(f.arguments.size());
    const char* answer = p.answer == Answer::FirstRow     ? "first row read"
                         : p.answer == Answer::ClientRows ? "rows for the client"
                                                          : "not read";
    out += "| [" + u8(p.name) + "](#" + anchor(p.name) + ") | " + counts + " | " + answer + " | " +
           (p.writes ? "yes" : "no") + " |\n";
  }
  out += "\n";
  for (const Procedure& p : c.procedures) procedureSection(out, p);

  out += "## The document counters\n\n`" + u8(c.counterProcedure) +
         "` returns one row holding the current number of every series; the Update members advance one series by "
         "calling `Drug_UpdateChargeSlip` with its code. No row, or a null counter, fails the member.\n\n"
         "| Column | Series (code) | Read by |\n|---|---|---|\n";
  for (const Counter& k : c.counters) {
    out += "| `" + u8(k.column) + "` | " + u8(k.series) + " | " + u8(k.members) + " |\n";
  }
  out +=
      "\n## Checking a database\n\n"
      "    quillmere check-db --connect \"Driver={ODBC Driver 18 for SQL Server};Server=...;Database=Inventory;...\"\n\n"
      "connects as a client does and sends every command above with sample arguments: the switch query, each "
      "lookup (its columns there, each value of the first row converting as required, and once more with a key "
      "that no database holds, which must give a result set with no rows), the counter row, each "
      "list, and each writing procedure inside a transaction that it rolls back at once (`--no-writes` leaves "
      "them unsent, for a database that cannot roll back). It changes nothing. It prints one line per item and "
      "a summary (`--json` for scripts) and exits with 0 only when no item fails; items not run are not known "
      "to hold, and the summary says so (with `--no-writes`, the writing procedures). A call that takes an "
      "argument from an answer that failed (the generic number and the item classification come from the sample "
      "item's `Drug_Info` row) is not run, and counted apart from the failures; a connection that does not open "
      "leaves the database unchecked, and the report says so. A connection lost on the way cuts the check short: "
      "the item it met says so, the items after it are not sent and count as not run, and the report, which "
      "exits with 1, is no verdict on the database. The samples default to the "
      "demo database's; `--item`, `--location`, `--patient`, `--station`, `--pending-ref` and `--pending-item` "
      "name rows that the database at hand holds.\n";
  return out;
}

}  // namespace quillmere::contract
