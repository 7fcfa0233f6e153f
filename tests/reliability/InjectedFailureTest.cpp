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
#include <ostream>
#include <string>
#include <vector>

#include "db/FaultInjection.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Clinic.h"
#include "quillmere/Convert.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "quillmere/Supplier.h"
#include "quillmere/UnitOfMeasure.h"
#include "quillmere/clsDrug.h"
#include "reliability/ReliabilityFixture.h"
#include "support/Printers.h"

namespace quillmere::test {
namespace {

namespace fault = db::fault;
using Op = fault::Op;

enum class Handling { Standard, Reraise, None };

struct Step {
  Op op;
  const char* stores = nullptr;  // the property stored once this step has passed
};

using Snapshot = std::vector<std::pair<std::string, Variant>>;

// Checkpoints first..last (1-based, inclusive) belong to a nested member
// whose own handling decides what the caller sees.
struct Nested {
  std::size_t first, last;
  Handling handling;
  Text source;
};

struct Member {
  std::string name;
  Handling handling;
  Text source;  // the standard handler's or the re-raise's; unused for none
  std::vector<Step> steps;
  std::vector<Nested> nested;
  std::function<RefPtr<Object>(TestDatabase&)> make;  // a fresh object holding old values
  std::function<void(Object&, TestDatabase&)> run;
  std::function<Snapshot(Object&)> snapshot;
  // What "the shared connection still works" means after this member failed.
  std::function<void(Object&, TestDatabase&)> probe;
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
Member member(std::string name, Handling handling, Text source, std::vector<Step> steps,
              std::function<void(T&)> preset, std::function<void(T&)> run,
              std::function<Snapshot(T&)> snapshot = {}) {
  Member m;
  m.name = std::move(name);
  m.handling = handling;
  m.source = std::move(source);
  m.steps = std::move(steps);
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

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A query's opening steps, its row read column by column, and its close.
std::vector<Step> lookup(std::initializer_list<const char*> stores) {
  std::vector<Step> steps{{Op::RecordsetOpen}, {Op::RecordCount}};
  for (const char* p : stores) steps.push_back({Op::FieldRead, p});
  steps.push_back({Op::RecordsetClose});
  return steps;
}

const std::vector<Step> kSwitchRead = lookup({nullptr});

// ---- the record classes -------------------------------------------------

void presetLocation(Location& l) {
  l.setLocationCode(u"old");
  l.setLocationName(u"old");
  l.setStatus(u"old");
  l.setIsDispensingArea(false);
  l.setIsWareHouse(false);
  l.setAllowOrder(false);
  l.setAllowReceive(false);
  l.setClinicCode(u"old");
  l.setFoundClinic(true);
}

Snapshot snapLocation(const Location& l, const std::string& prefix = "") {
  return {{prefix + "LocationCode", l.LocationCode()},
          {prefix + "LocationName", l.LocationName()},
          {prefix + "Status", l.Status()},
          {prefix + "IsDispensingArea", l.IsDispensingArea()},
          {prefix + "IsWareHouse", l.IsWareHouse()},
          {prefix + "AllowOrder", l.AllowOrder()},
          {prefix + "AllowReceive", l.AllowReceive()},
          {prefix + "ClinicCode", l.ClinicCode()},
          {prefix + "FoundClinic", l.FoundClinic()},
          {prefix + "Clinic.ClinicCode", l.Clinic()->ClinicCode()}};
}

std::vector<Step> locationSteps(const std::string& prefix = "") {
  // The names live as long as the table: one static copy per prefix.
  static std::vector<std::unique_ptr<std::string>> names;
  auto name = [&](const char* p) {
    names.push_back(std::make_unique<std::string>(prefix + p));
    return names.back()->c_str();
  };
  return lookup({name("LocationCode"), name("LocationName"), name("Status"), name("IsDispensingArea"),
                 name("IsWareHouse"), name("AllowOrder"), name("AllowReceive"), name("ClinicCode")});
}

void presetInvent(Invent& inv) {
  inv.setLocationCode(u"old");
  inv.setDrugCode(u"old");
  for (auto set : {&Invent::setExpiryDate, &Invent::setMarkupIn, &Invent::setMarkupOut, &Invent::setPacking,
                   &Invent::setNetAmount, &Invent::setQuantityIn, &Invent::setQuantityOut, &Invent::setStockOnHand,
                   &Invent::setOnOrder, &Invent::setSellingPriceIn, &Invent::setSellingPriceOut,
                   &Invent::setAverageCost, &Invent::setMinStockLevel, &Invent::setAdditionalCost,
                   &Invent::setRateA, &Invent::setRateB, &Invent::setRateC, &Invent::setRateD, &Invent::setRateE,
                   &Invent::setOPRate, &Invent::setMacDiscAmount, &Invent::setMacDiscPercent})
    (inv.*set)(-1);
  inv.setStatus(u"old");
  inv.setUnitOfMeasureID(-1);
  inv.setBarCode(u"old");
  inv.setMacExpiry(u"old");
  inv.setDrugName(u"kept");
  inv.setUnitOfMeasureName(u"kept");
  inv.setFoundLocation(false);
  presetLocation(*inv.Location());
}

Snapshot snapInvent(const Invent& inv) {
  Snapshot s{{"LocationCode", inv.LocationCode()},
             {"DrugCode", inv.DrugCode()},
             {"ExpiryDate", inv.ExpiryDate()},
             {"MarkupIn", inv.MarkupIn()},
             {"MarkupOut", inv.MarkupOut()},
             {"Packing", inv.Packing()},
             {"NetAmount", inv.NetAmount()},
             {"QuantityIn", inv.QuantityIn()},
             {"QuantityOut", inv.QuantityOut()},
             {"StockOnHand", inv.StockOnHand()},
             {"OnOrder", inv.OnOrder()},
             {"SellingPriceIn", inv.SellingPriceIn()},
             {"SellingPriceOut", inv.SellingPriceOut()},
             {"Status", inv.Status()},
             {"AverageCost", inv.AverageCost()},
             {"MinStockLevel", inv.MinStockLevel()},
             {"UnitOfMeasureID", inv.UnitOfMeasureID()},
             {"AdditionalCost", inv.AdditionalCost()},
             {"BarCode", inv.BarCode()},
             {"RateA", inv.RateA()},
             {"RateB", inv.RateB()},
             {"RateC", inv.RateC()},
             {"RateD", inv.RateD()},
             {"RateE", inv.RateE()},
             {"OPRate", inv.OPRate()},
             {"MacDiscAmount", inv.MacDiscAmount()},
             {"MacDiscPercent", inv.MacDiscPercent()},
             {"MacExpiry", inv.MacExpiry()},
             {"DrugName", inv.DrugName()},
             {"UnitOfMeasureName", inv.UnitOfMeasureName()},
             {"FoundLocation", inv.FoundLocation()}};
  for (auto& p : snapLocation(*inv.Location(), "Location.")) s.push_back(std::move(p));
  return s;
}

std::vector<Step> inventSteps() {
  const auto row = lookup({"LocationCode", "DrugCode", "ExpiryDate", "MarkupIn", "MarkupOut", "Packing",
                           "NetAmount", "QuantityIn", "QuantityOut", "StockOnHand", "OnOrder", "SellingPriceIn",
                           "SellingPriceOut", "Status", "AverageCost", "MinStockLevel", "UnitOfMeasureID",
                           "AdditionalCost", "BarCode", "RateA", "RateB", "RateC", "RateD", "RateE", "OPRate",
                           "MacDiscAmount", "MacDiscPercent", "MacExpiry"});
  // The row's own close comes after the location lookup, which stores
  // FoundLocation once it has answered.
  std::vector<Step> location = locationSteps("Location.");
  location.back().stores = "FoundLocation";
  return kSwitchRead + std::vector<Step>(row.begin(), row.end() - 1) + location + std::vector<Step>{row.back()};
}

Member inventSearch(bool longForm) {
  Member m = member<Invent>(longForm ? "Invent.Search, long form" : "Invent.Search, short form", Handling::None,
                            u"", inventSteps(), presetInvent,
                            [](Invent& inv) { inv.Search(u"AMX500", u"20", u"P-77", true); }, snapInvent);
  const std::size_t locationFirst = kSwitchRead.size() + 2 + 28 + 1;
  m.nested.push_back({locationFirst, locationFirst + 10, Handling::Standard, u"Location:Search Method"});
  auto make = m.make;
  m.make = [make, longForm](TestDatabase& db) {
    db.setSwitch("89", Variant(std::int32_t{longForm ? 1 : 0}));
    return make(db);
  };
  return m;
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
                                     {{Op::RecordsetOpen}, {Op::FieldRead}, {Op::RecordsetClose}}, {},
                                     [m = n.member](ChargeSlip& c) { (void)(c.*m)(); }));
  // A failed update must not have moved any counter.
  for (const auto& u : updates)
    out.push_back(member<ChargeSlip>(std::string("ChargeSlip.") + u.name, Handling::Standard,
                                     u"ChargeSlip:" + fromUtf8(u.name) + u" Method", {{Op::Execute}}, {},
                                     [m = u.member](ChargeSlip& c) { (c.*m)(); },
                                     [](ChargeSlip&) { return snapCounters(); }));
  return out;
}

Member initConnect() {
  Member m;
  m.name = "clsDrug.InitConnect";
  m.handling = Handling::Reraise;
  m.source = u"Quillwort.clsDrug.InitConnect";
  m.steps = {{Op::ConnectionOpen, "State"}};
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
  all.push_back(member<Location>("Location.Search", Handling::Standard, u"Location:Search Method",
                                 locationSteps(), presetLocation, [](Location& l) { l.Search(u"20"); },
                                 [](Location& l) { return snapLocation(l); }));
  all.push_back(member<Classification>(
      "Classification.Search", Handling::Standard, u"Classification:Search Method",
      lookup({"ClassificationCode", "Classification", "ClassificationType", "Active"}),
      [](Classification& c) {
        c.setClassificationCode(u"old");
        c.setClassification(u"old");
        c.setClassificationType(u"old");
        c.setActive(false);
      },
      [](Classification& c) { c.Search(u"ANTI"); },
      [](Classification& c) {
        return Snapshot{{"ClassificationCode", c.ClassificationCode()},
                        {"Classification", c.getClassification()},
                        {"ClassificationType", c.ClassificationType()},
                        {"Active", c.Active()}};
      }));
  all.push_back(member<Generic>(
      "Generic.Search", Handling::Reraise, u"Generic.Search",
      lookup({"GenericID", "GenericName", "ClassificationID", "ClassificationName", "Active"}),
      [](Generic& g) {
        g.setGenericID(-1);
        g.setGenericName(u"old");
        g.setClassificationID(-1);
        g.setClassificationName(u"old");
        g.setActive(false);
        g.setDescription(u"kept");
      },
      [](Generic& g) { g.Search(std::int16_t{12}); },
      [](Generic& g) {
        return Snapshot{{"GenericID", g.GenericID()},
                        {"GenericName", g.GenericName()},
                        {"ClassificationID", g.ClassificationID()},
                        {"ClassificationName", g.ClassificationName()},
                        {"Active", g.Active()},
                        {"Description", g.Description()}};
      }));
  all.push_back(inventSearch(false));
  all.push_back(inventSearch(true));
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
  for (const auto& nest : m.nested)
    if (n >= nest.first && n <= nest.last) {
      source = nest.source;
      return nest.handling;
    }
  source = m.source;
  return m.handling;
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
  for (std::size_t i = 0; i < m.steps.size(); ++i)
    if (m.steps[i].stores && property == m.steps[i].stores) return i + 1;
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
    ASSERT_EQ(passed, static_cast<std::int64_t>(m.steps.size())) << "the member's platform operations";
    stored = m.snapshot(*obj);
    for (const Step& s : m.steps) {
      if (!s.stores) continue;
      bool known = false;
      for (std::size_t i = 0; i < fresh.size(); ++i)
        if (fresh[i].first == s.stores) {
          known = true;
          EXPECT_NE(fresh[i].second, stored[i].second) << s.stores << ": the old value must differ from the new";
        }
      EXPECT_TRUE(known) << s.stores << " is not in the snapshot";
    }
  }

  for (std::size_t n = 1; n <= m.steps.size(); ++n) {
    SCOPED_TRACE("failing step " + std::to_string(n) + ", " + opName(m.steps[n - 1].op));
    RefPtr<Object> obj = m.make(db);
    const Snapshot old = m.snapshot(*obj);
    const long live = Object::liveObjects();

    fault::armAt(static_cast<std::int64_t>(n));
    const auto error = errorOf([&] { m.run(*obj, db); });
    const bool fired = fault::fired();
    const Op op = fault::firedOp();
    fault::armAt(0);

    ASSERT_TRUE(fired);
    EXPECT_EQ(op, m.steps[n - 1].op) << opName(op);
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
    m.probe(*obj, db);
  }

  RefPtr<Object> obj = m.make(db);
  fault::armAt(static_cast<std::int64_t>(m.steps.size() + 1));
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
  auto root = makeRef<clsDrug>();
  const long live = Object::liveObjects();
  fault::armAt(1);
  root.reset();
  EXPECT_TRUE(fault::fired());
  EXPECT_EQ(fault::firedOp(), Op::ConnectionClose);
  fault::armAt(0);
  EXPECT_EQ(Object::liveObjects(), live - 3) << "root, connection and list result set";

  auto next = makeRef<clsDrug>();
  EXPECT_EQ(SharedConnection().State(), adStateClosed);
  EXPECT_TRUE(next->InitConnect(db.connectionString()));
  EXPECT_NO_THROW(ReadInvSwitch(u"88"));
}

}  // namespace
}  // namespace quillmere::test
