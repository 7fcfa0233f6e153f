// The subcommands: one table row per main job of the component.
#include "Commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "CheckDb.h"
#include "Describe.h"
#include "Platform.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Convert.h"
#include "quillmere/Classification.h"
#include "quillmere/DemoDatabase.h"
#include "quillmere/Drug.h"
#include "quillmere/Error.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "quillmere/MessageBox.h"
#include "quillmere/clsDrug.h"

namespace quillmere::cli {

namespace {

Text arg(const Args& a, std::size_t i) { return fromUtf8(a.positional(i)); }
Text opt(const Args& a, const std::string& name, const std::string& fallback = "") {
  return fromUtf8(a.option(name, fallback));
}

// The thread's root: it owns the shared connection for the whole run.
RefPtr<clsDrug>& root() {
  static RefPtr<clsDrug> r;
  return r;
}

RefPtr<Drug> drug() { return root()->Drug(); }

// The warnings the lookup showed. With --no-prompt the component never
// works them out, so the host cannot say there are none: it says they were
// not asked for, and JSON has null where a list would say "none".
void addWarnings(Record& r, const Session& s, bool asked, bool forPeople) {
  if (!asked) {
    r.add("Warnings", forPeople ? Variant(u"not asked for (--no-prompt)") : Variant::null());
    return;
  }
  std::vector<Variant> list;
  for (const auto& w : s.warnings) list.emplace_back(fromUtf8(w));
  r.addList("Warnings", std::move(list));
}

// What a person at the counter needs of an item: one screen. The whole
// record, every property of the item and its children, comes with --all.
// An item without a stock record at the location has an Invent of empty
// values (no stock, no price, the empty date 1899-12-30): none of them is
// shown as if it were the item's, people read that it is not stocked
// there and scripts find FoundInvent false and the values null.
Record compactLookup(Drug& d, const Text& askedLocation, bool forPeople) {
  RefPtr<Invent> stock = d.Invent();
  RefPtr<Location> location = stock->Location();
  const bool stocked = d.FoundInvent();
  Record r;
  r.add("Found", Variant(true));
  if (!forPeople) r.add("FoundInvent", Variant(stocked));
  r.add("DrugCode", Variant(d.DrugCode()));
  r.add("DrugName", Variant(d.DrugName()));
  if (stocked) {
    r.add("LocationCode", Variant(stock->LocationCode()));
    r.add("LocationName", location ? Variant(location->LocationName()) : Variant::null());
    r.add("StockOnHand", Variant(stock->StockOnHand()));
    r.add("MinStockLevel", Variant(stock->MinStockLevel()));
    r.add("SellingPriceIn", Variant(stock->SellingPriceIn()));
    r.add("SellingPriceOut", Variant(stock->SellingPriceOut()));
    r.add("ExpiryDate", Variant::date(stock->ExpiryDate()));
  } else if (forPeople) {
    r.add("Stock", Variant(u"not stocked at location " + askedLocation));
  } else {
    for (const char* label : {"LocationCode", "LocationName", "StockOnHand", "MinStockLevel", "SellingPriceIn",
                              "SellingPriceOut", "ExpiryDate"})
      r.add(label, Variant::null());
  }
  r.add("GenericName", Variant(d.GenericName()));
  r.add("Classification", Variant(d.ItemClassificationName()));
  return r;
}

Record fullLookup(Drug& d) {
  Record r;
  r.add("Found", Variant(true));
  for (auto& e : describe(d).entries) r.entries.push_back(std::move(e));
  Record stock = describe(*d.Invent());
  if (auto loc = d.Invent()->Location()) stock.addRecord("Location", describe(*loc));
  r.addRecord("Invent", std::move(stock));
  r.addRecord("Generic", describe(*d.Generic()));
  r.addRecord("Classification", describe(*d.Classification()));
  return r;
}

int lookup(const Args& a, Session& s, Output& out) {
  Text item = arg(a, 0);
  Text location = opt(a, "location", "20");
  const bool prompt = !a.flag("no-prompt");
  RefPtr<Drug> d = drug();
  bool found = d->SearchDrug(item, location, prompt, opt(a, "id"), a.flag("cash"));
  if (!found) {
    Record r;
    r.add("Found", Variant(false));
    r.add("DrugCode", Variant(item));
    r.add("Location", Variant(location));
    out.record(r);
    return kExitNotFound;
  }
  const bool forPeople = !out.json();
  Record r = a.flag("all") ? fullLookup(*d) : compactLookup(*d, location, forPeople);
  addWarnings(r, s, prompt, forPeople);
  out.record(r);
  return 0;
}

int table(Output& out, const RefPtr<Recordset>& rs) {
  out.table(*rs);
  return 0;
}

int quantity(Output& out, double q) {
  out.value("IssuedQuantity", Variant(q));
  return 0;
}

// The document series: the member names of each, as the component has them.
struct Series {
  const char* name;
  void (ChargeSlip::*update)() const;
  Text (ChargeSlip::*next)() const;  // null: the series has no Next member
  Text (ChargeSlip::*current)() const;
};

const Series kSeries[] = {
    {"dispensing", &ChargeSlip::UpdateDispensingChargeSlip, &ChargeSlip::NextDispensingChargeSlip,
     &ChargeSlip::CurrentDispensingChargeSlip},
    {"verorud", &ChargeSlip::UpdateVerOrudChargeSlip, &ChargeSlip::NextVerOrudChargeSlip,
     &ChargeSlip::CurrentVerOrudChargeSlip},
    {"cash", &ChargeSlip::UpdateCashChargeSlip, &ChargeSlip::NextCashChargeSlip,
     &ChargeSlip::CurrentCashChargeSlip},
    {"credit-memo", &ChargeSlip::UpdateCreditMemo, nullptr, &ChargeSlip::CurrentCreditMemo},
    {"csr-charge", &ChargeSlip::UpdateCSRChargeSlip, nullptr, &ChargeSlip::CurrentCSRChargeSlip},
    {"csr-cash", &ChargeSlip::UpdateCSRCashSlip, nullptr, &ChargeSlip::CurrentCSRCashSlip},
    {"adjustment", &ChargeSlip::UpdateAdjustmentSlip, nullptr, &ChargeSlip::CurrentAdjustmentSlip},
};

std::string seriesNames() {
  std::string names;
  for (const auto& s : kSeries) names += std::string(names.empty() ? "" : ", ") + s.name;
  return names;
}

Record seriesRecord(const ChargeSlip& slip, const Series& s) {
  Record r;
  r.add("Current", Variant((slip.*s.current)()));
  r.add("Next", s.next ? Variant((slip.*s.next)()) : Variant::null());
  return r;
}

int numbers(const Args& a, Session&, Output& out) {
  RefPtr<ChargeSlip> slip = drug()->ChargeSlip();
  Record r;
  for (const auto& s : kSeries)
    if (a.positionalCount() == 0 || a.positional(0) == s.name) r.addRecord(s.name, seriesRecord(*slip, s));
  if (r.entries.empty()) throw UsageError("unknown series '" + a.positional(0) + "'; one of " + seriesNames());
  out.record(r);
  return 0;
}

int advance(const Args& a, Session&, Output& out) {
  RefPtr<ChargeSlip> slip = drug()->ChargeSlip();
  for (const auto& s : kSeries) {
    if (a.positional(0) != s.name) continue;
    (slip.get()->*s.update)();
    Record r;
    r.addRecord(s.name, seriesRecord(*slip, s));
    out.record(r);
    return 0;
  }
  throw UsageError("unknown series '" + a.positional(0) + "'; one of " + seriesNames());
}

int createDb(const Args& a, Session&, Output& out) {
  // A connection string's ":memory:" opens a new database in memory, never
  // a file of that name: the one made here would not be the one opened.
  if (a.positional(0) == ":memory:")
    throw UsageError("':memory:' is a database in memory, gone as soon as it is made; give a file's path "
                     "(./:memory: for a file of that name)");
  createDemoDatabase(a.positional(0), a.flag("replace"));
  out.message("Created the demo Inventory database at " + a.positional(0));
  return 0;
}

int help(const Args& a, Session&, Output&) {
  if (a.positionalCount() == 0) {
    std::cout << globalHelpText();
    return 0;
  }
  const Command* c = findCommand(a.positional(0));
  if (!c) {
    auto near = closest(a.positional(0), commandNames());
    throw UsageError("no command '" + a.positional(0) + "'" + (near ? "; did you mean " + *near + "?" : ""), "help");
  }
  std::cout << helpText(c->syntax);
  return 0;
}

const OptionSyntax kCsrFlag{"csr", "", "the CSR's records instead of the pharmacy's"};

// An option code of a listing as the embedded database's procedures number
// them, and which of --item and --ref it filters on. The codes are the
// procedures' own: the host chooses one only so that --item and --ref do
// what their help says, and sends a code it does not know unchanged.
struct ListingOption {
  std::int16_t code;
  const char* lists;
  bool item;
  bool ref;
};

const std::vector<ListingOption> kPostedOptions = {{1, "every posting", false, false},
                                                   {2, "by --item", true, false},
                                                   {3, "by --ref", false, true},
                                                   {4, "by --item and --ref", true, true}};
const std::vector<ListingOption> kChargeSlipOptions = {{1, "every charge slip", false, false},
                                                       {2, "by --ref", false, true}};

// "1 every posting, 2 by --item, ... (without --option, the one for the
// --item and --ref given)": the codes as the help and the refusals name them.
std::string optionCodes(const std::vector<ListingOption>& codes) {
  std::string list;
  for (const auto& o : codes) list += (list.empty() ? "" : ", ") + std::to_string(o.code) + " " + o.lists;
  const bool item = std::any_of(codes.begin(), codes.end(), [](const ListingOption& o) { return o.item; });
  return list + " (without --option, the one for the " + (item ? "--item and --ref" : "--ref") + " given)";
}

const char kOptionCodesNote[] =
    "The option codes are those of the database contract (docs/database.md), which the embedded\n"
    "database's procedures follow; any other code goes to the database's procedure unchanged.";

OptionSyntax listingOption(const std::vector<ListingOption>& codes) {
  return {"option", "N", "option code of the listing: " + optionCodes(codes), ValueKind::Whole};
}

// A filter given empty, most often a script's variable that came out
// empty, is refused: taken for none given, it listed the patient's whole
// history, or profile, as if it were that item's.
void refuseEmptyFilter(const Args& a, const char* name, const char* what) {
  if (auto value = a.option(name); value && value->empty())
    throw UsageError("--" + std::string(name) + " is empty: give " + what + ", or leave --" + name +
                     " out for the whole list");
}

// The code to send: the one given, or the one that filters on what was
// given. A known code that leaves out a given --item or --ref would list
// more than was asked for, so it is refused rather than sent.
std::int16_t chosenOption(const Args& a, const std::vector<ListingOption>& codes) {
  refuseEmptyFilter(a, "item", "an item code");
  refuseEmptyFilter(a, "ref", "a reference number");
  const bool item = a.flag("item");
  const bool ref = a.flag("ref");
  if (!a.flag("option")) {
    for (const auto& o : codes)
      if (o.item == item && o.ref == ref) return o.code;
  }
  const std::int16_t code = a.whole("option", 1);
  for (const auto& o : codes) {
    if (o.code != code) continue;
    const char* unused = item && !o.item ? "--item" : ref && !o.ref ? "--ref" : nullptr;
    if (unused)
      throw UsageError("--option " + std::to_string(code) + " does not filter on " + unused + "; the codes: " +
                       optionCodes(codes));
  }
  return code;
}

const std::vector<std::string> kProfileColumns = {"DrugCode", "DrugName", "Dose", "Dosage", "Route",
                                                  "StartDate", "StopDate", "Status", "Remarks"};

std::vector<Command> builtInCommands() {
  std::vector<Command> c;
  c.push_back({{"create-db", "Create the embedded demo Inventory database", {"PATH"}, 1,
                {{"replace", "", "replace an existing file"}}, "quillmere create-db ./inventory.db",
                "Fails when the file exists, unless --replace is given. PATH is a file: ':memory:', which a\n"
                "connection string reads as a database in memory, is refused.", ValueKind::Path},
               false, createDb, {},
               [](const Args& a) {
                 return madeChange("the demo Inventory database was created at " + a.positional(0));
               }});
  c.push_back({{"lookup", "Look an item up at a location with its stock, price, generic name and classification",
                {"ITEM"}, 1,
                {{"location", "CODE", "stock location (default 20)", ValueKind::Text, false, 'l'},
                 {"id", "IDNUM", "patient identification number"},
                 {"cash", "", "a cash sale"},
                 {"no-prompt", "", "do not ask for the stock and expiry warning (Warnings then says so; null in JSON)"},
                 {"all", "", "the whole record: every property of the item, its stock, location, generic "
                             "name and classification"}},
                "quillmere lookup AMX500 --location 20\nquillmere lookup HEPB --all",
                "A warning (nearly expiring, below the stock level, expired) goes to standard error and,\n"
                "on a terminal, waits for Enter. Exit code 3 when the item is not found."},
               true, lookup});
  c.push_back({{"profile", "List a patient's medication profile (all items, or one)", {"IDNUM"}, 1,
                {{"item", "ITEM", "only this item"}},
                "quillmere profile 260101\nquillmere profile 260101 --item CTX1G --columns DrugCode,Dose,Route"},
               true,
               [](const Args& a, Session&, Output& out) {
                 refuseEmptyFilter(a, "item", "an item code");
                 return table(out, drug()->ListProfile(arg(a, 0), opt(a, "item")));
               },
               kProfileColumns});
  c.push_back({{"profile-generic", "List a patient's profile for one generic name", {"IDNUM", "GENERIC"}, 2, {},
                "quillmere profile-generic 260101 31", "GENERIC is the generic name's whole-number code."},
               true,
               [](const Args& a, Session&, Output& out) {
                 std::int16_t generic = parseWhole("GENERIC", a.positional(1));
                 return table(out, drug()->ListProfileGeneric(arg(a, 0), generic));
               },
               kProfileColumns});
  c.push_back({{"unit-dose", "List a patient's unit doses", {"IDNUM"}, 1, {}, "quillmere unit-dose 260101"},
               true, [](const Args& a, Session&, Output& out) { return table(out, drug()->ListUnitDose(arg(a, 0))); },
               {"DrugCode", "DrugName", "Dosage", "Quantity", "ScheduledAt", "StationID", "Status"}});
  c.push_back({{"charge-slips", "List a patient's charge slips", {"IDNUM"}, 1,
                {{"ref", "REFNUM", "only this reference number"}, listingOption(kChargeSlipOptions), kCsrFlag},
                "quillmere charge-slips 260101\nquillmere charge-slips 260101 --ref PH10431\n"
                "quillmere charge-slips 260101 --csr --csv",
                kOptionCodesNote},
               true,
               [](const Args& a, Session&, Output& out) {
                 auto option = chosenOption(a, kChargeSlipOptions);
                 auto d = drug();
                 return table(out, a.flag("csr") ? d->ListChargeSlipCSR(arg(a, 0), opt(a, "ref"), option)
                                                 : d->ListChargeSlip(arg(a, 0), opt(a, "ref"), option));
               },
               {"RefNum", "TransDate", "LocationCode", "ItemCount", "TotalAmount", "IsCash", "UserID"}});
  c.push_back({{"posted", "List the items posted to a patient", {"IDNUM"}, 1,
                {listingOption(kPostedOptions), {"item", "ITEM", "only this item"},
                 {"ref", "REFNUM", "only this reference number"}, kCsrFlag},
                "quillmere posted 260101\nquillmere posted 260101 --item CTX1G --json\n"
                "quillmere posted 260101 --item CTX1G --ref PH10448", kOptionCodesNote},
               true,
               [](const Args& a, Session&, Output& out) {
                 auto option = chosenOption(a, kPostedOptions);
                 auto d = drug();
                 return table(out, a.flag("csr")
                                       ? d->ListPostedCSR(arg(a, 0), option, opt(a, "item"), opt(a, "ref"))
                                       : d->ListPostedDrugs(arg(a, 0), option, opt(a, "item"), opt(a, "ref")));
               },
               {"RefNum", "TransDate", "DrugCode", "DrugName", "NetQuantity", "Amount", "LocationCode", "Remark"}});
  c.push_back({{"pending", "List the pending requests of a patient at a station", {"IDNUM", "STATION"}, 2,
                {{"in-out", "CODE", "in/out code (default I)"}, {"revenue", "CODE", "revenue code (default PH)"}},
                "quillmere pending 260101 NS3"},
               true,
               [](const Args& a, Session&, Output& out) {
                 return table(out, drug()->ListPendingRequests(arg(a, 0), arg(a, 1), opt(a, "in-out", "I"),
                                                               opt(a, "revenue", "PH")));
               },
               {"RefNum", "RequestNum", "RequestDate", "DrugCode", "DrugName", "Quantity", "DosageID", "RoomID"}});
  c.push_back({{"issued", "Show the quantity of an item already issued to a patient", {"IDNUM", "ITEM"}, 2,
                {kCsrFlag}, "quillmere issued 260101 CTX1G"},
               true, [](const Args& a, Session&, Output& out) {
                 auto d = drug();
                 return quantity(out, a.flag("csr") ? d->QuantityIssuedCSR(arg(a, 0), arg(a, 1))
                                                    : d->QuantityIssued(arg(a, 0), arg(a, 1)));
               }});
  c.push_back({{"numbers", "Show the current and next number of every document series (or one)", {"SERIES"}, 0,
                {}, "quillmere numbers\nquillmere numbers cash", "SERIES is one of " + seriesNames() + "."},
               true, numbers});
  c.push_back({{"advance", "Advance the counter of a document series", {"SERIES"}, 1, {},
                "quillmere advance dispensing", "SERIES is one of " + seriesNames() + "."},
               true, advance, {},
               [](const Args& a) {
                 return madeChange("the " + a.positional(0) + " counter was advanced and stays advanced: do not "
                                   "advance it again",
                                   "the " + a.positional(0) + " counter may have been advanced: look it up (quillmere "
                                   "numbers " + a.positional(0) + ") before advancing it again");
               }});
  c.push_back({{"revoke", "Revoke a pending request", {"REFNUM"}, 1, {{"user", "USERID", "who revokes it"}},
                "quillmere revoke RF-7002 --user pharm.cruz"},
               true, [](const Args& a, Session&, Output& out) {
                 drug()->RevokePendingRequest(arg(a, 0), opt(a, "user"));
                 out.message("Revoked " + a.positional(0));
                 return 0;
               },
               {},
               [](const Args& a) {
                 return madeChange("the request " + a.positional(0) + " was revoked and stays revoked",
                                   "the request " + a.positional(0) + " may have been revoked: look it up (quillmere "
                                   "pending, by its patient and station) before revoking it again");
               }});
  addMemberCommands(c);
  addDatabaseCommands(c);
  c.push_back({{"help", "Show the commands, or one command's options and examples", {"COMMAND"}, 0, {},
                "quillmere help\nquillmere help lookup"},
               false, help});
  return c;
}

std::vector<std::function<Command()>>& registered() {
  static std::vector<std::function<Command()>> all;
  return all;
}

// Every list takes --columns and --csv; declaring them here keeps the
// tables of the commands to what is their own.
void addListOptions(Command& c) {
  if (c.columns.empty()) return;
  c.syntax.options.push_back({"columns", "LIST",
                              "the columns to show, by name, comma-separated, or all (default for people: " +
                                  join(c.columns, ",") + "; for scripts: all)"});
  c.syntax.options.push_back({"csv", "", "CSV instead of a table: a header line, RFC 4180 quoting, one row a line, dates in ISO 8601"});
}

std::vector<Command> makeCommands() {
  std::vector<Command> c = builtInCommands();
  std::vector<Command> more;
  for (const auto& make : registered()) more.push_back(make());
  std::sort(more.begin(), more.end(), [](const Command& x, const Command& y) { return x.syntax.name < y.syntax.name; });
  for (auto& m : more) c.push_back(std::move(m));
  for (auto& cmd : c) addListOptions(cmd);
  return c;
}

void installMessageBox(Session& s) {
  setMessageBoxHandler([&s](const Text& message) {
    std::string text = toUtf8(message);
    s.warnings.push_back(text);
    std::cerr << "[i] " << terminalSafe(text) << "\n";
    if (s.interactive) {
      std::cerr << "    Press Enter to continue." << std::flush;
      std::string line;
      std::getline(std::cin, line);
    }
  });
}

std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A changing command that fails once connected because the link went, or
// because the answer did not come in time, may have made its change all the
// same: the database can commit a posting and the connection drop before
// its answer arrives. Told only that the command failed, a person or a
// script would make the change again. The look-up goes to the database of
// this run only over the same --connect, which the words cannot repeat (it
// may hold a password): without it the host reads QUILLMERE_CONNECT's or its
// demo database, where the change is not, and the person would make it
// again all the same.
Change lostAnswer(const Command& command, const Args& args, const Error& e, bool connectGiven) {
  const ErrorCause* cause = e.cause();
  const bool lost = cause && (cause->kind == ErrorCause::Kind::Connection || cause->kind == ErrorCause::Kind::Timeout);
  if (!lost || !command.changes) return {};
  const Change change = command.changes(args);
  if (change.kind == DatabaseChange::None) return {};
  const std::string why =
      cause->kind == ErrorCause::Kind::Timeout ? "The command timed out" : "The connection failed during the command";
  const std::string unsure =
      change.unsure.empty() ? "its change may have been made: look it up before making it again" : change.unsure;
  const std::string over =
      connectGiven ? " Look it up over the same --connect as this run: without it the host reads another database."
                   : "";
  return {DatabaseChange::Perhaps, why + ", so " + unsure + "." + over, {}};
}

}  // namespace

Change madeChange(std::string words, std::string unsure) {
  return {DatabaseChange::Made, std::move(words), std::move(unsure)};
}

CommandRegistration::CommandRegistration(std::function<Command()> make) { registered().push_back(std::move(make)); }

const std::vector<Command>& commands() {
  static const std::vector<Command> all = makeCommands();
  return all;
}

std::vector<std::string> commandNames() {
  std::vector<std::string> names;
  for (const auto& c : commands()) names.push_back(c.syntax.name);
  return names;
}

const Command* findCommand(const std::string& name) {
  for (const auto& c : commands())
    if (c.syntax.name == name) return &c;
  return nullptr;
}

std::string defaultConnection() {
  if (std::string env = environment("QUILLMERE_CONNECT"); !env.empty()) return env;
  std::filesystem::path dir;
  // A relative XDG_DATA_HOME is ignored, as the XDG Base Directory
  // Specification says: taken as it is, every working directory would get a
  // demo database of its own, each missing the postings made from another.
  const std::string xdg = environment("XDG_DATA_HOME");
  const bool relativeXdg = !xdg.empty() && !pathOf(xdg).is_absolute();
  if (!xdg.empty() && !relativeXdg)
    dir = pathOf(xdg);
  else if (std::string home = environment("HOME"); !home.empty())
    dir = pathOf(home) / ".local" / "share";
  else if (std::string local = localDataHome(); !local.empty())
    dir = pathOf(local);
  else
    // A shared directory such as /tmp is no place for it: another user can
    // make the directory first and hand every run the database they chose.
    throw UsageError(std::string("no place for the demo database") +
                     (relativeXdg ? " (XDG_DATA_HOME is not an absolute path)" : "") +
                     ": set HOME or XDG_DATA_HOME, or give --connect (or QUILLMERE_CONNECT)");
  dir /= "quillmere";
  std::filesystem::path db = dir / "demo.db";
  if (!std::filesystem::exists(db)) {
    std::filesystem::create_directories(dir);
    try {
      createDemoDatabase(utf8Of(db), false);
      std::cerr << "quillmere: created the demo database " << utf8Of(db) << "\n";
    } catch (const Error&) {
      // Another run made it first: its database is as good as ours.
      if (!std::filesystem::exists(db)) throw;
    }
  }
  // In double quotes, each one inside doubled, as the connection string's
  // grammar reads a value: a ';' of the path (HOME=/home/a;b) would end it.
  std::string source = "\"";
  for (char c : utf8Of(db)) source += c == '"' ? std::string("\"\"") : std::string(1, c);
  return "Provider=SQLite;Data Source=" + source + "\"";
}

int run(const ParsedLine& line, Session& session) {
  const Command& command = *line.command;
  const Args& args = line.args;
  bool connected = false;
  Format format = session.json ? Format::Json : args.flag("csv") ? Format::Csv : Format::Text;
  Output out(std::cout, format, format == Format::Text ? terminalColumns() : 0);
  // The root goes before main returns, on every path: its teardown needs
  // the thread's module data, which is gone once static destruction starts.
  struct RootScope {
    ~RootScope() { root().reset(); }
  } rootScope;
  try {
    if (session.json && args.flag("csv")) throw UsageError("--csv and --json do not go together", command.syntax.name);
    out.selectColumns(splitList(args.option("columns", "")), command.columns);
    installMessageBox(session);
    if (command.needsConnection) {
      root() = makeRef<clsDrug>();
      std::string cs = session.connection ? *session.connection : defaultConnection();
      if (invalidUtf8At(cs)) throw UsageError("the connection string is not valid UTF-8", command.syntax.name);
      root()->InitConnect(fromUtf8(cs));
      connected = true;
    }
    const int code = command.run(args, session, out);
    if (code == 0 && command.changes) session.changed = command.changes(args);
    return code;
  } catch (const UsageError& e) {
    printUsageError(std::cerr, session.json, e.what(), usageLine(command.syntax), command.syntax.name);
    return kExitUsage;
  } catch (const Error& e) {
    const Change lost = connected ? lostAnswer(command, args, e, session.connection.has_value()) : Change{};
    printError(std::cerr, session.json, e,
               lost.kind == DatabaseChange::None ? std::nullopt : std::optional<DatabaseChange>(lost.kind), lost.words);
    return kExitError;
  } catch (const std::exception& e) {
    printError(std::cerr, session.json, Error(51, kRuntimeSource, fromUtf8(e.what())));
    return kExitError;
  }
}

}  // namespace quillmere::cli
