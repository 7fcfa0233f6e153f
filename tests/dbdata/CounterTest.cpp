// The document counters: one series advances at a time, by one, whatever
// else is going on.
#include "DemoFixture.h"

#include <thread>

#include "quillmere/Convert.h"

namespace quillmere::test {
namespace {

using Counters = std::vector<double>;

class CounterTest : public DemoDatabaseTest {
 protected:
  Counters counters(Connection& conn) {
    Answer a = query(conn, u"Inventory.dbo.Drug_ChargeSlip");
    EXPECT_EQ(a.rows.size(), 1u);
    Counters values;
    for (const Variant& v : a.rows.at(0)) values.push_back(toDouble(v));
    return values;
  }
  Counters counters() { return counters(*conn_); }
};

TEST_F(CounterTest, DemoCountersStandAtRealisticNumbers) {
  EXPECT_EQ(counters(), (Counters{10457, 312, 8821, 1290, 4410, 956, 77}));
}

TEST_F(CounterTest, EachSeriesCodeAdvancesItsOwnCounterOnly) {
  // Series code -> column of Drug_ChargeSlip, in the order of its columns.
  for (int series = 1; series <= 7; ++series) {
    SCOPED_TRACE(series);
    Counters expected = counters();
    expected[static_cast<std::size_t>(series - 1)] += 1;
    post(u"Inventory.dbo.Drug_UpdateChargeSlip '" + fromUtf8(std::to_string(series)) + u"'");
    EXPECT_EQ(counters(), expected);
  }
}

TEST_F(CounterTest, OtherSeriesCodesAreRefusedAndChangeNothing) {
  const Counters before = counters();
  for (const char16_t* code : {u"0", u"8", u"", u"1 ", u"x", u"12"}) {
    SCOPED_TRACE(u8(code));
    EXPECT_EQ(u8(refusal(Text(u"Inventory.dbo.Drug_UpdateChargeSlip '") + code + u"'").description()),
              "Drug_UpdateChargeSlip: unknown series code '" + u8(code) + "'; the series codes are 1 to 7");
    EXPECT_EQ(counters(), before);
  }
  EXPECT_NE(refusal(u"Inventory.dbo.Drug_UpdateChargeSlip").description(), u"");
  EXPECT_EQ(counters(), before);
}

TEST_F(CounterTest, TwoConnectionsAdvancingOneSeriesLoseNoIncrement) {
  constexpr int kPerThread = 200;
  const Counters before = counters();
  std::vector<std::string> failures(2);
  auto advance = [&](std::size_t k) {
    try {
      RefPtr<Connection> conn = connect();
      for (int i = 0; i < kPerThread; ++i) {
        conn->Execute(u"Inventory.dbo.Drug_UpdateChargeSlip '3'");
        // Read between the writes, as a client asking for the next number does.
        if (i % 10 == 0) counters(*conn);
      }
    } catch (const Error& e) {
      failures[k] = e.what();
    }
  };
  std::thread first(advance, 0), second(advance, 1);
  first.join();
  second.join();
  EXPECT_EQ(failures, (std::vector<std::string>{"", ""}));
  Counters expected = before;
  expected[2] += 2 * kPerThread;
  EXPECT_EQ(counters(), expected);
}

}  // namespace
}  // namespace quillmere::test
