// Postings per second under WAL: Drug.AppendStockCard (Drug_AddStockCard,
// 33 values) against a program doing the same inserts and updates in one
// transaction (PostingFloor).
//
// Both post to a copy of the 10k-item database made for the run, at the
// main pharmacy, alternately an issue and a return of one unit of the next
// item of the random sequence, so that the stock stays where it was. The
// connection settings are the component's, synchronous commits included: a
// posting is on disk when it returns, for the component and the floor
// alike.
#include "Floor.h"
#include "Session.h"
#include "quillmere/Drug.h"

namespace quillmere::bench {
namespace {

constexpr std::size_t kItems = 10000;

void componentPosting(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  auto drug = makeRef<Drug>();
  Cycle<Text> items(randomItemTexts(db));
  std::int16_t postOrReturn = 1;
  const std::int16_t shift = 1, communication = 0, dispenser = 0, senior = 0;
  const Variant revenue(u"PH");
  for (auto _ : state) {
    drug->AppendStockCard(u"H0000042", u"I0000042", items.next(), u"2026-12-23", u"PH9000001", 1.0, 1.0, 12.5,
                          u"pharm.user01", u"BID", u"rn.staff", u"20", u"NS1", u"301", shift, revenue, u"PH",
                          u"IM", u"D", u"", u"RQ-9000001", u"I", communication, postOrReturn, u"", dispenser,
                          u"", u"", u"2026-12-23", senior, u"AC-0000042", u"", u"");
    postOrReturn = static_cast<std::int16_t>(-postOrReturn);
  }
  state.counters["postings/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void floorPosting(benchmark::State& state, const BenchDatabase& db) {
  FloorConnection c(db);
  PostingFloor floor(c);
  Cycle<std::string> items(db.keys.randomItems);
  // The values in the order of the call text, as text, as it carries them.
  std::vector<std::string> values = {"PH", "H0000042", "I0000042", "", "2026-12-23", "PH", "PH9000001", "1",
                                     "1", "12.5", "pharm.user01", "BID", "IM", "D", "rn.staff", "20", "NS1",
                                     "301", "", "RQ-9000001", "I", "0", "1", "", "0", "", "", "2026-12-23",
                                     "1", "0", "AC-0000042", "", ""};
  for (auto _ : state) {
    values[3] = items.next();
    floor.post(values);
    values[22] = values[22] == "1" ? "-1" : "1";
  }
  state.counters["postings/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

const bool registered = [] {
  const std::string name = "Drug.AppendStockCard/" + sizeName(kItems);
  const auto scratch = [](auto body) {
    return [body](benchmark::State& s, const BenchDatabase&) { body(s, scratchDatabase(kItems)); };
  };
  registerOn(name, kItems, scratch(componentPosting));
  registerOn(name + "/floor", kItems, scratch(floorPosting));
  addComparison({"Drug.AppendStockCard (a posting, WAL)", name, name + "/floor", Target::Ratio, 1.2});
  return true;
}();

}  // namespace
}  // namespace quillmere::bench
