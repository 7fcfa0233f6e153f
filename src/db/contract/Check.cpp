// The database check: every item of the contract sent to one database.
//
// The calls go through a Connection of the platform layer, as the classes'
// calls do, so the check sees what they would see: the same provider, the
// same command texts, the same values. Each item is judged on its own and
// the check goes on after a failure; the samples that later calls need from
// earlier answers (the item's generic number and classification) come from
// the item's row, as the item lookup takes them.
#include <map>

#include "db/ConnectionAccess.h"
#include "db/ResultTable.h"
#include "quillmere/Connection.h"
#include "quillmere/Convert.h"
#include "quillmere/DatabaseCheck.h"
#include "quillmere/DatabaseContract.h"
#include "quillmere/Error.h"

namespace quillmere::contract {

namespace {

// Names what a value should have been, for a fault line. The variants that let a null through
// share the word of their strict form, since a null never fails them and only a wrong value gets
// this far.
const char16_t* typeWord(ColumnType type) {
  switch (type) {
    case ColumnType::Text:
    case ColumnType::TextOrNull:
    case ColumnType::Any: return u"text";
    case ColumnType::Number:
    case ColumnType::NumberOrZero:
    case ColumnType::NumberOrNull: return u"a number";
    case ColumnType::Int16:
    case ColumnType::Int16OrZero: return u"a 16-bit whole number";
    case ColumnType::Boolean:
    case ColumnType::BooleanText: return u"a yes/no value";
    case ColumnType::Date: return u"a date";
  }
  return u"?";
}

// Null and Empty are named without quotes, so that a fault tells them apart from the texts 'Null'
// and 'Empty' and from an empty text, which shows as ''.
Text shown(const Variant& v) {
  if (v.isNull()) return u"Null";
  if (v.type() == VarType::Empty) return u"Empty";
  return u"'" + toTextOrEmpty(v) + u"'";
}

// The separator is chosen before the part is appended, so a first part gets none: {a, b} gives "a,
// b", and an empty list gives an empty text.
Text joined(const std::vector<Text>& parts) {
  Text out;
  for (const auto& p : parts) out += (out.empty() ? u"" : u", ") + p;
  return out;
}

Text number(std::size_t n) { return fromUtf8(std::to_string(n)); }

// A call that takes a sample from an earlier answer (the item's row) is
// not sent when that answer failed its check: it was never made, so it is
// no fault of its own, and the reason points the reader at the one that is.
Text notSent(const Text& sample) {
  const Text what = sample == u"generic" ? Text(u"generic number") : sample == u"itemClass" ? Text(u"item classification") : sample;
  return u"not sent: it takes its " + what + u" from the sample item's Drug_Info row, and Drug_Info failed";
}

class Checker {
 public:
  Checker(Connection& connection, const CheckOptions& options) : conn_(connection), options_(options) {
    const CheckSamples& s = options.samples;
    // The keys are the contract's sample names without the "$". "generic" and "itemClass" are left
    // out on purpose: their absence is how values learns that Drug_Info gave no usable row.
    samples_ = {{u"item", s.item},
                {u"location", s.location},
                {u"patient", s.patient},
                {u"hospitalNumber", s.hospitalNumber},
                {u"station", s.station},
                {u"pendingReference", s.pendingReference},
                {u"pendingItem", s.pendingItem}};
  }

  CheckReport run() {
    checkSwitchTable();
    for (const Procedure& p : inventoryContract().procedures) {
      for (const CallForm& form : p.forms) {
        if (report_.connectionLostAt.empty())
          checkCall(p, form);
        else
          add(itemName(p, form), ItemStatus::NotRun,
              u"not sent: the connection was lost at " + report_.connectionLostAt);
      }
    }
    report_.checked = report_.connectionLostAt.empty();
    return std::move(report_);
  }

 private:
  void add(Text name, ItemStatus status, Text detail) {
    report_.items.push_back({std::move(name), status, std::move(detail)});
  }

  // Whether the failure is a lost link, which is no fault of the database:
  // the item it met says so, and no item after it is sent, where each
  // would fail on the dead connection and count as a fault of its own.
  bool connectionLost(const Error& e, const Text& name) {
    if (!e.cause() || e.cause()->kind != ErrorCause::Kind::Connection) return false;
    if (report_.connectionLostAt.empty()) report_.connectionLostAt = name;
    return true;
  }

  // What an item says of a call that failed; a lost link is named as such.
  Text callFailure(const Error& e, const Text& name, const Text& command) {
    return Text(connectionLost(e, name) ? u"the connection was lost: " : u"the call failed: ") + e.description() +
           u" [sent: " + command + u"]";
  }

  // Sends a reading command; a failure is the item's report.
  bool send(const Text& name, const Text& command, db::ResultPtr& answer) {
    try {
      answer = db::run(conn_, command);
      return true;
    } catch (const Error& e) {
      add(name, ItemStatus::Failed, callFailure(e, name, command));
      return false;
    }
  }

  // Makes one item for the whole table, whatever the number of switches. Faults are collected so
  // that one report names each bad switch; with 88 holding 1 and 89 without a row, the detail
  // reads "switches 88 on, 89 off (no row)".
  void checkSwitchTable() {
    const SwitchTable& t = inventoryContract().switchTable;
    Text name = u"switch table " + Text(t.table);
    std::vector<Text> states, faults;
    for (const Switch& sw : t.switches) {
      db::ResultPtr answer;
      // send has already added the failed item under this name, so the method leaves at once;
      // going on could report the same table twice.
      if (!send(name, switchQuery(sw.key), answer)) return;
      if (!answer || !answer->findColumn(t.valueColumn)) {
        faults.push_back(u"switch " + Text(sw.key) + u": no column " + t.valueColumn);
        continue;
      }
      // A missing row is a valid state and not a fault: the switch counts as off.
      if (answer->rowCount() == 0) {
        states.push_back(Text(sw.key) + u" off (no row)");
        continue;
      }
      const Variant v = answer->value(0, *answer->findColumn(t.valueColumn));
      Text why;
      if (!converts(t.valueType, v, &why)) {
        faults.push_back(u"switch " + Text(sw.key) + u": " + t.valueColumn + u" does not convert to " +
                         typeWord(t.valueType) + u": " + shown(v) + u" (" + why + u")");
        continue;
      }
      // toBool can be called outside a try here because converts has just run the same conversion
      // for the table's Boolean value type.
      states.push_back(Text(sw.key) + (toBool(v) ? u" on" : u" off"));
    }
    if (faults.empty()) {
      add(name, ItemStatus::Ok, u"switches " + joined(states));
    } else {
      add(name, ItemStatus::Failed, joined(faults));
    }
  }

  // The values of a form's arguments, or the name of a sample it lacks.
  bool values(const CallForm& form, std::vector<Variant>& out, Text& missing) const {
    out.clear();
    for (const Argument& a : form.arguments) {
      Text sample = a.sample;
      // A leading "$" marks a named sample: "$item" looks up "item". Anything else, the empty text
      // included, is sent as written in the contract, so "PH" stays "PH".
      if (!sample.empty() && sample[0] == u'$') {
        auto it = samples_.find(sample.substr(1));
        if (it == samples_.end()) {
          missing = sample.substr(1);
          return false;
        }
        sample = it->second;
      }
      out.emplace_back(sample);
    }
    return true;
  }

  static Text itemName(const Procedure& p, const CallForm& form) {
    Text name = p.name;
    // Keeps the items of a procedure with several forms apart, as in "Drug_Invent (switch 89 on)".
    // Each form is checked, whichever way the switch stands in this database.
    if (form.when) name += u" (" + Text(form.when) + u")";
    return name;
  }

  // An item's status and detail before it joins the report.
  struct Verdict {
    ItemStatus status;
    Text detail;
  };

  void checkCall(const Procedure& p, const CallForm& form) {
    const Text name = itemName(p, form);
    if (p.writes) {
      checkWrite(p, form, name);
      return;
    }
    std::vector<Variant> args;
    Text missing;
    if (!values(form, args, missing)) {
      add(name, ItemStatus::NotRun, notSent(missing));
      return;
    }
    const Text command = commandText(p, form, args);
    db::ResultPtr answer;
    if (!send(name, command, answer)) return;
    if (!answer) {
      add(name, ItemStatus::Failed, u"answered no result set [sent: " + command + u"]");
      return;
    }
    if (p.answer == Answer::ClientRows) {
      add(name, ItemStatus::Ok, number(answer->rowCount()) + (answer->rowCount() == 1 ? u" row" : u" rows") + u" for the client [sent: " + command + u"]");
      return;
    }
    Verdict verdict = checkRow(p, command, *answer);
    checkAbsentKey(p, form, std::move(args), verdict, name);
    add(name, verdict.status, std::move(verdict.detail));
  }

  Verdict checkRow(const Procedure& p, const Text& command, const db::ResultTable& answer) {
    std::vector<Text> missing;
    for (const Column& c : p.columns) {
      if (!answer.findColumn(c.name)) missing.push_back(c.name);
    }
    if (!missing.empty()) {
      std::vector<Text> came;
      for (std::size_t i = 0; i < answer.columnCount(); ++i) came.push_back(answer.columnName(i));
      return {ItemStatus::Failed, Text(missing.size() == 1 ? u"missing column " : u"missing columns ") +
                                      joined(missing) + u"; the columns that came back: " +
                                      (came.empty() ? Text(u"none") : joined(came))};
    }
    if (answer.rowCount() == 0 && p.name == Text(inventoryContract().counterProcedure)) {
      return {ItemStatus::Failed,
              u"no counter row: every Next and Current member of ChargeSlip fails [sent: " + command + u"]"};
    }
    if (answer.rowCount() == 0) {
      return {ItemStatus::Failed,
              u"no row came back, so the values cannot be checked: choose samples the database holds [sent: " +
                  command + u"]"};
    }
    std::vector<Text> faults;
    for (const Column& c : p.columns) {
      const Variant v = answer.value(0, *answer.findColumn(c.name));
      Text why;
      if (!converts(c.type, v, &why)) {
        faults.push_back(u"column " + Text(c.name) + u" does not convert to " + typeWord(c.type) + u": " + shown(v) +
                         u" (" + why + u")");
      }
    }
    if (!faults.empty()) return {ItemStatus::Failed, joined(faults)};
    if (p.name == Text(u"Drug_Info")) {
      const Variant generic = answer.value(0, *answer.findColumn(u"GenericCode"));
      samples_[u"generic"] = generic.isNull() ? Text(u"0") : int16ToText(toInt16(generic));
      samples_[u"itemClass"] = toTextOrEmpty(answer.value(0, *answer.findColumn(u"ItemClassification")));
    }
    return {ItemStatus::Ok, number(p.columns.size()) +
                                (p.columns.size() == 1 ? u" column converts" : u" columns convert") + u" [sent: " +
                                command + u"]"};
  }

  // A lookup is sent once more with its key replaced by one no database
  // holds: the component takes a result set without rows for "not found",
  // but a procedure that answers no result set at all (an IF EXISTS around
  // its SELECT, an early RETURN) makes the member fail, and one that
  // answers a row makes it find what is not there. It only reads.
  void checkAbsentKey(const Procedure& p, const CallForm& form, std::vector<Variant> args, Verdict& verdict,
                      const Text& name) {
    std::size_t key = 0;
    while (key < form.arguments.size() && !form.arguments[key].absentSample) ++key;
    if (key == form.arguments.size()) return;
    args[key] = Variant(Text(form.arguments[key].absentSample));
    const Text command = commandText(p, form, args);
    Text fault;
    try {
      const db::ResultPtr answer = db::run(conn_, command);
      if (!answer) {
        fault = u"answers no result set for a key it does not hold; the member then fails instead of answering not "
                u"found";
      } else if (answer->rowCount() > 0) {
        fault = u"answers a row for a key it does not hold; the member then finds what is not there";
      }
    } catch (const Error& e) {
      fault = connectionLost(e, name) ? u"the connection was lost on the call with a key it does not hold: " +
                                            e.description()
                                      : u"fails for a key it does not hold: " + e.description() +
                                            u"; the member then fails instead of answering not found";
    }
    if (fault.empty()) {
      verdict.detail += u"; no row for a key it does not hold [sent: " + command + u"]";
      return;
    }
    fault += u" [sent: " + command + u"]";
    verdict.detail = verdict.status == ItemStatus::Ok ? fault : verdict.detail + u"; " + fault;
    verdict.status = ItemStatus::Failed;
  }

  // The calls of a writing item: one per series code for the counters,
  // one otherwise.
  std::vector<Text> writingCommands(const Procedure& p, const CallForm& form, Text& missing) {
    std::vector<Text> commands;
    std::vector<Variant> args;
    const bool perSeries = form.arguments.size() == 1 && form.arguments[0].sample == Text(u"$series");
    if (perSeries) {
      // The codes run from 1 to the number of counters, so seven counters give seven commands with
      // the codes 1 to 7. This holds only while the counters stand in the order of their codes.
      for (std::size_t code = 1; code <= inventoryContract().counters.size(); ++code) {
        commands.push_back(commandText(p, form, {Variant(number(code))}));
      }
      return commands;
    }
    // An empty result therefore means that a sample was lacking, and missing then holds its name;
    // checkWrite depends on that.
    if (values(form, args, missing)) commands.push_back(commandText(p, form, args));
    return commands;
  }

  void checkWrite(const Procedure& p, const CallForm& form, const Text& name) {
    Text missing;
    const std::vector<Text> commands = writingCommands(p, form, missing);
    if (commands.empty()) {
      add(name, ItemStatus::NotRun, notSent(missing));
      return;
    }
    if (options_.writingCalls == WritingCalls::NotRun) {
      add(name, ItemStatus::NotRun, u"writes: not run on this database [would send: " + commands.front() + u"]");
      return;
    }
    try {
      db::run(conn_, u"BEGIN TRANSACTION");
    } catch (const Error& e) {
      if (connectionLost(e, name)) {
        add(name, ItemStatus::NotRun,
            u"not run: the connection was lost before its transaction began: " + e.description());
        return;
      }
      add(name, ItemStatus::Failed, u"not run: no transaction to roll it back in: " + e.description());
      return;
    }
    Text fault;
    for (const Text& command : commands) {
      try {
        db::run(conn_, command);
      } catch (const Error& e) {
        fault = callFailure(e, name, command);
        break;
      }
    }
    try {
      db::run(conn_, u"ROLLBACK TRANSACTION");
    } catch (const Error& e) {
      // A database that ended the transaction itself on the failure has
      // nothing left to roll back; anything else is reported loudly. A
      // server rolls back what a lost connection leaves open.
      const bool lost = connectionLost(e, name);
      if (fault.empty())
        fault = Text(lost ? u"the connection was lost on the rollback: " : u"the rollback failed: ") + e.description();
    }
    if (!fault.empty()) {
      add(name, ItemStatus::Failed, fault);
      return;
    }
    add(name, ItemStatus::Ok,
        u"accepted and rolled back" + Text(commands.size() > 1 ? u" (" + number(commands.size()) + u" calls)" : u"") +
            u" [sent: " + commands.back() + u"]");
  }

  Connection& conn_;
  const CheckOptions& options_;
  // Sample values by name; filled in the constructor and extended by checkRow.
  std::map<Text, Text> samples_;
  CheckReport report_;
};

}  // namespace

const char* statusWord(ItemStatus s) {
  switch (s) {
    case ItemStatus::Ok: return "ok";
    case ItemStatus::Failed: return "FAILED";
    case ItemStatus::NotRun: return "not run";
  }
  return "?";
}

std::size_t CheckReport::count(ItemStatus status) const {
  std::size_t n = 0;
  // The comparison counts as 1 or 0, so n grows by one for each matching item.
  for (const auto& i : items) n += i.status == status;
  return n;
}

std::string CheckReport::text() const {
  std::string out;
  for (const auto& i : items) {
    std::string word = statusWord(i.status);
    word.resize(8, ' ');
    out += word + toUtf8(i.name) + ": " + toUtf8(i.detail) + "\n";
  }
  if (!checked && connectionLostAt.empty())
    return out + "The database could not be checked: the connection does not open.\n";
  out += std::to_string(items.size()) + " items: " + std::to_string(count(ItemStatus::Ok)) + " ok, " +
         std::to_string(count(ItemStatus::Failed)) + " failed";
  if (count(ItemStatus::NotRun)) out += ", " + std::to_string(count(ItemStatus::NotRun)) + " not run";
  if (!checked) {
    return out + ". The database could not be checked to the end: the connection was lost at " +
           toUtf8(connectionLostAt) + ", and the items after it were not sent.\n";
  }
  if (!holds()) return out + ". The database does not hold the contract.\n";
  // A database without its writing procedures passes --no-writes: the
  // verdict must not cover what was never sent.
  if (count(ItemStatus::NotRun)) {
    return out + ". What was checked holds the contract; the items not run were not checked.\n";
  }
  return out + ". The database holds the contract.\n";
}

// Works on the caller's connection and neither opens nor closes it.
CheckReport checkDatabase(Connection& connection, const CheckOptions& options) {
  return Checker(connection, options).run();
}

CheckReport checkDatabase(const Text& connectionString, const CheckOptions& options) {
  auto connection = makeRef<Connection>();
  try {
    connection->Open(connectionString);
  } catch (const Error& e) {
    CheckReport report;
    report.checked = false;
    report.items.push_back({u"connection", ItemStatus::Failed, u"does not open: " + e.description()});
    return report;
  }
  CheckReport report = checkDatabase(*connection, options);
  connection->Close();
  return report;
}

}  // namespace quillmere::contract
