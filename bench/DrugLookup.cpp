// The item lookup and the issued quantity against their floors, and the
// item lookup on databases of three sizes.
//
// SearchDrug, found and warm, sends seven commands: Drug_Info, the generic
// name, the item classification, switch 89, the stock, the location and
// switch 88; its floor runs the same seven statements (DrugFloor). The
// warnings are on in the database but PromptUser is false, so no message is
// shown, as for a client that looks items up in bulk. QuantityIssued sends
// Drug_IssuedMedicine for a patient with a posting of the item.
//
// The size series shows that a lookup does not grow with the database: every
// statement of the seven finds its rows through an index (see also the
// query-plan test of the database), so 1k, 10k and 100k items cost the same.
#include "Floor.h"
#include "Session.h"
#include "quillmere/Drug.h"

namespace quillmere::bench {
namespace {

void componentSearchDrug(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  auto drug = makeRef<Drug>();
  const Text code = fromUtf8(db.keys.drugCode), location = fromUtf8(db.keys.locationCode),
             idNum = fromUtf8(db.keys.idNum);
  const bool prompt = false, cash = false;
  if (!drug->SearchDrug(code, location, prompt, idNum, cash)) return state.SkipWithError("item not found");
  for (auto _ : state) benchmark::DoNotOptimize(drug->SearchDrug(code, location, prompt, idNum, cash));
}

void floorSearchDrug(benchmark::State& state, const BenchDatabase& db) {
  FloorConnection c(db);
  DrugFloor floor(c);
  DrugRow row;
  const DatabaseKeys& k = db.keys;
  if (!floor.search(k.drugCode, k.locationCode, k.idNum, false, row)) return state.SkipWithError("item not found");
  for (auto _ : state) benchmark::DoNotOptimize(floor.search(k.drugCode, k.locationCode, k.idNum, false, row));
}

void componentQuantityIssued(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  auto drug = makeRef<Drug>();
  const Text idNum = fromUtf8(db.keys.idNum), item = fromUtf8(db.keys.issuedDrugCode);
  if (drug->QuantityIssued(idNum, item) == 0) return state.SkipWithError("nothing issued");
  for (auto _ : state) benchmark::DoNotOptimize(drug->QuantityIssued(idNum, item));
}

void floorQuantityIssued(benchmark::State& state, const BenchDatabase& db) {
  FloorConnection c(db);
  IssuedFloor floor(c);
  if (floor.quantity(db.keys.idNum, db.keys.issuedDrugCode) == 0) return state.SkipWithError("nothing issued");
  for (auto _ : state) benchmark::DoNotOptimize(floor.quantity(db.keys.idNum, db.keys.issuedDrugCode));
}

const bool registered = [] {
  const std::string large = sizeName(kLargeItems);
  registerOn("Drug.SearchDrug/" + large, kLargeItems, componentSearchDrug);
  registerOn("Drug.SearchDrug/" + large + "/floor", kLargeItems, floorSearchDrug);
  addComparison({"Drug.SearchDrug (7 commands)", "Drug.SearchDrug/" + large, "Drug.SearchDrug/" + large + "/floor",
                 Target::Ratio, 1.3});
  registerOn("Drug.QuantityIssued/" + large, kLargeItems, componentQuantityIssued);
  registerOn("Drug.QuantityIssued/" + large + "/floor", kLargeItems, floorQuantityIssued);
  addComparison({"Drug.QuantityIssued", "Drug.QuantityIssued/" + large, "Drug.QuantityIssued/" + large + "/floor",
                 Target::Ratio, 1.3});

  std::vector<std::string> series, floors;
  for (std::size_t items : {std::size_t{1000}, std::size_t{10000}, kLargeItems}) {
    const std::string name = "Size/Drug.SearchDrug/" + sizeName(items);
    registerOn(name, items, componentSearchDrug);
    registerOn(name + "/floor", items, floorSearchDrug);
    series.push_back(name);
    floors.push_back(name + "/floor");
  }
  addFlatSeries("Drug.SearchDrug on 1k / 10k / 100k items", series, 1.2);
  addFlatSeries("  its floor on 1k / 10k / 100k items", floors, 1.2);
  return true;
}();

}  // namespace
}  // namespace quillmere::bench
