// The component's own classes against the demo database: the command texts
// they send meet the procedures, and what they read converts.
#include "DemoFixture.h"

#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Convert.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "root/ModuleData.h"

namespace quillmere::test {
namespace {

class ComponentOnDemoTest : public DemoDatabaseTest {
 protected:
  ComponentOnDemoTest() { SharedConnection().Open(connectionString()); }
  ~ComponentOnDemoTest() override { TearDownModuleData(); }
};

TEST_F(ComponentOnDemoTest, StockLookupPricesACashSaleToASeniorCitizen) {
  Answer stored = query(u"SELECT ExpiryDate, OnHand, round(OPRate * 0.8, 2) FROM tbStock"
                        u" WHERE LocationCode = '20' AND DrugCode = 'AMX500'");
  auto invent = makeRef<Invent>();
  ASSERT_TRUE(invent->Search(u"AMX500", u"20", u"260101", true));
  EXPECT_EQ(invent->ExpiryDate(), toDate(stored.rows[0][0]));
  EXPECT_DOUBLE_EQ(invent->StockOnHand(), toDouble(stored.rows[0][1]));
  EXPECT_DOUBLE_EQ(invent->SellingPriceIn(), toDouble(stored.rows[0][2]));
  EXPECT_TRUE(invent->FoundLocation());
  EXPECT_EQ(invent->Location()->LocationName(), u"Main Pharmacy");

  EXPECT_FALSE(invent->Search(u"SYR3", u"20"));
  ASSERT_TRUE(invent->Search(u"SYR3", u"30"));
  EXPECT_EQ(invent->Location()->LocationName(), u"Central Supply Room");
}

TEST_F(ComponentOnDemoTest, ReferenceLookupsFindTheDemoRows) {
  auto generic = makeRef<Generic>();
  std::int16_t id = 12;
  ASSERT_TRUE(generic->Search(id));
  EXPECT_EQ(generic->GenericName(), u"Atorvastatin");
  EXPECT_TRUE(generic->Active());
  id = 16;
  ASSERT_TRUE(generic->Search(id));
  EXPECT_FALSE(generic->Active());

  auto cls = makeRef<Classification>();
  ASSERT_TRUE(cls->Search(u"MED"));
  EXPECT_TRUE(cls->Active());
  ASSERT_TRUE(cls->Search(u"DIS"));
  EXPECT_FALSE(cls->Active());
  EXPECT_FALSE(cls->Search(u"XX"));
}

TEST_F(ComponentOnDemoTest, ChargeSlipNumbersComeFromTheCounters) {
  auto slip = makeRef<ChargeSlip>();
  EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH8821");
  EXPECT_EQ(slip->NextCashChargeSlip(), u"C8822M");
  slip->UpdateCashChargeSlip();
  EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH8822");
  EXPECT_EQ(slip->CurrentDispensingChargeSlip(), u"C10457M");
  EXPECT_EQ(slip->CurrentAdjustmentSlip(), u"AD77");
}

}  // namespace
}  // namespace quillmere::test
