// The warning code stat of the item lookup, and the prices of the stock
// lookup for a patient and a cash sale.
#include "DemoFixture.h"

#include <cmath>

#include "quillmere/Convert.h"

namespace quillmere::test {
namespace {

Variant statOf(const Answer& a) {
  if (a.rows.size() != 1) throw std::runtime_error("not one row");
  return a.at(0, u"stat");
}

class StockWarningsTest : public DemoDatabaseTest {
 protected:
  Variant stat(TextView item, TextView location = u"20") {
    return statOf(query(call(u"Drug_Info").text(item).text(location).trailingBlank().str()));
  }
  void setStock(TextView item, const std::string& assignments) {
    post(fromUtf8("UPDATE tbStock SET " + assignments + " WHERE LocationCode = '20' AND DrugCode = '") +
         Text(item) + u"'");
  }
};

TEST_F(StockWarningsTest, DemoShowsEveryWarningAtTheMainPharmacy) {
  const struct {
    const char16_t* item;
    Variant stat;
  } cases[] = {
      {u"PHT100", Variant(Text(u"E"))},  // expired and below its level: expiry wins
      {u"HEPB", Variant(Text(u"E"))},     {u"AZI500", Variant(Text(u"A"))},
      {u"CIP500", Variant(Text(u"A"))},   {u"INSR10", Variant(Text(u"A"))},
      {u"ATV20", Variant(Text(u"B"))},    {u"LOS50", Variant(Text(u"B"))},
      {u"OME20", Variant(Text(u"B"))},    {u"AMX500", Variant(Text(u"A"))},
      {u"MET500", Variant::null()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.item));
    EXPECT_EQ(stat(c.item), c.stat);
  }
  EXPECT_EQ(stat(u"PHT100", u"99"), Variant::null());  // no stock at that location
}

TEST_F(StockWarningsTest, StatFollowsTheDatesAndLevelsOfTheStockRow) {
  const struct {
    const char* assignments;
    Variant stat;
  } cases[] = {
      {"ExpiryDate = date('now', 'localtime', '-1 days')", Variant(Text(u"E"))},
      {"ExpiryDate = date('now', 'localtime')", Variant(Text(u"A"))},  // expires today, not yet expired
      {"ExpiryDate = date('now', 'localtime', '+90 days')", Variant(Text(u"A"))},
      {"ExpiryDate = date('now', 'localtime', '+91 days')", Variant::null()},
      {"ExpiryDate = date('now', 'localtime', '+91 days'), OnHand = MinStockLevel - 1", Variant(Text(u"B"))},
      {"ExpiryDate = date('now', 'localtime', '+91 days'), OnHand = MinStockLevel", Variant::null()},
      {"ExpiryDate = date('now', 'localtime', '+30 days'), OnHand = 0", Variant(Text(u"A"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignments);
    setStock(u"AMX500", c.assignments);
    EXPECT_EQ(stat(u"AMX500"), c.stat);
  }
}

TEST_F(StockWarningsTest, TheWarningPeriodIsASetting) {
  ASSERT_EQ(stat(u"CIP500"), Variant(Text(u"A")));  // 30 days to go
  post(u"UPDATE tbInvSetting SET Value = '14' WHERE Name = 'ExpiryWarningDays'");
  EXPECT_EQ(stat(u"CIP500"), Variant::null());
  EXPECT_EQ(stat(u"AZI500"), Variant(Text(u"A")));  // 10 days to go
  post(u"DELETE FROM tbInvSetting WHERE Name = 'ExpiryWarningDays'");
  EXPECT_EQ(stat(u"CIP500"), Variant(Text(u"A")));  // back to 90
}

class PricingTest : public DemoDatabaseTest {
 protected:
  std::pair<double, double> prices(TextView item, TextView idNum, TextView cash) {
    Answer a = query(call(u"Drug_Invent").text(u"20").text(item).text(idNum, u" , ").text(cash, u", ").str());
    return {toDouble(a.at(0, u"SellingPriceIn")), toDouble(a.at(0, u"SellingPriceOut"))};
  }
  double stored(TextView item, const char* column) {
    return toDouble(scalar(fromUtf8(std::string("SELECT ") + column +
                                    " FROM tbStock WHERE LocationCode = '20' AND DrugCode = '") +
                           Text(item) + u"'"));
  }
};

TEST_F(PricingTest, CashFlagAndPatientChooseThePrice) {
  const double in = stored(u"AMX500", "SellingPriceIn");
  const double out = stored(u"AMX500", "SellingPriceOut");
  const double rateB = stored(u"AMX500", "RateB");
  const double counter = stored(u"AMX500", "OPRate");
  auto senior = [](double p) { return std::round(p * 80) / 100; };
  const struct {
    const char16_t* idNum;
    const char16_t* cash;
    double in, out;
  } cases[] = {
      {u"", u"False", in, out},                             // nobody's: the stored prices
      {u"999999", u"False", in, out},                       // unknown patient
      {u"", u"True", counter, counter},                     // cash sale at the counter price
      {u"", u"TRUE", counter, counter},
      {u"260102", u"False", rateB, out},                    // rate class B
      {u"260102", u"True", counter, counter},               // cash: no rate class
      {u"260101", u"False", senior(stored(u"AMX500", "RateA")), senior(out)},  // class A, senior
      {u"260101", u"True", senior(counter), senior(counter)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(Text(c.idNum) + u"/" + c.cash));
    auto [gotIn, gotOut] = prices(u"AMX500", c.idNum, c.cash);
    EXPECT_DOUBLE_EQ(gotIn, c.in);
    EXPECT_DOUBLE_EQ(gotOut, c.out);
  }

  // The two-argument form is the stored prices, and an item without the
  // senior discount keeps its price for a senior citizen.
  Answer plain = query(u"Inventory.dbo.Drug_Invent '20','AMX500' ");
  EXPECT_DOUBLE_EQ(toDouble(plain.at(0, u"SellingPriceIn")), in);
  EXPECT_DOUBLE_EQ(toDouble(plain.at(0, u"SellingPriceOut")), out);
  EXPECT_DOUBLE_EQ(prices(u"DZP5I", u"260101", u"False").second, stored(u"DZP5I", "SellingPriceOut"));
}

}  // namespace
}  // namespace quillmere::test
