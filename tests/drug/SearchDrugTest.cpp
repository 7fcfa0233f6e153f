// SearchDrug against a real embedded database: what one found row fills,
// what a miss leaves alone, the warnings, and where a failure part-way stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "DrugFixture.h"
#include "quillmere/Classification.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "support/MemberWalk.h"
#include "support/RowFixtures.h"

namespace quillmere::test {
namespace {

// Two rows for AMX500: the lookup must read the first only. code is what
// the procedure selects by.
const SqlRow& kItem() {
  static const SqlRow row = boundRow(
                                {
                                    {"Category", "'Antibiotic'"},
                                    {"Description", "'Amoxicillin 500 mg capsule'"},
                                    {"DownTime", "1.5"},
                                    {"DrugCode", "'AMX500'"},
                                    {"DrugName", "'Amoxil'"},
                                    {"Freight", "2.25"},
                                    {"GenericCode", "'12'"},
                                    {"GenericName", "'Amoxicillin'"},
                                    {"ListCost", "10.5"},
                                    {"MarkupIn", "0.1"},
                                    {"MarkupOut", "0.2"},
                                    {"Packing", "100"},
                                    {"SalesTax", "0.12"},
                                    {"Status", "1"},
                                    {"SupplierType", "'L'"},
                                    {"VAT", "0.125"},
                                    {"ClassificationCode", "7"},
                                    {"SupplierCode", "'SUP01'"},
                                    {"OralOrInjectible", "'O'"},
                                    {"UnitOfMeasureCode", "3"},
                                    {"ItemClassification", "'CAP'"},
                                    {"ItemClassificationName", "'Capsules'"},
                                    {"SeniorCitizenDiscounted", "1"},
                                },
                                kItemUpToGeneric, kItemUpToClassification, kItemAfterStock)
                                .plus("code", "'AMX500'")
                                .plus("stat", "NULL");
  return row;
}

const SqlRow& kSecondItem() {
  static const SqlRow row = boundRow(
                                {
                                    {"Category", "'Second'"},
                                    {"Description", "'Second row'"},
                                    {"DownTime", "9"},
                                    {"DrugCode", "'AMX500'"},
                                    {"DrugName", "'Second row'"},
                                    {"Freight", "9"},
                                    {"GenericCode", "'99'"},
                                    {"GenericName", "'Second'"},
                                    {"ListCost", "9"},
                                    {"MarkupIn", "9"},
                                    {"MarkupOut", "9"},
                                    {"Packing", "9"},
                                    {"SalesTax", "9"},
                                    {"Status", "0"},
                                    {"SupplierType", "'S'"},
                                    {"VAT", "9"},
                                    {"ClassificationCode", "9"},
                                    {"SupplierCode", "'SUP99'"},
                                    {"OralOrInjectible", "'S'"},
                                    {"UnitOfMeasureCode", "9"},
                                    {"ItemClassification", "'S'"},
                                    {"ItemClassificationName", "'Second'"},
                                    {"SeniorCitizenDiscounted", "0"},
                                },
                                kItemUpToGeneric, kItemUpToClassification, kItemAfterStock)
                                .plus("code", "'AMX500'")
                                .plus("stat", "'E'");
  return row;
}

// The stock at location 20, a table so that the procedure answers by location.
const SqlRow& kStock() {
  static const SqlRow row = boundRow({
                                                         {"LocationCode", "'20'"},
                                                         {"DrugCode", "'AMX500'"},
                                                         {"ExpiryDate", "46387"},
                                                         {"MarkupIn", "0.1"},
                                                         {"MarkupOut", "0.2"},
                                                         {"Packing", "100"},
                                                         {"NetAmount", "8.5"},
                                                         {"QuantityIn", "500"},
                                                         {"QuantityOut", "380"},
                                                         {"OnHand", "120"},
                                                         {"OnOrder", "0"},
                                                         {"SellingPriceIn", "12"},
                                                         {"SellingPriceOut", "13"},
                                                         {"Status", "'A'"},
                                                         {"AverageCost", "8"},
                                                         {"MinStockLevel", "50"},
                                                         {"UnitOfMeasureCode", "3"},
                                                         {"AdditionalCost", "0"},
                                                         {"BarCode", "'4800001'"},
                                                         {"RateA", "1"},
                                                         {"RateB", "2"},
                                                         {"RateC", "3"},
                                                         {"RateD", "4"},
                                                         {"RateE", "5"},
                                                         {"OPRate", "6"},
                                                         {"MacDiscAmount", "0"},
                                                         {"MacDiscPercent", "0"},
                                                         {"MacExpiryDate", "'12/31/2027'"},
                                                     },
                                     kInventColumns);
  return row;
}

class SearchDrugTest : public DrugFixture {
 public:
  void SetUp() override {
    DrugFixture::SetUp();
    load();
  }

  // A fresh database state and a fresh Drug, for tables of cases.
  void load() {
    db.exec(
        "DROP TABLE IF EXISTS drug_info; DROP TABLE IF EXISTS stock;"
        "DELETE FROM procedures; DELETE FROM tbInvSwitch;");
    db.exec("CREATE TABLE drug_info AS " + kItem().select() + " UNION ALL " + kSecondItem().select());
    db.exec("CREATE TABLE stock AS " + kStock().select() + " UNION ALL " +
            kStock()
                .with("LocationCode", "'30'")
                .with("QuantityIn", "60")
                .with("QuantityOut", "15")
                .with("OnHand", "45")
                .select());
    db.procedure("Drug_Info",
                 "SELECT * FROM drug_info WHERE code = ?1 AND ?2 IS NOT NULL ORDER BY rowid");
    db.procedure("Drug_GenericInfo", genericRow().with("GenericID", "CAST(?1 AS INTEGER)").select());
    db.procedure("Drug_ItemClassInfo",
                 itemClassRow().with("ItemClassName", "'Capsules'").with("ItemClassType", "'O'").select());
    db.procedure("Drug_Invent", "SELECT * FROM stock WHERE LocationCode = ?1 AND DrugCode = ?2");
    db.procedure("Drug_Location", locationRow().with("AllowReceive", "1").with("ClinicCode", "'C1'").select());
    drug = makeRef<Drug>();
  }

  void setColumn(const std::string& column, const std::string& sqlValue) {
    db.exec("UPDATE drug_info SET " + column + " = " + sqlValue + " WHERE rowid = 1");
  }

  RefPtr<Drug> drug;
};

TEST_F(SearchDrugTest, FoundRowFillsTheRecordAndItsChildren) {
  presetAll(*drug, false);
  ASSERT_TRUE(drug->SearchDrug(u"AMX500"));

  EXPECT_EQ(drug->Category(), u"Antibiotic");
  EXPECT_EQ(drug->Description(), u"Amoxicillin 500 mg capsule");
  EXPECT_EQ(drug->DownTime(), 1.5);
  EXPECT_EQ(drug->DrugCode(), u"AMX500");
  EXPECT_EQ(drug->DrugName(), u"Amoxil");
  EXPECT_EQ(drug->Freight(), 2.25);
  EXPECT_EQ(drug->GenericCode(), u"12");
  EXPECT_EQ(drug->GenericName(), u"Amoxicillin");
  EXPECT_EQ(drug->ListCost(), 10.5);
  EXPECT_EQ(drug->MarkupIn(), 0.1);
  EXPECT_EQ(drug->MarkupOut(), 0.2);
  EXPECT_EQ(drug->Packing(), 100.0);
  EXPECT_EQ(drug->SalesTax(), 0.12);
  EXPECT_TRUE(drug->Status());
  EXPECT_EQ(drug->SupplierType(), u"L");
  EXPECT_EQ(drug->VAT(), 0.125);
  EXPECT_EQ(drug->ClassificationCode(), 7);
  EXPECT_EQ(drug->SupplierCode(), u"SUP01");
  EXPECT_EQ(drug->OralOrInjectible(), u"O");
  EXPECT_EQ(drug->UnitOfMeasureID(), 3);
  EXPECT_EQ(drug->ItemClassification(), u"CAP");
  EXPECT_EQ(drug->ItemClassificationName(), u"Capsules");
  EXPECT_TRUE(drug->SeniorCitizenDiscounted());
  EXPECT_TRUE(drug->FoundInvent());
  EXPECT_EQ(drug->LocationCode(), u"old");

  EXPECT_EQ(drug->Generic()->GenericID(), 12);
  EXPECT_EQ(drug->Generic()->ClassificationName(), u"Penicillins");
  EXPECT_EQ(drug->Classification()->ClassificationCode(), u"CAP");
  EXPECT_EQ(drug->Invent()->StockOnHand(), 120.0);
  EXPECT_EQ(drug->Invent()->Location()->LocationName(), u"Main Pharmacy");

  // Supplier, unit of measure and charge slip are not searched.
  const std::vector<Text> expected = {
      u"Inventory.dbo.Drug_Info 'AMX500','20' ", u"Inventory.dbo.Drug_GenericInfo '12'",
      u"Inventory.dbo.Drug_ItemClassInfo 'CAP'", u"Inventory.dbo.Drug_Invent '20','AMX500' ",
      u"Inventory.dbo.Drug_Location '20'",
  };
  EXPECT_EQ(procedureCalls(), expected);
}

TEST_F(SearchDrugTest, NullColumnsGiveZeroOrEmptyText) {
  for (const char* column :
       {"DownTime", "Freight", "ListCost", "MarkupIn", "MarkupOut", "Packing", "SalesTax", "VAT",
        "ClassificationCode", "UnitOfMeasureCode", "Category", "Description", "DrugName",
        "GenericName", "SupplierType", "SupplierCode", "OralOrInjectible", "ItemClassification",
        "ItemClassificationName"})
    setColumn(column, "NULL");
  presetAll(*drug, false);
  ASSERT_TRUE(drug->SearchDrug(u"AMX500"));

  for (auto get : {&Drug::DownTime, &Drug::Freight, &Drug::ListCost, &Drug::MarkupIn,
                   &Drug::MarkupOut, &Drug::Packing, &Drug::SalesTax, &Drug::VAT})
    EXPECT_EQ((drug.get()->*get)(), 0.0);
  EXPECT_EQ(drug->ClassificationCode(), 0);
  EXPECT_EQ(drug->UnitOfMeasureID(), 0);
  for (auto get : {&Drug::Category, &Drug::Description, &Drug::DrugName, &Drug::GenericName,
                   &Drug::SupplierType, &Drug::SupplierCode, &Drug::OralOrInjectible,
                   &Drug::ItemClassification, &Drug::ItemClassificationName})
    EXPECT_EQ((drug.get()->*get)(), u"");
  EXPECT_EQ(drug->Classification()->ClassificationCode(), u"");
}

TEST_F(SearchDrugTest, GenericCodeDecidesTheGenericSearched) {
  struct Case {
    const char* column;
    Text stored;
    std::int16_t searched;
  };
  const Case cases[] = {{"NULL", u"", 0}, {"'12'", u"12", 12}, {"'-3'", u"-3", -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    setColumn("GenericCode", c.column);
    drug->Generic()->setGenericID(777);
    ASSERT_TRUE(drug->SearchDrug(u"AMX500"));
    EXPECT_EQ(drug->GenericCode(), c.stored);
    EXPECT_EQ(drug->Generic()->GenericID(), c.searched);
  }
}

TEST_F(SearchDrugTest, StatusIsReadThroughItsText) {
  struct Case {
    const char* column;
    bool status;
  };
  const Case cases[] = {{"1", true},        {"0", false},   {"'True'", true},
                        {"'false'", false}, {"'-1'", true}, {"2.5", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    setColumn("Status", c.column);
    drug->setStatus(!c.status);
    ASSERT_TRUE(drug->SearchDrug(u"AMX500"));
    EXPECT_EQ(drug->Status(), c.status);
  }
}

TEST_F(SearchDrugTest, StockLookupGetsTheCallersLocationIdNumberAndCashFlag) {
  db.setSwitch("89", Variant(std::int32_t{1}));
  db.procedure("Drug_Invent",
               "SELECT * FROM stock WHERE LocationCode = ?1 AND DrugCode = ?2 "
               "AND ?3 = 'P-001' AND ?4 = 'True'");
  ASSERT_TRUE(drug->SearchDrug(u"AMX500", u"30", false, u"P-001", true));
  EXPECT_TRUE(drug->FoundInvent());
  EXPECT_EQ(drug->Invent()->StockOnHand(), 45.0);
  const auto calls = procedureCalls();
  EXPECT_EQ(calls.front(), u"Inventory.dbo.Drug_Info 'AMX500','30' ");
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      u"Inventory.dbo.Drug_Invent '30','AMX500' , 'P-001', 'True'"),
            calls.end());
}

TEST_F(SearchDrugTest, StockLookupSearchesTheItemCodeOfTheRow) {
  // The procedure may find an item by another code than the one it stores.
  setColumn("code", "'AMOX'");
  ASSERT_TRUE(drug->SearchDrug(u"AMOX"));
  EXPECT_TRUE(drug->FoundInvent());
  EXPECT_EQ(procedureCalls().at(3), u"Inventory.dbo.Drug_Invent '20','AMX500' ");
}

TEST_F(SearchDrugTest, ItemWithoutStockAtTheLocationIsStillFound) {
  drug->setFoundInvent(true);
  EXPECT_TRUE(drug->SearchDrug(u"AMX500", u"40"));
  EXPECT_FALSE(drug->FoundInvent());
  EXPECT_EQ(drug->DrugName(), u"Amoxil");
}

TEST_F(SearchDrugTest, UnknownItemChangesNothingAndReadsNoSwitch) {
  db.setSwitch("88", Variant(std::int32_t{1}));
  setColumn("stat", "'A'");
  ASSERT_TRUE(drug->SearchDrug(u"AMX500", u"20", false));
  trace.clear();

  EXPECT_FALSE(drug->SearchDrug(u"NOPE", u"20", true));
  EXPECT_EQ(drug->DrugName(), u"Amoxil");
  EXPECT_EQ(drug->VAT(), 0.125);
  EXPECT_TRUE(drug->SeniorCitizenDiscounted());
  EXPECT_TRUE(drug->FoundInvent());
  EXPECT_EQ(drug->Generic()->GenericID(), 12);
  EXPECT_EQ(drug->Classification()->ClassificationCode(), u"CAP");
  EXPECT_EQ(drug->Invent()->StockOnHand(), 120.0);
  EXPECT_EQ(trace.commands(), std::vector<Text>{u"Inventory.dbo.Drug_Info 'NOPE','20' "});
  EXPECT_TRUE(messages.empty());
}

TEST_F(SearchDrugTest, WarningFollowsStatPromptAndSwitch) {
  struct Case {
    const char* stat;
    bool prompt;
    std::optional<Variant> switch88;  // nullopt: no row in tbInvSwitch
    std::vector<Text> shown;
  };
  const Variant on(std::int32_t{1});
  const Case cases[] = {
      {"'A'", true, on, {u"Drug is nearly expiring."}},
      {"'B'", true, on, {u"Drug is below stock level."}},
      {"'E'", true, on, {u"Drug has expired."}},
      {"'A'", false, on, {}},
      {"'A'", true, Variant(std::int32_t{0}), {}},
      {"'A'", true, Variant::null(), {}},
      {"'A'", true, std::nullopt, {}},
      {"'a'", true, on, {}},
      {"'X'", true, on, {}},
      {"'A '", true, on, {}},
      {"NULL", true, on, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stat) + (c.prompt ? " prompt" : " no prompt"));
    db.exec("DELETE FROM tbInvSwitch");
    if (c.switch88) db.setSwitch("88", *c.switch88);
    setColumn("stat", c.stat);
    messages.clear();
    trace.clear();

    EXPECT_TRUE(drug->SearchDrug(u"AMX500", u"20", c.prompt));
    EXPECT_EQ(messages, c.shown);
    EXPECT_TRUE(switchRead(u"88"));
  }
}

TEST_F(SearchDrugTest, ReplacedGenericIsTheOneFilled) {
  auto mine = makeRef<Generic>();
  drug->setGeneric(mine);
  ASSERT_TRUE(drug->SearchDrug(u"AMX500"));
  EXPECT_EQ(mine->GenericID(), 12);
  EXPECT_EQ(mine->GenericName(), u"Amoxicillin");
}

// Each case breaks one step; the record shows the steps before it done and
// the one after it not.
TEST_F(SearchDrugTest, FailurePartWayKeepsEarlierStepsAndReachesTheClient) {
  struct Case {
    const char* name;
    std::function<void(SearchDrugTest&)> breakIt;
    std::int32_t number;
    Text source;  // empty: the platform's own, not checked
    std::function<void(const Drug&)> expectState;
  };
  const Case cases[] = {
      {"null Status",
       [](SearchDrugTest& t) { t.setColumn("Status", "NULL"); },
       13,
       {},
       [](const Drug& d) {
         EXPECT_EQ(d.SalesTax(), 0.12);
         EXPECT_EQ(d.SupplierType(), u"old");
       }},
      {"ClassificationCode 40000",
       [](SearchDrugTest& t) { t.setColumn("ClassificationCode", "40000"); },
       6,
       {},
       [](const Drug& d) {
         EXPECT_EQ(d.VAT(), 0.125);
         EXPECT_EQ(d.ClassificationCode(), -1);
         EXPECT_EQ(d.SupplierCode(), u"old");
       }},
      {"Generic set to nothing",
       [](SearchDrugTest& t) { t.drug->setGeneric(nullptr); },
       91,
       {},
       [](const Drug& d) {
         EXPECT_EQ(d.GenericCode(), u"12");
         EXPECT_EQ(d.GenericName(), u"old");
       }},
      {"Classification set to nothing",
       [](SearchDrugTest& t) { t.drug->setClassification(nullptr); },
       91,
       {},
       [](const Drug& d) {
         EXPECT_EQ(d.ItemClassificationName(), u"Capsules");
         EXPECT_FALSE(d.FoundInvent());
       }},
      {"Invent set to nothing",
       [](SearchDrugTest& t) { t.drug->setInvent(nullptr); },
       91,
       {},
       [](const Drug& d) {
         EXPECT_EQ(d.ItemClassificationName(), u"Capsules");
         EXPECT_FALSE(d.FoundInvent());
         EXPECT_FALSE(d.SeniorCitizenDiscounted());
       }},
      {"generic lookup fails",
       [](SearchDrugTest& t) {
         t.db.procedure("Drug_GenericInfo", genericRow()
                                                .with("GenericID", "CAST(?1 AS INTEGER)")
                                                .with("GenericName", "'G'")
                                                .with("ClassificationID", "40000")
                                                .with("ClassificationName", "'C'")
                                                .select());
       },
       6, u"Generic.Search",
       [](const Drug& d) {
         EXPECT_EQ(d.GenericCode(), u"12");
         EXPECT_EQ(d.GenericName(), u"old");
       }},
      {"classification lookup fails",
       [](SearchDrugTest& t) {
         t.db.exec("DELETE FROM procedures WHERE name = 'Drug_ItemClassInfo'");
       },
       kStandardFailure, u"Classification:Search Method",
       [](const Drug& d) {
         EXPECT_EQ(d.ItemClassificationName(), u"Capsules");
         EXPECT_FALSE(d.FoundInvent());
       }},
      {"stock lookup fails",
       [](SearchDrugTest& t) { t.db.exec("UPDATE stock SET Packing = NULL"); },
       94,
       {},
       [](const Drug& d) {
         EXPECT_EQ(d.ItemClassificationName(), u"Capsules");
         EXPECT_FALSE(d.FoundInvent());
       }},
      {"null SeniorCitizenDiscounted",
       [](SearchDrugTest& t) { t.setColumn("SeniorCitizenDiscounted", "NULL"); },
       94,
       {},
       [](const Drug& d) {
         EXPECT_TRUE(d.FoundInvent());
         EXPECT_FALSE(d.SeniorCitizenDiscounted());
       }},
      {"warning without a stat column",
       [](SearchDrugTest& t) {
         t.db.setSwitch("88", Variant(std::int32_t{1}));
         t.db.procedure("Drug_Info",
                        "SELECT Category, Description, DownTime, DrugCode, DrugName, Freight, "
                        "GenericCode, GenericName, ListCost, MarkupIn, MarkupOut, Packing, "
                        "SalesTax, Status, SupplierType, VAT, ClassificationCode, SupplierCode, "
                        "OralOrInjectible, UnitOfMeasureCode, ItemClassification, "
                        "ItemClassificationName, SeniorCitizenDiscounted FROM drug_info "
                        "WHERE code = ?1 AND ?2 IS NOT NULL");
       },
       3265,
       {},
       [](const Drug& d) { EXPECT_TRUE(d.SeniorCitizenDiscounted()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load();
    presetAll(*drug, false);
    c.breakIt(*this);

    const Error e = errorOf([&] { drug->SearchDrug(u"AMX500", u"20", true); });
    EXPECT_EQ(e.number(), c.number) << u8(e.description());
    if (!c.source.empty()) {
      EXPECT_EQ(e.source(), c.source);
    }
    c.expectState(*drug);
    EXPECT_TRUE(messages.empty());
  }
}

TEST_F(SearchDrugTest, FailsThroughThePlatformBeforeTheConnectionIsOpen) {
  TearDownModuleData();
  const Error e = errorOf([&] { drug->SearchDrug(u"AMX500"); });
  EXPECT_EQ(e.number(), adErrInvalidConnection);
  EXPECT_EQ(drug->DrugName(), u"");
}

}  // namespace
}  // namespace quillmere::test
