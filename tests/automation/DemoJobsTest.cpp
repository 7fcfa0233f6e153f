// The main jobs of a client, driven by name against the demo database: the
// same steps a script takes after CreateObject("Quillmere.clsDrug").
#include <gtest/gtest.h>

#include <vector>

#include "quillmere/Automation.h"
#include "quillmere/Convert.h"
#include "quillmere/DemoDatabase.h"
#include "support/TestDatabase.h"

namespace quillmere::automation {
namespace {

constexpr auto kCall = InvokeKind::Method | InvokeKind::PropertyGet;

class DemoJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto path = dir.path() / "inventory.db";
    createDemoDatabase(path.string());
    root = createObject(u"Quillmere.clsDrug");
    ASSERT_EQ(get(root, u"InitConnect", {Variant(u"Provider=SQLite;Data Source=" +
                                                 fromUtf8(path.string()))}),
              Variant(true));
    drug = object(get(root, u"Drug"));
  }

  static Variant get(const RefPtr<Object>& obj, const char16_t* name,
                     std::initializer_list<Argument> args = {}) {
    return callByName(*obj, name, kCall, args);
  }
  static RefPtr<Object> object(const Variant& v) {
    EXPECT_EQ(v.type(), VarType::Object);
    return v.type() == VarType::Object ? v.object() : RefPtr<Object>();
  }

  test::TempDirectory dir;
  RefPtr<Object> root;
  RefPtr<Object> drug;
};

TEST_F(DemoJobs, AnItemLookupFillsTheDrugAndItsChildren) {
  ASSERT_EQ(get(drug, u"SearchDrug", {Variant(u"AMX500")}), Variant(true));
  EXPECT_EQ(get(drug, u"DrugCode"), Variant(u"AMX500"));
  EXPECT_EQ(get(object(get(drug, u"Generic")), u"GenericName"), Variant(u"Amoxicillin"));
  EXPECT_EQ(get(drug, u"FoundInvent"), Variant(true));
  RefPtr<Object> invent = object(get(drug, u"Invent"));
  EXPECT_GT(toDouble(get(invent, u"StockOnHand")), 0.0);
  EXPECT_EQ(get(object(get(invent, u"Location")), u"LocationCode"), Variant(u"20"));
  EXPECT_EQ(get(drug, u"SearchDrug", {Variant(u"NO-SUCH-ITEM")}), Variant(false));
}

TEST_F(DemoJobs, APatientsUnitDosesAreWalkedByColumnName) {
  RefPtr<Object> rs = object(get(drug, u"ListUnitDose", {Variant(u"260101")}));
  std::vector<Text> codes;
  for (; !toBool(get(rs, u"EOF")); get(rs, u"MoveNext")) {
    EXPECT_EQ(valueOf(get(rs, u"Fields", {Variant(u"IdNum")})), Variant(u"260101"));
    codes.push_back(toText(valueOf(get(rs, u"Fields", {Variant(u"DrugCode")}))));
  }
  EXPECT_FALSE(codes.empty());
  EXPECT_EQ(get(rs, u"RecordCount"), Variant(static_cast<std::int32_t>(codes.size())));
}

TEST_F(DemoJobs, DocumentNumbersAdvance) {
  RefPtr<Object> slip = object(get(drug, u"ChargeSlip"));
  EXPECT_EQ(get(slip, u"CurrentCashChargeSlip"), Variant(u"PH8821"));
  EXPECT_EQ(get(slip, u"NextCashChargeSlip"), Variant(u"C8822M"));
  get(slip, u"UpdateCashChargeSlip");
  EXPECT_EQ(get(slip, u"CurrentCashChargeSlip"), Variant(u"PH8822"));
  EXPECT_EQ(get(slip, u"NextCashChargeSlip"), Variant(u"C8823M"));
}

}  // namespace
}  // namespace quillmere::automation
