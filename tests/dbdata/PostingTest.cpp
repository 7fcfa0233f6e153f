// Postings keep the stock consistent: a stock-card entry or a processed
// request moves on hand by its quantity at its location and nowhere else,
// a revoked or processed request leaves the pending list, and a posting
// that is refused changes nothing at all.
#include "DemoFixture.h"

#include <array>
#include <iomanip>

#include "quillmere/Convert.h"

namespace quillmere::test {
namespace {

// The 33 values of Drug_AddStockCard in command order (position 1 first),
// as the component writes them: an issue of 2 AMX500 from the main pharmacy
// to patient 260101.
std::array<Text, 33> stockCardEntry() {
  return {u"PH", u"0004512", u"260101", u"AMX500", u"12/22/2026", u"PH", u"PH10458", u"2", u"2",
          u"9.1", u"pharm.cruz", u"TID", u"", u"D", u"rn.santos", u"20", u"NS3", u"301", u"", u"",
          u"I", u"0", u"1", u"", u"0", u"", u"", u"", u"1", u"1", u"", u"", u""};
}

// The 20 values of Drug_ProcessPending in command order: the demo's
// pending request RF-7001 for 3 CTX1G, issued in full from location 20.
std::array<Text, 20> processedRequest() {
  return {u"PH", u"0004512", u"260101", u"CTX1G", u"12/22/2026", u"PY", u"RF-7001", u"3", u"3", u"3",
          u"315.9", u"pharm.cruz", u"Q8H", u"", u"D", u"rn.santos", u"20", u"NS3", u"301", u"RQ-5230"};
}

template <std::size_t N>
Text command(TextView procedure, const std::array<Text, N>& values) {
  db::CommandText c(procedure);
  for (const Text& v : values) c.text(v);
  return c.str();
}

class PostingTest : public DemoDatabaseTest {
 protected:
  double onHand(TextView location, TextView item) {
    Answer a = query(call(u"Drug_Invent").text(location).text(item).trailingBlank().str());
    return toDouble(a.at(0, u"OnHand"));
  }
  double issued(TextView idNum, TextView item) {
    return toDouble(query(call(u"Drug_IssuedMedicine").text(idNum).text(item).str()).at(0, u"IssuedQuantity"));
  }
  std::size_t pending(TextView station) {
    return query(call(u"Drug_ListPendingRequestsByStation").text(u"").text(u"I").text(u"PH").text(station).str())
        .rows.size();
  }
  // Everything a refused posting could have touched.
  Text fingerprint() {
    return toText(scalar(
        u"SELECT (SELECT count(*) || '/' || max(EntryID) FROM tbStockCard) || ' ' ||"
        u" (SELECT group_concat(OnHand || ':' || QuantityIn || ':' || QuantityOut || ':' || NetAmount, ',')"
        u"    FROM tbStock) || ' ' ||"
        u" (SELECT group_concat(Status || coalesce(QuantityIssued, ''), ',') FROM tbPendingRequest)"));
  }
};

TEST_F(PostingTest, StockCardIssueAndReturnMoveOnHandAtTheirLocationOnly) {
  const double pharmacy = onHand(u"20", u"AMX500");
  const double warehouse = onHand(u"10", u"AMX500");
  const double outpatient = onHand(u"21", u"AMX500");
  const double before = issued(u"260101", u"AMX500");

  post(command(u"Drug_AddStockCard", stockCardEntry()));
  EXPECT_DOUBLE_EQ(onHand(u"20", u"AMX500"), pharmacy - 2);
  EXPECT_DOUBLE_EQ(issued(u"260101", u"AMX500"), before + 2);

  auto ret = stockCardEntry();
  ret[7] = u"0.5";
  ret[22] = u"-1";
  post(command(u"Drug_AddStockCard", ret));
  EXPECT_DOUBLE_EQ(onHand(u"20", u"AMX500"), pharmacy - 1.5);
  EXPECT_DOUBLE_EQ(issued(u"260101", u"AMX500"), before + 1.5);

  auto elsewhere = stockCardEntry();
  elsewhere[15] = u"21";
  elsewhere[7] = u"10";
  post(command(u"Drug_AddStockCard", elsewhere));
  EXPECT_DOUBLE_EQ(onHand(u"21", u"AMX500"), outpatient - 10);
  EXPECT_DOUBLE_EQ(onHand(u"20", u"AMX500"), pharmacy - 1.5);
  EXPECT_DOUBLE_EQ(onHand(u"10", u"AMX500"), warehouse);

  // The running totals and the stock card agree with on hand.
  Answer row = query(u"Inventory.dbo.Drug_Invent '20','AMX500' ");
  EXPECT_DOUBLE_EQ(toDouble(row.at(0, u"QuantityIn")) - toDouble(row.at(0, u"QuantityOut")),
                   toDouble(row.at(0, u"OnHand")));
  EXPECT_EQ(toText(scalar(u"SELECT group_concat(Quantity * PostOrReturn, ' ') FROM tbStockCard"
                          u" WHERE RefNum = 'PH10458' AND LocationCode = '20'")),
            u"2.0 -0.5");
}

// Fractions of a unit add up in the order they were posted, as a hand sum
// of the stock card does: 0.3 + 0.2 + 0.1 is 0.6 in doubles, where the same
// quantities taken smallest first give 0.6000000000000001.
TEST_F(PostingTest, TheIssuedQuantityAddsFractionalPostingsInTheOrderTheyWerePosted) {
  const Text item = toText(scalar(u"SELECT min(DrugCode) FROM tbStock WHERE LocationCode = '20' AND OnHand >= 1"
                                  u" AND DrugCode NOT IN (SELECT DrugCode FROM tbStockCard WHERE IdNum = '260101')"));
  ASSERT_EQ(issued(u"260101", item), 0.0);
  double byHand = 0;
  for (const Text quantity : {u"0.3", u"0.2", u"0.1"}) {
    auto entry = stockCardEntry();
    entry[3] = item;
    entry[7] = quantity;
    post(command(u"Drug_AddStockCard", entry));
    byHand += toDouble(Variant(quantity));
  }
  const double total = issued(u"260101", item);
  EXPECT_EQ(total, byHand) << std::setprecision(17) << total << " against " << byHand;
  EXPECT_EQ(byHand, 0.6);
}

TEST_F(PostingTest, RefusedStockCardEntriesChangeNothing) {
  const struct {
    std::size_t position;  // 1-based, in command order
    const char16_t* value;
    const char* message;
  } cases[] = {
      {4, u"NOSUCH", "Drug_AddStockCard: unknown item code 'NOSUCH'"},
      {16, u"99", "Drug_AddStockCard: unknown stock location '99'"},
      {17, u"ZZ", "Drug_AddStockCard: unknown target location 'ZZ'"},
      {8, u"abc", "Drug_AddStockCard: the quantity is not a number: 'abc'"},
      {8, u"", "Drug_AddStockCard: the quantity is not a number: ''"},
      {8, u"2,5", "Drug_AddStockCard: the quantity is not a number: '2,5'"},
      {8, u"-3", "Drug_AddStockCard: the quantity must not be negative"},
      {8, u"1000000", "Drug_AddStockCard: not enough stock of 'AMX500' at location '20'"},
      {9, u"x", "Drug_AddStockCard: the quantity received is not a number: 'x'"},
      {10, u"", "Drug_AddStockCard: the amount is not a number: ''"},
      {22, u"a", "Drug_AddStockCard: the communication code is not a whole number: 'a'"},
      {23, u"0", "Drug_AddStockCard: the post-or-return code must be 1 (issue) or -1 (return): '0'"},
      {23, u"1.5", "Drug_AddStockCard: the post-or-return code must be 1 (issue) or -1 (return): '1.5'"},
      {25, u"", "Drug_AddStockCard: the dispenser code is not a whole number: ''"},
      {29, u"day", "Drug_AddStockCard: the shift is not a whole number: 'day'"},
      {30, u"yes", "Drug_AddStockCard: the senior citizen code is not a whole number: 'yes'"},
      // Beyond what the server's money columns hold, infinity included.
      {8, u"1e308", "Drug_AddStockCard: the quantity is out of range: '1e308'"},
      {8, u"922337203685478", "Drug_AddStockCard: the quantity is out of range: '922337203685478'"},
      {9, u"1e999", "Drug_AddStockCard: the quantity received is out of range: '1e999'"},
      {10, u"-1e308", "Drug_AddStockCard: the amount is out of range: '-1e308'"},
  };
  const Text before = fingerprint();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto entry = stockCardEntry();
    entry[c.position - 1] = c.value;
    EXPECT_EQ(u8(refusal(command(u"Drug_AddStockCard", entry)).description()).rfind(c.message, 0), 0u);
    EXPECT_EQ(fingerprint(), before);
  }

  // An item the location does not keep.
  auto supply = stockCardEntry();
  supply[3] = u"SYR3";
  EXPECT_EQ(u8(refusal(command(u"Drug_AddStockCard", supply)).description()),
            "Drug_AddStockCard: item 'SYR3' is not stocked at location '20'");
  EXPECT_EQ(fingerprint(), before);
}

TEST_F(PostingTest, ProcessingARequestIssuesItAndTakesItOffThePendingList) {
  const double pharmacy = onHand(u"20", u"CTX1G");
  const double before = issued(u"260101", u"CTX1G");
  ASSERT_EQ(pending(u"NS3"), 3u);

  auto partial = processedRequest();
  partial[8] = u"2.5";  // quantity issued
  post(command(u"Drug_ProcessPending", partial));
  EXPECT_DOUBLE_EQ(onHand(u"20", u"CTX1G"), pharmacy - 2.5);
  EXPECT_DOUBLE_EQ(issued(u"260101", u"CTX1G"), before + 2.5);
  EXPECT_EQ(pending(u"NS3"), 2u);
  EXPECT_EQ(toText(scalar(u"SELECT Status || ' ' || QuantityIssued || ' ' || ClosedBy FROM tbPendingRequest"
                          u" WHERE RefNum = 'RF-7001' AND DrugCode = 'CTX1G'")),
            u"D 2.5 pharm.cruz");

  // Processed once only: the stock stays put the second time.
  const Text after = fingerprint();
  EXPECT_EQ(u8(refusal(command(u"Drug_ProcessPending", processedRequest())).description()),
            "Drug_ProcessPending: no pending request 'RF-7001' for item 'CTX1G'");
  EXPECT_EQ(fingerprint(), after);
}

TEST_F(PostingTest, RefusedRequestsChangeNothing) {
  const struct {
    std::size_t position;
    const char16_t* value;
    const char* message;
  } cases[] = {
      {4, u"NOSUCH", "Drug_ProcessPending: unknown item code 'NOSUCH'"},
      {17, u"99", "Drug_ProcessPending: unknown stock location '99'"},
      {18, u"ZZ", "Drug_ProcessPending: unknown target location 'ZZ'"},
      {7, u"RF-0000", "Drug_ProcessPending: no pending request 'RF-0000' for item 'CTX1G'"},
      {8, u"three", "Drug_ProcessPending: the quantity requested is not a number: 'three'"},
      {9, u"", "Drug_ProcessPending: the quantity issued is not a number: ''"},
      {10, u"1/2", "Drug_ProcessPending: the quantity received is not a number: '1/2'"},
      {11, u"P315", "Drug_ProcessPending: the amount is not a number: 'P315'"},
      {9, u"-1", "Drug_ProcessPending: the quantity issued must not be negative: '-1'"},
      {9, u"100000", "Drug_ProcessPending: not enough stock of 'CTX1G' at location '20'"},
      {8, u"1e308", "Drug_ProcessPending: the quantity requested is out of range: '1e308'"},
      {9, u"-1e999", "Drug_ProcessPending: the quantity issued is out of range: '-1e999'"},
      {10, u"1e308", "Drug_ProcessPending: the quantity received is out of range: '1e308'"},
      {11, u"1e308", "Drug_ProcessPending: the amount is out of range: '1e308'"},
      // The request of another patient, or of another station.
      {3, u"260105", "Drug_ProcessPending: pending request 'RF-7001' for item 'CTX1G' is not for ID number '260105'"},
      {2, u"0015567",
       "Drug_ProcessPending: pending request 'RF-7001' for item 'CTX1G' is not for hospital number '0015567'"},
      {2, u"", "Drug_ProcessPending: pending request 'RF-7001' for item 'CTX1G' is not for hospital number ''"},
      {18, u"NS2", "Drug_ProcessPending: pending request 'RF-7001' for item 'CTX1G' is not from station 'NS2'"},
  };
  const Text before = fingerprint();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto values = processedRequest();
    values[c.position - 1] = c.value;
    EXPECT_EQ(u8(refusal(command(u"Drug_ProcessPending", values)).description()).rfind(c.message, 0), 0u);
    EXPECT_EQ(fingerprint(), before);
  }
  EXPECT_EQ(pending(u"NS3"), 3u);
}

// Returns of values each within range, whose totals would not be: the
// stock never reaches what the server's columns cannot hold.
TEST_F(PostingTest, StockTotalsStayWithinWhatTheServerCanHold) {
  auto ret = stockCardEntry();
  ret[22] = u"-1";
  ret[7] = u"500000000000000";
  // At its average cost that much stock is worth more than a money column holds.
  Text before = fingerprint();
  EXPECT_EQ(u8(refusal(command(u"Drug_AddStockCard", ret)).description()),
            "Drug_AddStockCard: the stock of 'AMX500' at location '20' would leave the range it can hold");
  EXPECT_EQ(fingerprint(), before);

  post(u"UPDATE tbStock SET AverageCost = 0 WHERE DrugCode = 'AMX500'");
  post(command(u"Drug_AddStockCard", ret));
  before = fingerprint();
  EXPECT_EQ(u8(refusal(command(u"Drug_AddStockCard", ret)).description()),
            "Drug_AddStockCard: the stock of 'AMX500' at location '20' would leave the range it can hold");
  EXPECT_EQ(fingerprint(), before);
  // The stock stays finite and answers issues by what is really on hand.
  EXPECT_LT(onHand(u"20", u"AMX500"), 922337203685477.0);
  auto issue = stockCardEntry();
  issue[7] = u"600000000000000";
  EXPECT_EQ(u8(refusal(command(u"Drug_AddStockCard", issue)).description())
                .rfind("Drug_AddStockCard: not enough stock of 'AMX500' at location '20'", 0),
            0u);
}

TEST_F(PostingTest, RevokingTakesEveryItemOfTheRequestOffThePendingList) {
  const Text stock = toText(scalar(u"SELECT group_concat(OnHand, ',') FROM tbStock"));
  ASSERT_EQ(pending(u"NS2"), 2u);
  post(u"Inventory.dbo.Drug_RevokePending 'RF-7003' ,'pharm.ong' ");
  EXPECT_EQ(pending(u"NS2"), 0u);
  EXPECT_EQ(toText(scalar(u"SELECT group_concat(Status || ClosedBy, ',') FROM tbPendingRequest"
                          u" WHERE RefNum = 'RF-7003'")),
            u"Rpharm.ong,Rpharm.ong");
  EXPECT_EQ(toText(scalar(u"SELECT group_concat(OnHand, ',') FROM tbStock")), stock);

  const Text after = fingerprint();
  for (const Text& ref : {Text(u"RF-7003"), Text(u"RF-0000")}) {
    EXPECT_EQ(u8(refusal(u"Inventory.dbo.Drug_RevokePending '" + ref + u"' ,'' ").description()),
              "Drug_RevokePending: no pending request '" + u8(ref) + "'");
  }
  EXPECT_EQ(fingerprint(), after);

  // With the user left out, as a hand-written call may.
  post(u"Inventory.dbo.Drug_RevokePending 'RF-7004'");
  EXPECT_EQ(toText(scalar(u"SELECT Status FROM tbPendingRequest WHERE RefNum = 'RF-7004'")), u"R");
}

}  // namespace
}  // namespace quillmere::test
