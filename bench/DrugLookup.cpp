// The item lookup and the patient queries against their floors, and on
// hospitals of three sizes.
//
// SearchDrug, found and warm, sends seven commands: Drug_Info, the generic
// name, the item classification, switch 89, the stock, the location and
// switch 88; its floor runs the same seven statements in one read
// transaction (DrugFloor), the per-statement floor each in its own. Every
// call looks up the next item of a random sequence, as a counter looks up
// whatever the next patient needs. The warnings are on in the database but
// PromptUser is false, so no message is shown, as for a client that looks
// items up in bulk. QuantityIssued sends Drug_IssuedMedicine for the next
// of random postings (patient and item) of ordinary patients.
//
// The size series show that a lookup and a patient query do not grow with
// the hospital: every statement finds its rows through an index (see also
// the query-plan test of the database), and an ordinary patient's history
// has the same size in every hospital, interleaved with everyone else's.
#include "Floor.h"
#include "Session.h"
#include "quillmere/Drug.h"

namespace quillmere::bench {
namespace {

void componentSearchDrug(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  auto drug = makeRef<Drug>();
  Cycle<Text> codes(randomItemTexts(db));
  const Text location = fromUtf8(db.keys.locationCode), idNum = fromUtf8(db.keys.idNum);
  const bool prompt = false, cash = false;
  if (!drug->SearchDrug(codes.next(), location, prompt, idNum, cash)) return state.SkipWithError("item not found");
  for (auto _ : state) benchmark::DoNotOptimize(drug->SearchDrug(codes.next(), location, prompt, idNum, cash));
}

void floorSearchDrug(benchmark::State& state, const BenchDatabase& db, Transactions mode) {
  FloorConnection c(db);
  DrugFloor floor(c, mode);
  DrugRow row;
  const DatabaseKeys& k = db.keys;
  Cycle<std::string> codes(k.randomItems);
  if (!floor.search(codes.next(), k.locationCode, k.idNum, false, row)) return state.SkipWithError("item not found");
  for (auto _ : state) benchmark::DoNotOptimize(floor.search(codes.next(), k.locationCode, k.idNum, false, row));
}

struct PostingTexts {
  Text idNum, drugCode, refNum;
};

std::vector<PostingTexts> postingTexts(const BenchDatabase& db) {
  std::vector<PostingTexts> out;
  for (const Posting& p : db.keys.randomPostings)
    out.push_back({fromUtf8(p.idNum), fromUtf8(p.drugCode), fromUtf8(p.refNum)});
  return out;
}

void componentQuantityIssued(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  auto drug = makeRef<Drug>();
  Cycle<PostingTexts> postings(postingTexts(db));
  const PostingTexts& first = postings.next();
  if (drug->QuantityIssued(first.idNum, first.drugCode) == 0) return state.SkipWithError("nothing issued");
  for (auto _ : state) {
    const PostingTexts& p = postings.next();
    benchmark::DoNotOptimize(drug->QuantityIssued(p.idNum, p.drugCode));
  }
}

void floorQuantityIssued(benchmark::State& state, const BenchDatabase& db) {
  FloorConnection c(db);
  IssuedFloor floor(c);
  Cycle<Posting> postings(db.keys.randomPostings);
  const Posting& first = postings.next();
  if (floor.quantity(first.idNum, first.drugCode) == 0) return state.SkipWithError("nothing issued");
  for (auto _ : state) {
    const Posting& p = postings.next();
    benchmark::DoNotOptimize(floor.quantity(p.idNum, p.drugCode));
  }
}

// A patient's list as a client asks for it, for the next random posting:
// the pending requests of the patient, and the postings of one item.
void componentPatientList(benchmark::State& state, const BenchDatabase& db, bool byItem) {
  useDatabase(db);
  auto drug = makeRef<Drug>();
  Cycle<PostingTexts> postings(postingTexts(db));
  const std::int16_t option = 2;
  const Text none;
  for (auto _ : state) {
    const PostingTexts& p = postings.next();
    RefPtr<Recordset> rs =
        byItem ? drug->ListPostedDrugs(p.idNum, option, p.drugCode) : drug->ListPendingRequests(p.idNum, none);
    benchmark::DoNotOptimize(rs.get());
  }
}

void floorPatientList(benchmark::State& state, const BenchDatabase& db, bool byItem) {
  FloorConnection c(db);
  ListFloor floor(c, byItem ? "Drug_ListPostedDrugs" : "Drug_ListPendingRequestsByStation");
  Cycle<Posting> postings(db.keys.randomPostings);
  RawRows rows;
  for (auto _ : state) {
    const Posting& p = postings.next();
    if (byItem) {
      floor.list({p.idNum, "2", p.drugCode, ""}, rows);
    } else {
      floor.list({p.idNum, "I", "PH", ""}, rows);
    }
    benchmark::DoNotOptimize(rows.rows);
  }
}

const bool registered = [] {
  const std::string large = sizeName(kLargeItems);
  const auto floor = [](Transactions mode) {
    return [mode](benchmark::State& s, const BenchDatabase& db) { floorSearchDrug(s, db, mode); };
  };
  registerOn("Drug.SearchDrug/" + large, kLargeItems, componentSearchDrug);
  registerOn("Drug.SearchDrug/" + large + "/floor", kLargeItems, floor(Transactions::OnePerMember));
  registerOn("Drug.SearchDrug/" + large + "/floor-per-statement", kLargeItems, floor(Transactions::PerStatement));
  addComparison({"Drug.SearchDrug (7 commands)", "Drug.SearchDrug/" + large, "Drug.SearchDrug/" + large + "/floor",
                 Target::Ratio, 1.3});
  addComparison({"  against 7 autocommit statements", "Drug.SearchDrug/" + large,
                 "Drug.SearchDrug/" + large + "/floor-per-statement", Target::Report, 0});
  registerOn("Drug.QuantityIssued/" + large, kLargeItems, componentQuantityIssued);
  registerOn("Drug.QuantityIssued/" + large + "/floor", kLargeItems, floorQuantityIssued);
  addComparison({"Drug.QuantityIssued", "Drug.QuantityIssued/" + large, "Drug.QuantityIssued/" + large + "/floor",
                 Target::Ratio, 1.3});

  struct Series {
    std::string name;
    std::function<void(benchmark::State&, const BenchDatabase&)> component, floor;
  };
  const Series series[] = {
      {"Drug.SearchDrug", componentSearchDrug, floor(Transactions::OnePerMember)},
      {"Drug.QuantityIssued", componentQuantityIssued, floorQuantityIssued},
      {"Drug.ListPostedDrugs(item)", [](auto& s, auto& db) { componentPatientList(s, db, true); },
       [](auto& s, auto& db) { floorPatientList(s, db, true); }},
      {"Drug.ListPendingRequests", [](auto& s, auto& db) { componentPatientList(s, db, false); },
       [](auto& s, auto& db) { floorPatientList(s, db, false); }},
  };
  for (const Series& s : series) {
    std::vector<std::string> names, floors;
    for (std::size_t items : {std::size_t{1000}, std::size_t{10000}, kLargeItems}) {
      const std::string name = "Size/" + s.name + "/" + sizeName(items);
      registerOn(name, items, s.component);
      registerOn(name + "/floor", items, s.floor);
      names.push_back(name);
      floors.push_back(name + "/floor");
    }
    addFlatSeries(s.name + " on 1k / 10k / 100k items", names, 1.2);
    addFlatSeries("  its floor on 1k / 10k / 100k items", floors, 1.2);
  }
  addComparison({"Drug.ListPostedDrugs, one item of a patient", "Size/Drug.ListPostedDrugs(item)/" + large,
                 "Size/Drug.ListPostedDrugs(item)/" + large + "/floor", Target::Ratio, 1.3});
  addComparison({"Drug.ListPendingRequests, one patient", "Size/Drug.ListPendingRequests/" + large,
                 "Size/Drug.ListPendingRequests/" + large + "/floor", Target::Ratio, 1.3});
  return true;
}();

}  // namespace
}  // namespace quillmere::bench
