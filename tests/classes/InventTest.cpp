// The inventory lookup: the two command forms that switch "89" chooses, the
// 28 columns and their conversions, the location lookup after the row, and
// what a failure part way leaves behind.
#include <gtest/gtest.h>

#include <cmath>

#include "classes/ClassesFixture.h"
#include "quillmere/Invent.h"
#include "inventory/InventRow.h"
#include "quillmere/Location.h"
#include "support/MemberWalk.h"

namespace quillmere::test {
namespace {

// The values the checks below expect: literal codes, and texts padded to
// show they are stored as they stand.
const SqlRow& kInventRow() {
  static const SqlRow row = inventRow()
                                .with("LocationCode", "'20'")
                                .with("DrugCode", "'AMX500'")
                                .with("Status", "' A '")
                                .with("BarCode", "' 4800123 '");
  return row;
}

// How many of the row's properties, in the order the lookup stores them,
// hold a new value rather than their preset (presetAll): the boundary
// between stored and not stored.
std::size_t firstUnchangedColumn(Invent& inv) {
  std::vector<bool> unchanged;
  for (const auto& column : kInventColumns) {
    const automation::Member* m = automation::findMember(*inv.classInfo(), column.property);
    unchanged.push_back(sameValue(getProperty(inv, *m), presetValue(m->type)));
  }
  std::size_t first = 0;
  while (first < unchanged.size() && !unchanged[first]) ++first;
  for (std::size_t i = first; i < unchanged.size(); ++i)
    EXPECT_TRUE(unchanged[i]) << "column " << i + 1 << " changed after a failure";
  return first;
}

constexpr std::size_t kRowColumns = std::size(kInventColumns);

class InventSearch : public ClassesTest {
 protected:
  void SetUp() override {
    ClassesTest::SetUp();
    db.procedure("Drug_Invent", kInventRow().select());
    db.procedure("Drug_Location", locationRow().select());
  }

  std::vector<Text> inventCommands() const {
    std::vector<Text> out;
    for (const Text& c : trace.commands())
      if (c.starts_with(u"Inventory.dbo.Drug_Invent")) out.push_back(c);
    return out;
  }
  bool locationConsulted() const {
    for (const Text& c : trace.commands())
      if (c.starts_with(u"Inventory.dbo.Drug_Location")) return true;
    return false;
  }
};

struct FormCase {
  const char* what;
  bool setSwitch;
  Variant switchValue;
  Text drug, location, idNum;
  bool isCash;
  bool defaults;  // call with the drug code only
  Text command;
};

TEST_F(InventSearch, SwitchEightyNineChoosesTheCommandFormOnEveryCall) {
  const FormCase cases[] = {
      {"no switch row, defaults", false, {}, u"AMX", u"", u"", false, true,
       u"Inventory.dbo.Drug_Invent '20','AMX' "},
      {"switch off, ID and cash unused", true, Variant(std::int32_t{0}), u"AMX", u"ER", u"P-1", true,
       false, u"Inventory.dbo.Drug_Invent 'ER','AMX' "},
      {"switch null", true, Variant::null(), u"AMX", u"ER", u"P-1", true, false,
       u"Inventory.dbo.Drug_Invent 'ER','AMX' "},
      {"switch on, defaults", true, Variant(std::int32_t{1}), u"AMX", u"", u"", false, true,
       u"Inventory.dbo.Drug_Invent '20','AMX' , '', 'False'"},
      {"switch on, cash", true, Variant(std::int32_t{-1}), u"AMX", u"ER", u"P-1", true, false,
       u"Inventory.dbo.Drug_Invent 'ER','AMX' , 'P-1', 'True'"},
      {"switch on, quotes doubled, blanks kept", true, Variant(u"True"), u" O'Neil ", u"2'0",
       u"it's", false, false, u"Inventory.dbo.Drug_Invent '2''0',' O''Neil ' , 'it''s', 'False'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setSwitch) {
      if (c.switchValue.isNull())
        db.setSwitchNull("89");
      else
        db.setSwitch("89", c.switchValue);
    }
    trace.clear();
    auto inv = makeRef<Invent>();
    const bool found = c.defaults ? inv->Search(c.drug) : inv->Search(c.drug, c.location, c.idNum, c.isCash);
    EXPECT_TRUE(found);
    EXPECT_EQ(inventCommands(), std::vector<Text>{c.command});
    const auto all = trace.commands();
    ASSERT_GE(all.size(), 2u);
    EXPECT_NE(all[0].find(u"tbInvSwitch"), Text::npos) << "the switch is read before the procedure runs";
    EXPECT_NE(all[0].find(u"'89'"), Text::npos);
  }
}

TEST_F(InventSearch, AFoundRowFillsTheTwentyEightPropertiesThenTheLocation) {
  db.procedure("Drug_Invent", kInventRow().with("LocationCode", "'21'").with("UnitOfMeasureCode", "2.5").select());
  auto inv = makeRef<Invent>();
  presetAll(*inv);
  inv->setFoundLocation(false);
  EXPECT_TRUE(inv->Search(u"AMX500", u"20"));

  EXPECT_EQ(inv->LocationCode(), u"21");
  EXPECT_EQ(inv->DrugCode(), u"AMX500");
  EXPECT_EQ(inv->ExpiryDate(), 46387.0);
  EXPECT_EQ(inv->MarkupIn(), 1.5);
  EXPECT_EQ(inv->MarkupOut(), 2.5);
  EXPECT_EQ(inv->Packing(), 10.0);
  EXPECT_EQ(inv->NetAmount(), 3.25);
  EXPECT_EQ(inv->QuantityIn(), 100.0);
  EXPECT_EQ(inv->QuantityOut(), 40.0);
  EXPECT_EQ(inv->StockOnHand(), 60.0);
  EXPECT_EQ(inv->OnOrder(), 5.0);
  EXPECT_EQ(inv->SellingPriceIn(), 4.75);
  EXPECT_EQ(inv->SellingPriceOut(), 5.75);
  EXPECT_EQ(inv->Status(), u" A ");
  EXPECT_EQ(inv->AverageCost(), 3.5);
  EXPECT_EQ(inv->MinStockLevel(), 12.0);
  EXPECT_EQ(inv->UnitOfMeasureID(), 2);
  EXPECT_EQ(inv->AdditionalCost(), 0.5);
  EXPECT_EQ(inv->BarCode(), u" 4800123 ");
  EXPECT_EQ(inv->RateA(), 1.1);
  EXPECT_EQ(inv->RateB(), 1.2);
  EXPECT_EQ(inv->RateC(), 1.3);
  EXPECT_EQ(inv->RateD(), 1.4);
  EXPECT_EQ(inv->RateE(), 1.5);
  EXPECT_EQ(inv->OPRate(), 1.6);
  EXPECT_EQ(inv->MacDiscAmount(), 0.75);
  EXPECT_EQ(inv->MacDiscPercent(), 0.2);
  EXPECT_EQ(inv->MacExpiry(), u"45000.5") << "held as text, not turned into a date";
  EXPECT_EQ(inv->DrugName(), u"old") << "not a column of the row";
  EXPECT_EQ(inv->UnitOfMeasureName(), u"old");

  EXPECT_TRUE(inv->FoundLocation());
  // The location is looked up under the row's code, not the argument.
  const auto all = trace.commands();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), u"Inventory.dbo.Drug_Location '21'");
  RefPtr<Location> location = inv->Location();
  EXPECT_EQ(location->LocationCode(), u"21");
  EXPECT_EQ(location->LocationName(), u"Main Pharmacy");
  EXPECT_EQ(location->ClinicCode(), u"CL1");
}

TEST_F(InventSearch, AClientsOwnLocationIsTheOneFilled) {
  auto inv = makeRef<Invent>();
  auto mine = makeRef<Location>();
  inv->setLocation(mine);
  EXPECT_TRUE(inv->Search(u"AMX500"));
  EXPECT_EQ(mine->LocationName(), u"Main Pharmacy");
}

TEST_F(InventSearch, NoRowChangesNothingAndLeavesTheLocationAlone) {
  db.procedure("Drug_Invent", kInventRow().select() + " WHERE 0");
  auto inv = makeRef<Invent>();
  presetAll(*inv);
  inv->Location()->setLocationName(u"untouched");
  EXPECT_FALSE(inv->Search(u"AMX500"));
  EXPECT_EQ(firstUnchangedColumn(*inv), 0u);
  EXPECT_TRUE(inv->FoundLocation());
  EXPECT_EQ(inv->Location()->LocationName(), u"untouched");
  EXPECT_FALSE(locationConsulted());
}

TEST_F(InventSearch, OnlyTheFirstOfSeveralRowsIsRead) {
  db.procedure("Drug_Invent", kInventRow().select() + " UNION ALL " +
                                  kInventRow().with("DrugCode", "'SECOND'").with("OnHand", "1").select());
  auto inv = makeRef<Invent>();
  EXPECT_TRUE(inv->Search(u"AMX500"));
  EXPECT_EQ(inv->DrugCode(), u"AMX500");
  EXPECT_EQ(inv->StockOnHand(), 60.0);
}

TEST_F(InventSearch, AKnownItemAtAnUnknownLocationAnswersTrueWithoutLocation) {
  db.procedure("Drug_Location", locationRow().select() + " WHERE 0");
  auto inv = makeRef<Invent>();
  inv->setFoundLocation(true);
  EXPECT_TRUE(inv->Search(u"AMX500"));
  EXPECT_FALSE(inv->FoundLocation());
  EXPECT_EQ(inv->DrugCode(), u"AMX500");
}

TEST_F(InventSearch, UnitOfMeasureCodeRoundsHalfToEven) {
  const std::pair<const char*, std::int16_t> cases[] = {
      {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"2.51", 3}, {"32767", 32767}, {"-32768", -32768}, {"'12'", 12},
  };
  for (const auto& [column, stored] : cases) {
    SCOPED_TRACE(column);
    db.procedure("Drug_Invent", kInventRow().with("UnitOfMeasureCode", column).select());
    auto inv = makeRef<Invent>();
    EXPECT_TRUE(inv->Search(u"AMX500"));
    EXPECT_EQ(inv->UnitOfMeasureID(), stored);
  }
}

struct BadColumnCase {
  const char* column;
  const char* value;
  std::int32_t error;
  std::size_t storedBefore;  // columns stored before the failing one
};

TEST_F(InventSearch, ABadColumnStopsTheRowAndPassesItsOwnErrorOn) {
  const BadColumnCase cases[] = {
      {"LocationCode", "NULL", kErrInvalidUseOfNull, 0},
      {"Packing", "NULL", kErrInvalidUseOfNull, 5},
      {"MarkupIn", "'lots'", kErrTypeMismatch, 3},
      {"ExpiryDate", "'not a date'", kErrTypeMismatch, 2},
      {"UnitOfMeasureCode", "40000", kErrOverflow, 16},
      {"UnitOfMeasureCode", "-32769", kErrOverflow, 16},
      {"MacExpiryDate", "NULL", kErrInvalidUseOfNull, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.value);
    db.procedure("Drug_Invent", kInventRow().with(c.column, c.value).select());
    auto inv = makeRef<Invent>();
    presetAll(*inv);
    trace.clear();
    const long live = Object::liveObjects();
    Error e = errorOf([&] { inv->Search(u"AMX500"); });
    EXPECT_EQ(e.number(), c.error);
    EXPECT_EQ(Object::liveObjects(), live) << "the lookup's own result set is released";
    EXPECT_EQ(firstUnchangedColumn(*inv), c.storedBefore);
    EXPECT_TRUE(inv->FoundLocation());
    EXPECT_FALSE(locationConsulted());
  }
}

TEST_F(InventSearch, AMissingColumnFailsWithThePlatformsError) {
  db.procedure("Drug_Invent", "SELECT ?1 AS LocationCode, ?2 AS DrugCode, ?3 AS IDNum, ?4 AS IsCash");
  auto inv = makeRef<Invent>();
  presetAll(*inv);
  Error e = errorOf([&] { inv->Search(u"AMX"); });
  EXPECT_EQ(e.number(), adErrItemNotFound);
  EXPECT_EQ(firstUnchangedColumn(*inv), 2u);
}

TEST_F(InventSearch, NoLocationChildFailsAfterTheRowIsStored) {
  auto inv = makeRef<Invent>();
  presetAll(*inv);
  inv->setLocation(nullptr);
  Error e = errorOf([&] { inv->Search(u"AMX500"); });
  EXPECT_EQ(e.number(), kErrObjectNotSet);
  EXPECT_EQ(firstUnchangedColumn(*inv), kRowColumns);
  EXPECT_TRUE(inv->FoundLocation()) << "FoundLocation is not set by a failing lookup";
}

TEST_F(InventSearch, TheLocationLookupsOwnFailurePassesThroughUnchanged) {
  db.procedure("Drug_Location", locationRow().with("Status", "NULL").select());
  auto inv = makeRef<Invent>();
  presetAll(*inv);
  inv->setFoundLocation(false);
  Error e = errorOf([&] { inv->Search(u"AMX500"); });
  expectStandardFailure(e, u"Location:Search Method");
  EXPECT_EQ(firstUnchangedColumn(*inv), kRowColumns);
  EXPECT_FALSE(inv->FoundLocation());
  EXPECT_EQ(inv->Location()->LocationName(), u"Main Pharmacy") << "stored before the null column";
}

TEST_F(InventSearch, WithoutAnOpenConnectionThePlatformsErrorReachesTheCaller) {
  closeConnection();
  auto inv = makeRef<Invent>();
  presetAll(*inv);
  Error e = errorOf([&] { inv->Search(u"AMX500"); });
  EXPECT_EQ(e.number(), adErrInvalidConnection) << "no handler of its own: not the general failure";
  EXPECT_EQ(firstUnchangedColumn(*inv), 0u);
}

TEST_F(InventSearch, AMissingProcedureFailsWithThePlatformsError) {
  db.exec("DELETE FROM procedures WHERE name = 'Drug_Invent'");
  auto inv = makeRef<Invent>();
  Error e = errorOf([&] { inv->Search(u"AMX500"); });
  EXPECT_NE(e.number(), kStandardFailure);
  EXPECT_NE(e.number(), 0);
}

}  // namespace
}  // namespace quillmere::test
