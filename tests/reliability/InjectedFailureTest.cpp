// Every member that reaches the database, failed at each platform operation
// in turn.
//
// Each row names a member, the platform operations it performs in order, and
// which property it stores after which operation. For n = 1, 2, ... the n-th
// operation fails; the test checks what the client receives (the member's
// kind of error handling, or that of a nested member the failure arose in),
// that every property stored before the failing step holds its new value and
// every later one its old value, that the member released what it created,
// and that the shared connection still works. The run after the last step
// must pass without the failure firing: a member doing more (or fewer)
// operations than its row lists fails the row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "db/FaultInjection.h"
#include "drug/DrugRow.h"
#include "inventory/InventRow.h"
#include "inventory/LocationRow.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Clinic.h"
#include "quillmere/Convert.h"
#include "quillmere/Drug.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "quillmere/Supplier.h"
#include "quillmere/UnitOfMeasure.h"
#include "quillmere/clsDrug.h"
#include "reference/ClassificationRow.h"
#include "reference/GenericRow.h"
#include "reliability/ReliabilityFixture.h"
#include "support/MemberWalk.h"
#include "support/Printers.h"

namespace quillmere::test {
namespace {

namespace fault = db::fault;
using Op = fault::Op;

enum class Handling { Standard, Reraise, None };

struct Step {
  Op op;
  std::string stores = {};  // the property stored once this step has passed
};

using Snapshot = std::vector<std::pair<std::string, Variant>>;

// Checkpoints first..last (1-based, inclusive) belong to a nested member
// whose own handling decides what the caller sees (the innermost one, as
// every member around it here lets failures through unchanged).
struct Nested {
  std::size_t first, last;
  Handling handling;
  Text source;
};

// The platform operations of a member in order, with the ranges that
// belong to the members it calls.
struct Sequence {
  std::vector<Step> steps;
  std::vector<Nested> nested;

  Sequence() = default;
  Sequence(std::vector<Step> s) : steps(std::move(s)) {}  // NOLINT: a list of steps is a sequence

  Sequence& then(const Sequence& inner) {
    const std::size_t offset = steps.size();
    steps.insert(steps.end(), inner.steps.begin(), inner.steps.end());
    for (Nested n : inner.nested) {
      n.first += offset;
      n.last += offset;
      nested.push_back(n);
    }
    return *this;
  }
  Sequence& nest(const Sequence& inner, Handling handling, Text source) {
    const std::size_t first = steps.size() + 1;
    then(inner);
    nested.push_back({first, steps.size(), handling, std::move(source)});
    return *this;
  }
  // The property stored once the last step so far has passed.
  Sequence& thenStores(std::string property) {
    steps.back().stores = std::move(property);
    return *this;
  }
};

struct Member {
  std::string name;
  Handling handling;
  Text source;  // the standard handler's or the re-raise's; unused for none
  Sequence sequence;
  std::function<RefPtr<Object>(TestDatabase&)> make;  // a fresh object holding old values
  std::function<void(Object&, TestDatabase&)> run;
  std::function<Snapshot(Object&)> snapshot;
  // What "the shared connection still works" means after this member failed.
  std::function<void(Object&, TestDatabase&)> probe;
  // Checks of its own after the run failing at step n (0: the clean run).
  std::function<void(std::size_t n, Object&)> after;
};

void PrintTo(const Member& m, std::ostream* os) { *os << m.name; }

const char* opName(Op op) {
  constexpr const char* names[] = {"Connection.Open", "Connection.Close", "Connection.Execute",
                                   "Recordset.Open",  "Recordset.Close",  "Recordset.RecordCount",
                                   "Field.Value",     "Recordset.Move"};
  return names[static_cast<int>(op)];
}

void probeSharedConnection(Object&, TestDatabase&) {
  EXPECT_EQ(SharedConnection().State(), adStateOpen);
  EXPECT_NO_THROW(ReadInvSwitch(u"89"));
}

template <class T>
Member member(std::string name, Handling handling, Text source, Sequence sequence,
              std::function<void(T&)> preset, std::function<void(T&)> run,
              std::function<Snapshot(T&)> snapshot = {}) {
  Member m;
  m.name = std::move(name);
  m.handling = handling;
  m.source = std::move(source);
  m.sequence = std::move(sequence);
  m.make = [preset](TestDatabase&) {
    auto obj = makeRef<T>();
    if (preset) preset(*obj);
    return RefPtr<Object>(obj);
  };
  m.run = [run](Object& o, TestDatabase&) { run(static_cast<T&>(o)); };
  m.snapshot = [snapshot](Object& o) { return snapshot ? snapshot(static_cast<T&>(o)) : Snapshot{}; };
  m.probe = probeSharedConnection;
  return m;
}

// A row read column by column through a table of the production code, each
// column's property stored once it is read.
template <class Record, std::size_t N>
std::vector<Step> readsOf(const ColumnBinding<Record> (&columns)[N], const std::string& prefix = "") {
  std::vector<Step> steps;
  for (const auto& c : columns) steps.push_back({Op::FieldRead, prefix + toUtf8(c.property)});
  return steps;
}

// A query's opening steps, its row's reads and its close.
Sequence lookup(const std::vector<Step>& reads) {
  std::vector<Step> steps{{Op::RecordsetOpen}, {Op::RecordCount}};
  steps.insert(steps.end(), reads.begin(), reads.end());
  steps.push_back({Op::RecordsetClose});
  return steps;
}

// The first steps of a query, up to its row's last column, and its close.
Sequence rowOf(const Sequence& query) {
  return std::vector<Step>(query.steps.begin(), query.steps.end() - 1);
}
Sequence closeOf(const Sequence& query) { return std::vector<Step>{query.steps.back()}; }

const Sequence kSwitchRead = lookup({{Op::FieldRead}});  // a column only looked at

// ---- the record classes -------------------------------------------------

// Every stored value property of a record and of the children it holds,
// named "Child.Property", in the order of the member tables.
void walkRecord(Object& obj, const std::string& prefix,
                const std::function<void(Object&, const automation::Member&, const std::string&)>& visit) {
  for (const auto* m : valueProperties(obj)) visit(obj, *m, prefix + nameOf(*m));
  for (const automation::Member& m : obj.classInfo()->members) {
    if (!m.isProperty() || m.type != automation::ValueType::Object || !m.params.empty()) continue;
    const Variant child = getProperty(obj, m);
    if (child.type() == VarType::Object && child.object())
      walkRecord(*child.object(), prefix + nameOf(m) + ".", visit);
  }
}

Snapshot snapRecord(Object& obj) {
  Snapshot s;
  walkRecord(obj, "", [&](Object& o, const automation::Member& m, const std::string& name) {
    s.emplace_back(name, getProperty(o, m));
  });
  return s;
}

// Every stored property set to a value that the member's clean run does not
// store: texts "old", numbers -1, a boolean the opposite of its new value.
void presetRecord(Object& obj, const Snapshot& stored) {
  walkRecord(obj, "", [&](Object& o, const automation::Member& m, const std::string& name) {
    Variant value = presetValue(m.type);
    for (const auto& [storedName, storedValue] : stored)
      if (storedName == name && m.type == automation::ValueType::Bool) value = Variant(!storedValue.boolean());
    letProperty(o, m, value);
  });
}

// A lookup of a record class: the snapshot and the preset walk the record's
// member tables; a clean run on a fresh object, once, shows what the preset
// must differ from.
template <class T>
Member recordMember(std::string name, Handling handling, Text source, Sequence sequence,
                    std::function<void(T&)> run) {
  Member m = member<T>(std::move(name), handling, std::move(source), std::move(sequence), {}, run,
                       [](T& o) { return snapRecord(o); });
  auto stored = std::make_shared<std::optional<Snapshot>>();
  m.make = [run, stored](TestDatabase&) {
    if (!*stored) {
      auto clean = makeRef<T>();
      run(*clean);
      *stored = snapRecord(*clean);
    }
    auto obj = makeRef<T>();
    presetRecord(*obj, **stored);
    return RefPtr<Object>(obj);
  };
  return m;
}

Sequence locationSearch(const std::string& prefix = "") {
  return lookup(readsOf(kLocationColumns, prefix));
}

// The switch read, the row, the location lookup (its own handler), and the
// row's close; FoundLocation is stored once the location lookup answered.
Sequence inventSearch(const std::string& prefix = "") {
  const Sequence row =
      lookup(readsOf(kInventColumns, prefix));
  Sequence s = kSwitchRead;
  s.then(rowOf(row))
      .nest(locationSearch(prefix + "Location."), Handling::Standard, u"Location:Search Method")
      .thenStores(prefix + "FoundLocation")
      .then(closeOf(row));
  return s;
}

Member inventSearchMember(bool longForm) {
  Member m = recordMember<Invent>(longForm ? "Invent.Search, long form" : "Invent.Search, short form",
                                  Handling::None, u"", inventSearch(),
                                  [](Invent& inv) { inv.Search(u"AMX500", u"20", u"P-77", true); });
  auto make = m.make;
  m.make = [make, longForm](TestDatabase& db) {
    db.setSwitch("89", Variant(std::int32_t{longForm ? 1 : 0}));
    return make(db);
  };
  return m;
}

Sequence classificationSearch(const std::string& prefix = "") {
  return lookup(readsOf(kClassificationColumns, prefix));
}

Sequence genericSearch(const std::string& prefix = "") {
  return lookup(readsOf(kGenericColumns, prefix));
}

// ---- the Drug -----------------------------------------------------------

// The row of Drug_Info column by column, each child's lookup where the row
// asks for it, the warning switch, and the row's close.
Sequence searchDrug() {
  std::vector<Step> upToGeneric = readsOf(kItemUpToGeneric);
  upToGeneric.push_back({Op::FieldRead});  // GenericCode again, for the generic lookup
  std::vector<Step> upToClassification = readsOf(kItemUpToClassification);
  upToClassification.push_back({Op::FieldRead});  // ItemClassification again
  Sequence s = lookup(upToGeneric);
  s.steps.pop_back();  // the row's close comes last
  s.nest(genericSearch("Generic."), Handling::Reraise, u"Generic.Search")
      .then(upToClassification)
      .nest(classificationSearch("Classification."), Handling::Standard, u"Classification:Search Method")
      .then(inventSearch("Invent."))
      .thenStores("FoundInvent")
      .then(readsOf(kItemAfterStock))
      .then(kSwitchRead)
      .then(std::vector<Step>{{Op::RecordsetClose}});
  return s;
}

// A list method works on its own result set of the module data. Each round
// starts with that result set open on an earlier answer (the rows of the
// identification "OLD"), which a client still holds; the member closes it
// and opens it again on "NEW". A failing close leaves it open on the old
// rows, a failing open leaves it closed; it is always the same object.
Member listMember(const char* name, Handling handling, Text source, ListSlot slot,
                  std::function<RefPtr<Recordset>(Drug&, const Text&)> list) {
  Member m = member<Drug>(std::string("Drug.") + name, handling, std::move(source),
                          std::vector<Step>{{Op::RecordsetClose}, {Op::RecordsetOpen}}, {}, [](Drug&) {});
  m.run = [list, slot](Object& o, TestDatabase&) {
    RefPtr<Recordset> rs = list(static_cast<Drug&>(o), u"NEW");
    EXPECT_EQ(rs.get(), ListResultSet(slot).get()) << "handed out another object than its result set";
  };
  auto make = m.make;
  m.make = [make, list](TestDatabase& db) {
    RefPtr<Object> d = make(db);
    list(static_cast<Drug&>(*d), u"OLD");
    return d;
  };
  m.after = [slot](std::size_t n, Object&) {
    RefPtr<Recordset> rs = ListResultSet(slot);
    if (n == 1) {
      ASSERT_EQ(rs->State(), adStateOpen) << "a failing close closed it all the same";
      EXPECT_EQ(rs->value(0), Variant(u"OLD"));
    } else if (n == 2) {
      EXPECT_EQ(rs->State(), adStateClosed);
    } else {
      ASSERT_EQ(rs->State(), adStateOpen);
      EXPECT_EQ(rs->value(0), Variant(u"NEW"));
    }
  };
  return m;
}

std::vector<Member> drugMembers() {
  std::vector<Member> out;
  out.push_back(recordMember<Drug>("Drug.SearchDrug", Handling::None, u"", searchDrug(),
                                   [](Drug& d) { EXPECT_TRUE(d.SearchDrug(u"AMX500")); }));

  out.push_back(listMember("ListProfileGeneric", Handling::Standard, u"Drug: ListProfileGeneric Method",
                           ListSlot::Profile,
                           [](Drug& d, const Text& id) { return d.ListProfileGeneric(id, std::int16_t{12}); }));
  out.push_back(listMember("ListProfile", Handling::Standard, u"Drug: ListProfile Method", ListSlot::Profile,
                           [](Drug& d, const Text& id) { return d.ListProfile(id, u"AMX500"); }));
  out.push_back(listMember("ListUnitDose", Handling::Standard, u"Drug: ListUnitDose Method", ListSlot::UnitDose,
                           [](Drug& d, const Text& id) { return d.ListUnitDose(id); }));
  out.push_back(listMember("ListPendingRequests", Handling::Standard, u"Drug: ListPendingRequests Method",
                           ListSlot::PendingRequests,
                           [](Drug& d, const Text& id) { return d.ListPendingRequests(id, u"ST1"); }));
  out.push_back(listMember("ListChargeSlip", Handling::Reraise, u"Drug.ListChargeSlip", ListSlot::ChargeSlip,
                           [](Drug& d, const Text& id) { return d.ListChargeSlip(id); }));
  out.push_back(listMember("ListChargeSlipCSR", Handling::Reraise, u"Drug.ListChargeSlipCSR",
                           ListSlot::ChargeSlipCSR, [](Drug& d, const Text& id) { return d.ListChargeSlipCSR(id); }));
  out.push_back(listMember("ListPostedDrugs", Handling::Reraise, u"Drug.ListPostedDrugs", ListSlot::PostedDrugs,
                           [](Drug& d, const Text& id) { return d.ListPostedDrugs(id); }));
  out.push_back(listMember("ListPostedCSR", Handling::Reraise, u"Drug.ListPostedCSR", ListSlot::PostedCSR,
                           [](Drug& d, const Text& id) { return d.ListPostedCSR(id); }));

  for (const auto& [name, csr] : {std::pair{"QuantityIssued", false}, std::pair{"QuantityIssuedCSR", true}})
    out.push_back(member<Drug>(std::string("Drug.") + name, Handling::Reraise, u"Drug." + fromUtf8(name),
                               lookup({{Op::FieldRead}}), {}, [csr = csr](Drug& d) {
                                 EXPECT_EQ(csr ? d.QuantityIssuedCSR(u"P-77", u"AMX500")
                                               : d.QuantityIssued(u"P-77", u"AMX500"),
                                           6.5);
                               }));

  // A posting's procedure answers a row, so the member closes what it
  // opened. Its work is done once the open has passed: a failing close
  // leaves it done.
  const Sequence posting = std::vector<Step>{{Op::RecordsetOpen, "Postings"}, {Op::RecordsetClose}};
  auto snapPostings = [](Drug&) {
    RefPtr<Recordset> rs = SharedConnection().Execute(u"SELECT count(*) AS n FROM postings");
    return Snapshot{{"Postings", rs->value(0)}};
  };
  out.push_back(member<Drug>(
      "Drug.ProcessRequests", Handling::Standard, u"Drug: ProcessRequest Method", posting, {},
      [](Drug& d) {
        d.ProcessRequests(u"H1", u"P-77", u"AMX500", u"12/22/2026", u"R1", 2, 0.5, 0, 125.75, u"U1", u"D1", u"B1",
                          u"20", u"21", u"RM1", u"Q1");
      },
      snapPostings));
  out.push_back(member<Drug>("Drug.RevokePendingRequest", Handling::Standard, u"Drug: RevokePendingRequest Method",
                             posting, {}, [](Drug& d) { d.RevokePendingRequest(u"R1", u"U1"); }, snapPostings));
  out.push_back(member<Drug>(
      "Drug.AppendStockCard", Handling::Standard, u"Drug: AppendStockCard Method", posting, {},
      [](Drug& d) {
        d.AppendStockCard(u"H1", u"P-77", u"AMX500", u"12/22/2026", u"R1", 10, 2.5, 0, u"U1", u"D1", u"B1", u"20",
                          u"21", u"RM1", std::int16_t{2});
      },
      snapPostings));
  // Each round starts from an empty postings table, so the old and the new
  // count are 0 and 1 whatever earlier rounds posted.
  for (auto it = out.end() - 3; it != out.end(); ++it)
    it->make = [make = it->make](TestDatabase& db) {
      db.exec("DELETE FROM postings");
      return make(db);
    };
  return out;
}

Snapshot snapCounters() {
  RefPtr<Recordset> rs = SharedConnection().Execute(u"SELECT * FROM counters");
  Snapshot s;
  for (std::int32_t i = 0; i < rs->fieldCount(); ++i) s.push_back({toUtf8(rs->fieldName(i)), rs->value(i)});
  return s;
}

std::vector<Member> chargeSlipMembers() {
  using Number = Text (ChargeSlip::*)() const;
  using Update = void (ChargeSlip::*)() const;
  const struct {
    const char* name;
    Number member;
  } numbers[] = {
      {"NextCashChargeSlip", &ChargeSlip::NextCashChargeSlip},
      {"NextVerOrudChargeSlip", &ChargeSlip::NextVerOrudChargeSlip},
      {"NextDispensingChargeSlip", &ChargeSlip::NextDispensingChargeSlip},
      {"CurrentCreditMemo", &ChargeSlip::CurrentCreditMemo},
      {"CurrentAdjustmentSlip", &ChargeSlip::CurrentAdjustmentSlip},
      {"CurrentCashChargeSlip", &ChargeSlip::CurrentCashChargeSlip},
      {"CurrentVerOrudChargeSlip", &ChargeSlip::CurrentVerOrudChargeSlip},
      {"CurrentDispensingChargeSlip", &ChargeSlip::CurrentDispensingChargeSlip},
      {"CurrentCSRChargeSlip", &ChargeSlip::CurrentCSRChargeSlip},
      {"CurrentCSRCashSlip", &ChargeSlip::CurrentCSRCashSlip},
  };
  const struct {
    const char* name;
    Update member;
  } updates[] = {
      {"UpdateCreditMemo", &ChargeSlip::UpdateCreditMemo},
      {"UpdateAdjustmentSlip", &ChargeSlip::UpdateAdjustmentSlip},
      {"UpdateCashChargeSlip", &ChargeSlip::UpdateCashChargeSlip},
      {"UpdateVerOrudChargeSlip", &ChargeSlip::UpdateVerOrudChargeSlip},
      {"UpdateDispensingChargeSlip", &ChargeSlip::UpdateDispensingChargeSlip},
      {"UpdateCSRChargeSlip", &ChargeSlip::UpdateCSRChargeSlip},
      {"UpdateCSRCashSlip", &ChargeSlip::UpdateCSRCashSlip},
  };
  std::vector<Member> out;
  // The number members read their column with no record count first.
  for (const auto& n : numbers)
    out.push_back(member<ChargeSlip>(std::string("ChargeSlip.") + n.name, Handling::Standard,
                                     u"ChargeSlip:" + fromUtf8(n.name) + u" Method",
                                     std::vector<Step>{{Op::RecordsetOpen}, {Op::FieldRead}, {Op::RecordsetClose}}, {},
                                     [m = n.member](ChargeSlip& c) { (void)(c.*m)(); }));
  // A failed update must not have moved any counter.
  for (const auto& u : updates)
    out.push_back(member<ChargeSlip>(std::string("ChargeSlip.") + u.name, Handling::Standard,
                                     u"ChargeSlip:" + fromUtf8(u.name) + u" Method",
                                     std::vector<Step>{{Op::Execute}}, {},
                                     [m = u.member](ChargeSlip& c) { (c.*m)(); },
                                     [](ChargeSlip&) { return snapCounters(); }));
  return out;
}

Member initConnect() {
  Member m;
  m.name = "clsDrug.InitConnect";
  m.handling = Handling::Reraise;
  m.source = u"Quillwort.clsDrug.InitConnect";
  m.sequence = std::vector<Step>{{Op::ConnectionOpen, "State"}};
  // A root of its own on a closed connection; its teardown at the end of
  // each round closes what the round opened.
  m.make = [](TestDatabase&) {
    TearDownModuleData();
    SharedConnection();
    return RefPtr<Object>(makeRef<clsDrug>());
  };
  m.run = [](Object& o, TestDatabase& db) { static_cast<clsDrug&>(o).InitConnect(db.connectionString()); };
  m.snapshot = [](Object&) { return Snapshot{{"State", SharedConnection().State()}}; };
  m.probe = [](Object& o, TestDatabase& db) {
    EXPECT_TRUE(static_cast<clsDrug&>(o).InitConnect(db.connectionString()));
    EXPECT_NO_THROW(ReadInvSwitch(u"89"));
  };
  return m;
}

std::vector<Member> allMembers() {
  std::vector<Member> all;
  all.push_back(initConnect());
  all.push_back(recordMember<Location>("Location.Search", Handling::Standard, u"Location:Search Method",
                                       locationSearch(), [](Location& l) { l.Search(u"20"); }));
  all.push_back(recordMember<Classification>("Classification.Search", Handling::Standard,
                                             u"Classification:Search Method", classificationSearch(),
                                             [](Classification& c) { c.Search(u"ANTI"); }));
  all.push_back(recordMember<Generic>("Generic.Search", Handling::Reraise, u"Generic.Search", genericSearch(),
                                      [](Generic& g) { g.Search(std::int16_t{12}); }));
  all.push_back(inventSearchMember(false));
  all.push_back(inventSearchMember(true));
  for (auto& m : drugMembers()) all.push_back(std::move(m));
  for (auto& m : chargeSlipMembers()) all.push_back(std::move(m));

  // Members that must not reach the database at all.
  all.push_back(member<Clinic>("Clinic.Search", Handling::Standard, u"Clinic:Search Method", {}, {},
                               [](Clinic& c) { c.Search(u"CL9"); }));
  all.push_back(member<Supplier>("Supplier.Search", Handling::Standard, u"Supplier:Search Method", {}, {},
                                 [](Supplier& s) { s.Search(u"S1"); }));
  all.push_back(member<Supplier>("Supplier.List", Handling::Standard, u"Supplier:List Method", {}, {},
                                 [](Supplier& s) { (void)s.List(u"x"); }));
  all.push_back(member<UnitOfMeasure>("UnitOfMeasure.Search", Handling::Standard, u"UnitOfMeasure:Search Method",
                                      {}, {}, [](UnitOfMeasure& u) { u.Search(std::int16_t{3}); }));
  all.push_back(member<Invent>("Invent.List", Handling::Standard, u"Invent:List Method", {}, {},
                               [](Invent& i) { (void)i.List(u"x"); }));
  all.push_back(member<Classification>("Classification.List", Handling::Standard, u"Classification:List Method",
                                       {}, {}, [](Classification& c) { (void)c.List(); }));
  return all;
}

// ---- the sweep ----------------------------------------------------------

Handling handlingAt(const Member& m, std::size_t n, Text& source) {
  const Nested* innermost = nullptr;
  for (const auto& nest : m.sequence.nested)
    if (n >= nest.first && n <= nest.last && (!innermost || nest.last - nest.first < innermost->last - innermost->first))
      innermost = &nest;
  source = innermost ? innermost->source : m.source;
  return innermost ? innermost->handling : m.handling;
}

void expectReceived(const Error& e, Handling handling, const Text& source, Op op) {
  const Text injected = u"Injected failure in " + fromUtf8(opName(op));
  switch (handling) {
    case Handling::Standard:
      EXPECT_EQ(e.number(), kStandardFailure);
      EXPECT_EQ(e.source(), source);
      EXPECT_EQ(e.description(), u"An unknown error has occurred!");
      break;
    case Handling::Reraise:
      EXPECT_EQ(e.number(), fault::kInjectedErrorNumber);
      EXPECT_EQ(e.source(), source);
      EXPECT_EQ(e.description(), injected);
      break;
    case Handling::None:
      EXPECT_EQ(e.number(), fault::kInjectedErrorNumber);
      EXPECT_EQ(e.source(), u"Quillmere.FaultInjection");
      EXPECT_EQ(e.description(), injected);
      break;
  }
}

// The step after which a property is stored; steps.size() for one no step
// stores (it must never change).
std::size_t storedAfter(const Member& m, const std::string& property) {
  const auto& steps = m.sequence.steps;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (!steps[i].stores.empty() && property == steps[i].stores) return i + 1;
  return static_cast<std::size_t>(-1);
}

constexpr std::int64_t kNever = std::int64_t{1} << 40;

class InjectedFailure : public ReliabilityTest, public ::testing::WithParamInterface<Member> {};

TEST_P(InjectedFailure, AtEachStepInTurn) {
  const Member& m = GetParam();

  // A clean run gives the new values and shows the member passes exactly
  // the checkpoints its row lists.
  std::vector<std::pair<std::string, Variant>> fresh, stored;
  {
    RefPtr<Object> obj = m.make(db);
    fresh = m.snapshot(*obj);
    fault::armAt(kNever);
    ASSERT_NO_THROW(m.run(*obj, db));
    const std::int64_t passed = fault::passed();
    fault::armAt(0);
    ASSERT_EQ(passed, static_cast<std::int64_t>(m.sequence.steps.size())) << "the member's platform operations";
    stored = m.snapshot(*obj);
    if (m.after) m.after(0, *obj);
    for (const Step& s : m.sequence.steps) {
      if (s.stores.empty()) continue;
      bool known = false;
      for (std::size_t i = 0; i < fresh.size(); ++i)
        if (fresh[i].first == s.stores) {
          known = true;
          EXPECT_NE(fresh[i].second, stored[i].second) << s.stores << ": the old value must differ from the new";
        }
      EXPECT_TRUE(known) << s.stores << " is not in the snapshot";
    }
  }

  for (std::size_t n = 1; n <= m.sequence.steps.size(); ++n) {
    SCOPED_TRACE("failing step " + std::to_string(n) + ", " + opName(m.sequence.steps[n - 1].op));
    RefPtr<Object> obj = m.make(db);
    const Snapshot old = m.snapshot(*obj);
    const long live = Object::liveObjects();

    fault::armAt(static_cast<std::int64_t>(n));
    const auto error = errorOf([&] { m.run(*obj, db); });
    const bool fired = fault::fired();
    const Op op = fault::firedOp();
    fault::armAt(0);

    ASSERT_TRUE(fired);
    EXPECT_EQ(op, m.sequence.steps[n - 1].op) << opName(op);
    ASSERT_TRUE(error.has_value()) << "the failure did not reach the client";
    Text source;
    const Handling handling = handlingAt(m, n, source);
    expectReceived(*error, handling, source, op);

    const Snapshot now = m.snapshot(*obj);
    ASSERT_EQ(now.size(), old.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
      const bool isNew = storedAfter(m, now[i].first) < n;
      EXPECT_EQ(now[i].second, isNew ? stored[i].second : old[i].second)
          << now[i].first << (isNew ? " should hold its new value" : " should keep its old value");
    }
    EXPECT_EQ(Object::liveObjects(), live) << "the member left objects behind";
    if (m.after) m.after(n, *obj);
    m.probe(*obj, db);
  }

  RefPtr<Object> obj = m.make(db);
  fault::armAt(static_cast<std::int64_t>(m.sequence.steps.size() + 1));
  EXPECT_NO_THROW(m.run(*obj, db));
  EXPECT_FALSE(fault::fired()) << "the member did more than its row lists";
  fault::armAt(0);
}

std::string paramName(const ::testing::TestParamInfo<Member>& info) {
  std::string name;
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryMember, InjectedFailure, ::testing::ValuesIn(allMembers()), paramName);

// The root's teardown runs where nothing can reach a client: a close that
// fails still lets the connection go, and the thread starts afresh.
TEST_F(ReliabilityTest, ATeardownWhoseCloseFailsStillReleasesTheModuleData) {
  ListResultSet(ListSlot::Profile);  // one list slot in use, closed
  const long live = Object::liveObjects();
  auto root = makeRef<clsDrug>();
  fault::armAt(1);
  root.reset();
  EXPECT_TRUE(fault::fired());
  EXPECT_EQ(fault::firedOp(), Op::ConnectionClose);
  fault::armAt(0);
  EXPECT_EQ(Object::liveObjects(), live - 2) << "the connection and the list result set stayed";

  auto next = makeRef<clsDrug>();
  EXPECT_EQ(SharedConnection().State(), adStateClosed);
  EXPECT_TRUE(next->InitConnect(db.connectionString()));
  EXPECT_NO_THROW(ReadInvSwitch(u"88"));
}

}  // namespace
}  // namespace quillmere::test
