// Postings against the demo database: what they post moves the stock that
// the item lookup reports next, and a processed or revoked request leaves
// the pending list.
#include <gtest/gtest.h>

#include "DrugFixture.h"
#include "quillmere/Convert.h"
#include "quillmere/DemoDatabase.h"
#include "quillmere/Invent.h"
#include "quillmere/clsDrug.h"

namespace quillmere::test {
namespace {

class DemoDatabaseTest : public ::testing::Test {
 public:
  void SetUp() override {
    const std::string path = (dir.path() / "Inventory.db").string();
    createDemoDatabase(path);
    root = makeRef<clsDrug>();
    ASSERT_TRUE(root->InitConnect(u"Provider=SQLite;Data Source=" + fromUtf8(path)));
    drug = root->Drug();
  }

  // On hand of the item at the main pharmacy, as the item lookup reports it.
  double onHand(const Text& item) {
    EXPECT_TRUE(drug->SearchDrug(item, u"20"));
    EXPECT_TRUE(drug->FoundInvent());
    return drug->Invent()->StockOnHand();
  }

  // The items of the pending list of a patient at a station, as "ref/item".
  std::vector<Text> pending(const Text& idNum, const Text& station) {
    std::vector<Text> items;
    RefPtr<Recordset> list = drug->ListPendingRequests(idNum, station);
    for (; !list->isEOF(); list->MoveNext())
      items.push_back(toText(list->value(u"RefNum")) + u"/" + toText(list->value(u"DrugCode")));
    return items;
  }

  void issue(const Text& item, double quantity, std::int16_t postOrReturn) {
    drug->AppendStockCard(u"0004512", u"260101", item, u"12/22/2026", u"CS-0001", quantity, 0,
                          quantity * 0.85, u"ph.reyes", u"Q6H", u"rn.santos", u"20", u"NS3", u"301",
                          1, Variant(u"PH"), u"PH", u"", u"D", u"", u"", u"I", 0, postOrReturn);
  }

  TempDirectory dir;
  RefPtr<clsDrug> root;
  RefPtr<Drug> drug;
};

TEST_F(DemoDatabaseTest, StockCardPostingsMoveTheStockTheLookupReports) {
  const double start = onHand(u"PCM500");
  const double issuedBefore = drug->QuantityIssued(u"260101", u"PCM500");

  issue(u"PCM500", 10, 1);
  EXPECT_EQ(onHand(u"PCM500"), start - 10);
  issue(u"PCM500", 2.5, -1);
  EXPECT_EQ(onHand(u"PCM500"), start - 7.5);
  EXPECT_EQ(drug->QuantityIssued(u"260101", u"PCM500"), issuedBefore + 7.5);

  // More than is on hand is refused and changes nothing.
  const Error e = errorOf([&] { issue(u"PCM500", start, 1); });
  EXPECT_EQ(e.number(), kStandardFailure);
  EXPECT_EQ(e.source(), u"Drug: AppendStockCard Method");
  EXPECT_EQ(onHand(u"PCM500"), start - 7.5);
}

TEST_F(DemoDatabaseTest, ProcessedRequestIssuesStockAndLeavesThePendingList) {
  const std::vector<Text> before{u"RF-7001/CTX1G", u"RF-7001/PCM500"};
  ASSERT_EQ(pending(u"260101", u"NS3"), before);
  const double start = onHand(u"PCM500");

  drug->ProcessRequests(u"0004512", u"260101", u"PCM500", u"12/22/2026", u"RF-7001", 8, 8, 8, 6.8,
                        u"ph.reyes", u"Q6H", u"rn.santos", u"20", u"NS3", u"301", u"RQ-5230",
                        Variant(u"PH"));
  EXPECT_EQ(onHand(u"PCM500"), start - 8);
  EXPECT_EQ(pending(u"260101", u"NS3"), std::vector<Text>{u"RF-7001/CTX1G"});

  // Processing it again finds nothing pending: refused, stock unchanged.
  const Error e = errorOf([&] {
    drug->ProcessRequests(u"0004512", u"260101", u"PCM500", u"12/22/2026", u"RF-7001", 8, 8, 8, 6.8,
                          u"ph.reyes", u"Q6H", u"rn.santos", u"20", u"NS3", u"301", u"RQ-5230");
  });
  EXPECT_EQ(e.source(), u"Drug: ProcessRequest Method");
  EXPECT_EQ(onHand(u"PCM500"), start - 8);

  drug->RevokePendingRequest(u"RF-7001", u"ph.reyes");
  EXPECT_TRUE(pending(u"260101", u"NS3").empty());
}

}  // namespace
}  // namespace quillmere::test
