// The record classes as plain storage: fresh values, let and get of every
// property, the children an object owns, the lookups that do no work, and
// the serial numbers taken at creation.
#include <gtest/gtest.h>

#include <thread>

#include "classes/ClassesFixture.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Clinic.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "quillmere/Supplier.h"
#include "quillmere/UnitOfMeasure.h"
#include "support/MemberWalk.h"

namespace quillmere::test {
namespace {

template <class T>
void expectPlainStorage() {
  SCOPED_TRACE(toUtf8(makeRef<T>()->classInfo()->name));
  auto obj = makeRef<T>();
  ASSERT_FALSE(valueProperties(*obj).empty());
  expectFresh(*obj);
  expectRoundTrips(*obj);
}

TEST(RecordProperties, StartEmptyAndKeepExactlyWhatWasLet) {
  expectPlainStorage<Invent>();
  expectPlainStorage<Location>();
  expectPlainStorage<Clinic>();
  expectPlainStorage<Classification>();
  expectPlainStorage<Generic>();
  expectPlainStorage<Supplier>();
  expectPlainStorage<UnitOfMeasure>();
}

TEST(RecordProperties, TextKeepsEmbeddedNulsAndLoneSurrogates) {
  const Text odd(u"a\0b\xD800 c", 6);
  auto invent = makeRef<Invent>();
  invent->setDrugCode(odd);
  invent->setMacExpiry(odd);
  EXPECT_EQ(invent->DrugCode(), odd);
  EXPECT_EQ(invent->MacExpiry(), odd);
}

TEST(RecordChildren, AFreshInventHoldsAFreshLocationHoldingAFreshClinic) {
  auto invent = makeRef<Invent>();
  RefPtr<Location> location = invent->Location();
  ASSERT_TRUE(location);
  expectFresh(*location);
  RefPtr<Clinic> clinic = location->Clinic();
  ASSERT_TRUE(clinic);
  expectFresh(*clinic);
  EXPECT_EQ(invent->Location(), location) << "a get hands out the held child, not a copy";
}

TEST(RecordChildren, AClientsOwnChildIsSharedAndNothingStaysNothing) {
  auto invent = makeRef<Invent>();
  auto mine = makeRef<Location>();
  invent->setLocation(mine);
  EXPECT_EQ(invent->Location(), mine);
  mine->setLocationCode(u"ER");
  EXPECT_EQ(invent->Location()->LocationCode(), u"ER");
  invent->setLocation(nullptr);
  EXPECT_FALSE(invent->Location());

  auto location = makeRef<Location>();
  auto clinic = makeRef<Clinic>();
  location->setClinic(clinic);
  EXPECT_EQ(location->Clinic(), clinic);
  location->setClinic(nullptr);
  EXPECT_FALSE(location->Clinic());
}

TEST(RecordChildren, ChildOutlivesItsParentWhileTheClientHoldsIt) {
  auto invent = makeRef<Invent>();
  RefPtr<Location> location = invent->Location();
  location->setLocationName(u"Pharmacy");
  const long before = Object::liveObjects();
  invent.reset();
  EXPECT_EQ(Object::liveObjects(), before - 1) << "only the Invent itself goes";
  EXPECT_EQ(location->LocationName(), u"Pharmacy");
  EXPECT_EQ(location->refCount(), 1);

  // With no client reference the parent takes its whole tree with it.
  const long withTree = Object::liveObjects();
  invent = makeRef<Invent>();
  EXPECT_EQ(Object::liveObjects(), withTree + 3);
  invent.reset();
  EXPECT_EQ(Object::liveObjects(), withTree);
}

TEST(RecordLookups, PlaceholdersAnswerNothingAndChangeNothing) {
  auto invent = makeRef<Invent>();
  invent->setDrugCode(u"AMX");
  EXPECT_FALSE(invent->List());
  EXPECT_FALSE(invent->List(u"AMX"));
  EXPECT_EQ(invent->DrugCode(), u"AMX");

  auto clinic = makeRef<Clinic>();
  clinic->setClinicCode(u"C1");
  EXPECT_FALSE(clinic->Search(u"C1"));
  EXPECT_EQ(clinic->ClinicCode(), u"C1");
  EXPECT_EQ(clinic->ClinicName(), u"");

  auto supplier = makeRef<Supplier>();
  supplier->setSupplierCode(u"S1");
  EXPECT_FALSE(supplier->List());
  EXPECT_FALSE(supplier->List(u"S"));
  EXPECT_FALSE(supplier->Search(u"S1"));
  EXPECT_EQ(supplier->SupplierCode(), u"S1");
  EXPECT_EQ(supplier->SupplierName(), u"");

  auto unit = makeRef<UnitOfMeasure>();
  unit->setUnitOfMeasure(u"box");
  const std::int16_t id = 4;
  EXPECT_FALSE(unit->Search(id));
  EXPECT_EQ(unit->getUnitOfMeasure(), u"box");
  EXPECT_EQ(unit->UnitOfMeasureID(), 0);

  EXPECT_FALSE(makeRef<Classification>()->List());
}

TEST(RecordLookups, PlaceholdersTouchNoDatabaseEvenWithoutAConnection) {
  TearDownModuleData();
  CommandTrace trace;
  EXPECT_FALSE(makeRef<Clinic>()->Search(u"x"));
  EXPECT_FALSE(makeRef<Supplier>()->Search(u"x"));
  EXPECT_FALSE(makeRef<UnitOfMeasure>()->Search(std::int16_t{1}));
  EXPECT_FALSE(makeRef<Invent>()->List());
  EXPECT_TRUE(trace.commands().empty());
}

std::int32_t serialOf(const Variant& v) {
  EXPECT_EQ(v.type(), VarType::Int32);
  return v.type() == VarType::Int32 ? v.int32() : 0;
}

TEST(RecordSerials, TakenInCreationOrderParentBeforeChildren) {
  auto supplier = makeRef<Supplier>();
  const std::int32_t first = serialOf(supplier->ClassDebugID());
  auto invent = makeRef<Invent>();
  auto unit = makeRef<UnitOfMeasure>();
  auto generic = makeRef<Generic>();  // carries no serial and takes none
  auto classification = makeRef<Classification>();
  auto slip = makeRef<ChargeSlip>();
  auto clinic = makeRef<Clinic>();

  EXPECT_EQ(serialOf(invent->ClassDebugID()), first + 1);
  EXPECT_EQ(serialOf(invent->Location()->ClassDebugID()), first + 2);
  EXPECT_EQ(serialOf(invent->Location()->Clinic()->ClassDebugID()), first + 3);
  EXPECT_EQ(serialOf(unit->ClassDebugID()), first + 4);
  EXPECT_EQ(serialOf(classification->ClassDebugID()), first + 5);
  EXPECT_EQ(serialOf(slip->ClassDebugID()), first + 6);
  EXPECT_EQ(serialOf(clinic->ClassDebugID()), first + 7);
  EXPECT_EQ(serialOf(invent->ClassDebugID()), first + 1) << "read twice, the same";

  auto replacement = makeRef<Location>();
  invent->setLocation(replacement);
  EXPECT_EQ(serialOf(invent->Location()->ClassDebugID()), first + 8);
}

TEST(RecordSerials, EachThreadCountsFromOne) {
  std::int32_t onThread = 0;
  std::int32_t childOnThread = 0;
  std::thread([&] {
    auto location = makeRef<Location>();
    onThread = serialOf(location->ClassDebugID());
    childOnThread = serialOf(location->Clinic()->ClassDebugID());
  }).join();
  EXPECT_EQ(onThread, 1);
  EXPECT_EQ(childOnThread, 2);
}

TEST(RecordSerials, AnExhaustedCounterFailsCreationWithOverflow) {
  std::int32_t number = 0;
  std::thread([&] {
    detail::setClassDebugCounter(2147483646);
    auto last = makeRef<Clinic>();
    EXPECT_EQ(serialOf(last->ClassDebugID()), 2147483647);
    // The Location's own serial fails before it makes its Clinic, so no
    // half-built object is left behind.
    const long live = Object::liveObjects();
    number = errorOf([] { makeRef<Location>(); }).number();
    EXPECT_EQ(Object::liveObjects(), live);
  }).join();
  EXPECT_EQ(number, kErrOverflow);
}

}  // namespace
}  // namespace quillmere::test
