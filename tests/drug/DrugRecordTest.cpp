// The Drug record: its initial state, its children and their serials, and
// properties that store exactly what they are given.
#include <gtest/gtest.h>

#include "errors/ErrorHandling.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Convert.h"
#include "quillmere/Drug.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "quillmere/Supplier.h"
#include "quillmere/UnitOfMeasure.h"
#include "support/Printers.h"

namespace quillmere {
namespace {

std::vector<const Object*> childrenOf(const Drug& d) {
  return {d.Supplier().get(), d.Classification().get(), d.UnitOfMeasure().get(),
          d.Invent().get(),   d.ChargeSlip().get(),     d.Generic().get()};
}

TEST(DrugRecord, StartsEmptyWithSixDistinctChildren) {
  auto d = makeRef<Drug>();
  EXPECT_EQ(d->DrugCode(), u"");
  EXPECT_EQ(d->GenericName(), u"");
  EXPECT_EQ(d->ListCost(), 0.0);
  EXPECT_EQ(d->VAT(), 0.0);
  EXPECT_EQ(d->UnitOfMeasureID(), 0);
  EXPECT_EQ(d->ClassificationCode(), 0);
  EXPECT_FALSE(d->FoundInvent());
  EXPECT_FALSE(d->Status());
  EXPECT_FALSE(d->SeniorCitizenDiscounted());

  const auto children = childrenOf(*d);
  for (std::size_t i = 0; i < children.size(); ++i) {
    ASSERT_NE(children[i], nullptr) << "child " << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(children[i], children[j]) << i << " " << j;
  }
}

TEST(DrugRecord, ChildrenTakeTheirSerialsAfterTheDrug) {
  detail::setClassDebugCounter(41);
  auto d = makeRef<Drug>();
  EXPECT_EQ(d->ClassDebugID(), Variant(std::int32_t{42}));
  EXPECT_EQ(toInt32(d->Supplier()->ClassDebugID()), 43);
  EXPECT_EQ(toInt32(d->Classification()->ClassDebugID()), 44);
  EXPECT_EQ(toInt32(d->UnitOfMeasure()->ClassDebugID()), 45);
  EXPECT_EQ(toInt32(d->Invent()->ClassDebugID()), 46);
  // The Invent's Location and that Location's Clinic come between.
  EXPECT_EQ(toInt32(d->Invent()->Location()->ClassDebugID()), 47);
  EXPECT_EQ(toInt32(d->ChargeSlip()->ClassDebugID()), 49);
  EXPECT_EQ(d->ClassDebugID(), Variant(std::int32_t{42}));
  EXPECT_EQ(toInt32(makeRef<Drug>()->ClassDebugID()), 50);
}

TEST(DrugRecord, TwoDrugsShareNoChildren) {
  auto a = makeRef<Drug>();
  auto b = makeRef<Drug>();
  const auto ca = childrenOf(*a);
  const auto cb = childrenOf(*b);
  for (const Object* x : ca)
    for (const Object* y : cb) EXPECT_NE(x, y);
}

TEST(DrugRecord, TextPropertiesStoreEveryUnitUnchanged) {
  struct TextProperty {
    const char* name;
    void (Drug::*set)(const Text&);
    Text (Drug::*get)() const;
  };
  const TextProperty properties[] = {
      {"DrugName", &Drug::setDrugName, &Drug::DrugName},
      {"DrugCode", &Drug::setDrugCode, &Drug::DrugCode},
      {"Description", &Drug::setDescription, &Drug::Description},
      {"Category", &Drug::setCategory, &Drug::Category},
      {"GenericCode", &Drug::setGenericCode, &Drug::GenericCode},
      {"GenericName", &Drug::setGenericName, &Drug::GenericName},
      {"SupplierType", &Drug::setSupplierType, &Drug::SupplierType},
      {"LocationCode", &Drug::setLocationCode, &Drug::LocationCode},
      {"SupplierCode", &Drug::setSupplierCode, &Drug::SupplierCode},
      {"OralOrInjectible", &Drug::setOralOrInjectible, &Drug::OralOrInjectible},
      {"ItemClassification", &Drug::setItemClassification, &Drug::ItemClassification},
      {"ItemClassificationName", &Drug::setItemClassificationName, &Drug::ItemClassificationName},
  };
  static constexpr char16_t raw[] = u"  Amox\0icillin \xD800 ";
  const Text value(raw, std::size(raw) - 1);
  auto d = makeRef<Drug>();
  for (const auto& p : properties) {
    (d.get()->*p.set)(value);
    EXPECT_EQ((d.get()->*p.get)(), value) << p.name;
  }
}

TEST(DrugRecord, NumbersAreStoredWithoutRangeChecks) {
  auto d = makeRef<Drug>();
  d->setListCost(-1e300);
  d->setMarkupIn(0.125);
  d->setClassificationCode(-32768);
  d->setUnitOfMeasureID(32767);
  d->setStatus(true);
  EXPECT_EQ(d->ListCost(), -1e300);
  EXPECT_EQ(d->MarkupIn(), 0.125);
  EXPECT_EQ(d->ClassificationCode(), -32768);
  EXPECT_EQ(d->UnitOfMeasureID(), 32767);
  EXPECT_TRUE(d->Status());
}

// Setting shares the client's object; setting nothing leaves nothing.
template <class T>
void expectSharedAndClearable(Drug& d, RefPtr<T> (Drug::*get)() const,
                              void (Drug::*set)(RefPtr<T>)) {
  auto mine = makeRef<T>();
  (d.*set)(mine);
  EXPECT_EQ((d.*get)().get(), mine.get());
  (d.*set)(nullptr);
  EXPECT_EQ((d.*get)(), nullptr);
}

TEST(DrugRecord, ObjectPropertiesShareTheClientsObjectOrHoldNothing) {
  auto d = makeRef<Drug>();
  expectSharedAndClearable(*d, &Drug::Supplier, &Drug::setSupplier);
  expectSharedAndClearable(*d, &Drug::Classification, &Drug::setClassification);
  expectSharedAndClearable(*d, &Drug::UnitOfMeasure, &Drug::setUnitOfMeasure);
  expectSharedAndClearable(*d, &Drug::Invent, &Drug::setInvent);
  expectSharedAndClearable(*d, &Drug::ChargeSlip, &Drug::setChargeSlip);
  expectSharedAndClearable(*d, &Drug::Generic, &Drug::setGeneric);
}

TEST(DrugRecord, ReleasingTheDrugReleasesChildrenNobodyElseHolds) {
  const long before = Object::liveObjects();
  RefPtr<Invent> kept;
  {
    auto d = makeRef<Drug>();
    kept = d->Invent();
    auto replaced = makeRef<Generic>();
    d->setGeneric(replaced);
  }
  // The Invent outlives its Drug, and so does its Location with its Clinic.
  EXPECT_EQ(Object::liveObjects(), before + 3);
  EXPECT_NE(kept->Location(), nullptr);
  kept.reset();
  EXPECT_EQ(Object::liveObjects(), before);
}

}  // namespace
}  // namespace quillmere
