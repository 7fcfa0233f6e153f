// The subcommands: one table row per main job of the component.
#include "Commands.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "Describe.h"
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

// Exit codes: 0 done, 1 the component reported an error, 2 bad usage,
// 3 a lookup found nothing.
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotFound = 3;

Text arg(const Args& a, std::size_t i) { return fromUtf8(a.positional(i)); }
Text opt(const Args& a, const std::string& name, const std::string& fallback = "") {
  return fromUtf8(a.option(name, fallback));
}

std::int16_t int16Option(const Args& a, const std::string& name, std::int16_t fallback) {
  auto v = a.option(name);
  if (!v) return fallback;
  try {
    return toInt16(Variant(fromUtf8(*v)));
  } catch (const Error&) {
    throw UsageError("--" + name + " needs a whole number from -32768 to 32767, not '" + *v + "'");
  }
}

// The thread's root: it owns the shared connection for the whole run.
RefPtr<clsDrug>& root() {
  static RefPtr<clsDrug> r;
  return r;
}

RefPtr<Drug> drug() { return root()->Drug(); }

int lookup(const Args& a, Session& s, Output& out) {
  Text item = arg(a, 0);
  Text location = opt(a, "location", "20");
  RefPtr<Drug> d = drug();
  bool found = d->SearchDrug(item, location, !a.flag("no-prompt"), opt(a, "id"), a.flag("cash"));
  if (!found) {
    Record r;
    r.add("Found", Variant(false));
    r.add("DrugCode", Variant(item));
    r.add("Location", Variant(location));
    out.record(r);
    return kExitNotFound;
  }
  Record r;
  r.add("Found", Variant(true));
  for (auto& e : describe(*d).entries) r.entries.push_back(std::move(e));
  Record stock = describe(*d->Invent());
  if (auto loc = d->Invent()->Location()) stock.addRecord("Location", describe(*loc));
  r.addRecord("Invent", std::move(stock));
  r.addRecord("Generic", describe(*d->Generic()));
  r.addRecord("Classification", describe(*d->Classification()));
  if (!s.warnings.empty() && out.json()) {
    Record w;
    for (std::size_t i = 0; i < s.warnings.size(); ++i) w.add(std::to_string(i + 1), Variant(fromUtf8(s.warnings[i])));
    r.addRecord("Warnings", std::move(w));
  }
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
  createDemoDatabase(a.positional(0), a.flag("replace"));
  out.message("Created the demo Inventory database at " + a.positional(0));
  return 0;
}

OptionSyntax csrFlag{"csr", "", "the CSR's records instead of the pharmacy's"};

std::vector<Command> makeCommands() {
  std::vector<Command> c;
  c.push_back({{"create-db", "Create the embedded demo Inventory database",
                {"PATH"}, 1, {{"replace", "", "replace an existing file"}},
                "quillmere create-db ./inventory.db"},
               false, createDb});
  c.push_back({{"lookup", "Look an item up at a location with its stock, price, generic name and classification",
                {"ITEM"}, 1,
                {{"location", "CODE", "stock location (default 20)"},
                 {"id", "IDNUM", "patient identification number"},
                 {"cash", "", "a cash sale"},
                 {"no-prompt", "", "do not show the stock and expiry warning"}},
                "quillmere lookup AMX500 --location 20"},
               true, lookup});
  c.push_back({{"profile", "List a patient's medication profile (all items, or one)", {"IDNUM"}, 1,
                {{"item", "ITEM", "only this item"}}, "quillmere profile 1001 --item AMX500"},
               true, [](const Args& a, Session&, Output& out) {
                 return table(out, drug()->ListProfile(arg(a, 0), opt(a, "item")));
               }});
  c.push_back({{"profile-generic", "List a patient's profile for one generic name", {"IDNUM", "GENERIC"}, 2, {},
                "quillmere profile-generic 1001 12"},
               true, [](const Args& a, Session&, Output& out) {
                 std::int16_t generic;
                 try {
                   generic = toInt16(Variant(arg(a, 1)));
                 } catch (const Error&) {
                   throw UsageError("GENERIC must be a whole number, not '" + a.positional(1) + "'");
                 }
                 return table(out, drug()->ListProfileGeneric(arg(a, 0), generic));
               }});
  c.push_back({{"unit-dose", "List a patient's unit doses", {"IDNUM"}, 1, {}, "quillmere unit-dose 1001"},
               true, [](const Args& a, Session&, Output& out) { return table(out, drug()->ListUnitDose(arg(a, 0))); }});
  c.push_back({{"charge-slips", "List a patient's charge slips", {"IDNUM"}, 1,
                {{"ref", "REFNUM", "only this reference number"},
                 {"option", "N", "option code of the listing (default 1)"}, csrFlag},
                "quillmere charge-slips 1001 --csr"},
               true, [](const Args& a, Session&, Output& out) {
                 auto d = drug();
                 auto option = int16Option(a, "option", 1);
                 return table(out, a.flag("csr") ? d->ListChargeSlipCSR(arg(a, 0), opt(a, "ref"), option)
                                                 : d->ListChargeSlip(arg(a, 0), opt(a, "ref"), option));
               }});
  c.push_back({{"posted", "List the items posted to a patient", {"IDNUM"}, 1,
                {{"option", "N", "option code of the listing (default 1)"},
                 {"item", "ITEM", "only this item"},
                 {"ref", "REFNUM", "only this reference number"}, csrFlag},
                "quillmere posted 1001 --option 2 --item AMX500"},
               true, [](const Args& a, Session&, Output& out) {
                 auto d = drug();
                 auto option = int16Option(a, "option", 1);
                 return table(out, a.flag("csr")
                                       ? d->ListPostedCSR(arg(a, 0), option, opt(a, "item"), opt(a, "ref"))
                                       : d->ListPostedDrugs(arg(a, 0), option, opt(a, "item"), opt(a, "ref")));
               }});
  c.push_back({{"pending", "List the pending requests of a patient at a station", {"IDNUM", "STATION"}, 2,
                {{"in-out", "CODE", "in/out code (default I)"}, {"revenue", "CODE", "revenue code (default PH)"}},
                "quillmere pending 1001 NS1"},
               true, [](const Args& a, Session&, Output& out) {
                 return table(out, drug()->ListPendingRequests(arg(a, 0), arg(a, 1), opt(a, "in-out", "I"),
                                                               opt(a, "revenue", "PH")));
               }});
  c.push_back({{"issued", "Show the quantity of an item already issued to a patient", {"IDNUM", "ITEM"}, 2,
                {csrFlag}, "quillmere issued 1001 AMX500"},
               true, [](const Args& a, Session&, Output& out) {
                 auto d = drug();
                 return quantity(out, a.flag("csr") ? d->QuantityIssuedCSR(arg(a, 0), arg(a, 1))
                                                    : d->QuantityIssued(arg(a, 0), arg(a, 1)));
               }});
  c.push_back({{"numbers", "Show the current and next number of every document series (or one)", {"SERIES"}, 0,
                {}, "quillmere numbers cash"},
               true, numbers});
  c.push_back({{"advance", "Advance the counter of a document series: " + seriesNames(), {"SERIES"}, 1, {},
                "quillmere advance dispensing"},
               true, advance});
  c.push_back({{"revoke", "Revoke a pending request", {"REFNUM"}, 1, {{"user", "USERID", "who revokes it"}},
                "quillmere revoke RQ-0001 --user NURSE1"},
               true, [](const Args& a, Session&, Output& out) {
                 drug()->RevokePendingRequest(arg(a, 0), opt(a, "user"));
                 out.message("Revoked " + a.positional(0));
                 return 0;
               }});
  addMemberCommands(c);
  return c;
}

void installMessageBox(Session& s) {
  setMessageBoxHandler([&s](const Text& message) {
    std::string text = toUtf8(message);
    s.warnings.push_back(text);
    std::cerr << "[i] " << text << "\n";
    if (s.interactive) {
      std::cerr << "    Press Enter to continue." << std::flush;
      std::string line;
      std::getline(std::cin, line);
    }
  });
}

}  // namespace

const std::vector<Command>& commands() {
  static const std::vector<Command> all = makeCommands();
  return all;
}

const Command* findCommand(const std::string& name) {
  for (const auto& c : commands())
    if (c.syntax.name == name) return &c;
  return nullptr;
}

std::string defaultConnection() {
  if (const char* env = std::getenv("QUILLMERE_CONNECT"); env && *env) return env;
  std::filesystem::path dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    dir = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    dir = std::filesystem::path(home) / ".local" / "share";
  else
    dir = std::filesystem::temp_directory_path();
  dir /= "quillmere";
  std::filesystem::path db = dir / "demo.db";
  if (!std::filesystem::exists(db)) {
    std::filesystem::create_directories(dir);
    try {
      createDemoDatabase(db.string(), false);
      std::cerr << "quillmere: created the demo database " << db.string() << "\n";
    } catch (const Error&) {
      // Another run made it first: its database is as good as ours.
      if (!std::filesystem::exists(db)) throw;
    }
  }
  return "Provider=SQLite;Data Source=" + db.string();
}

int run(const Command& command, const std::vector<std::string>& argv, Session& session) {
  Output out(std::cout, session.json);
  // The root goes before main returns, on every path: its teardown needs
  // the thread's module data, which is gone once static destruction starts.
  struct RootScope {
    ~RootScope() { root().reset(); }
  } rootScope;
  try {
    Args args = Args::parse(command.syntax, argv);
    installMessageBox(session);
    if (command.needsConnection) {
      root() = makeRef<clsDrug>();
      std::string cs = session.connection ? *session.connection : defaultConnection();
      root()->InitConnect(fromUtf8(cs));
    }
    return command.run(args, session, out);
  } catch (const UsageError& e) {
    std::cerr << "quillmere " << command.syntax.name << ": " << e.what() << "\n\n" << helpText(command.syntax);
    return kExitUsage;
  } catch (const Error& e) {
    printError(std::cerr, session.json, e);
    return kExitError;
  } catch (const std::exception& e) {
    printError(std::cerr, session.json, Error(51, kRuntimeSource, fromUtf8(e.what())));
    return kExitError;
  }
}

}  // namespace quillmere::cli
