// Single lookups against their floors: Location.Search, Invent.Search and
// the charge-slip numbers, warm, on the large database.
//
// Each component benchmark calls the member exactly as a client does, on a
// record it keeps between calls. Each floor runs the statements that the
// member's commands run on the database, in the same order, bound to the
// same values, and keeps the columns the member keeps in a plain struct:
//   Location.Search   Drug_Location
//   Invent.Search     switch 89, Drug_Invent (the long form: the switch is
//                     on), Drug_Location, in one read transaction, for the
//                     next item of a random sequence
//   ChargeSlip        Drug_ChargeSlip, one column framed as the member
//                     frames it
#include <string>

#include "Floor.h"
#include "Session.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"

namespace quillmere::bench {
namespace {

void componentLocation(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  auto location = makeRef<Location>();
  const Text code = fromUtf8(db.keys.locationCode);
  if (!location->Search(code)) return state.SkipWithError("location not found");
  for (auto _ : state) benchmark::DoNotOptimize(location->Search(code));
}

void floorLocation(benchmark::State& state, const BenchDatabase& db) {
  FloorConnection c(db);
  LocationFloor floor(c);
  LocationRow row;
  if (!floor.search(db.keys.locationCode, row)) return state.SkipWithError("location not found");
  for (auto _ : state) benchmark::DoNotOptimize(floor.search(db.keys.locationCode, row));
}

void componentInvent(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  auto invent = makeRef<Invent>();
  Cycle<Text> drugs(randomItemTexts(db));
  const Text location = fromUtf8(db.keys.locationCode), idNum = fromUtf8(db.keys.idNum);
  const bool cash = false;
  if (!invent->Search(drugs.next(), location, idNum, cash)) return state.SkipWithError("stock not found");
  for (auto _ : state) benchmark::DoNotOptimize(invent->Search(drugs.next(), location, idNum, cash));
}

void floorInvent(benchmark::State& state, const BenchDatabase& db) {
  FloorConnection c(db);
  InventFloor floor(c, Transactions::OnePerMember);
  InventRow row;
  Cycle<std::string> drugs(db.keys.randomItems);
  if (!floor.search(drugs.next(), db.keys.locationCode, db.keys.idNum, false, row))
    return state.SkipWithError("stock not found");
  for (auto _ : state)
    benchmark::DoNotOptimize(floor.search(drugs.next(), db.keys.locationCode, db.keys.idNum, false, row));
}

void componentCurrentSlip(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  auto slip = makeRef<ChargeSlip>();
  for (auto _ : state) benchmark::DoNotOptimize(slip->CurrentDispensingChargeSlip());
}

void componentNextSlip(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  auto slip = makeRef<ChargeSlip>();
  for (auto _ : state) benchmark::DoNotOptimize(slip->NextDispensingChargeSlip());
}

void floorSlip(benchmark::State& state, const BenchDatabase& db, bool next) {
  FloorConnection c(db);
  ChargeSlipFloor floor(c);
  for (auto _ : state) benchmark::DoNotOptimize(next ? floor.number(0, 1, "PH", "") : floor.number(0, 0, "C", "M"));
}

const bool registered = [] {
  const std::string size = sizeName(kLargeItems);
  struct Pair {
    const char* title;
    std::string name;
    void (*component)(benchmark::State&, const BenchDatabase&);
    std::function<void(benchmark::State&, const BenchDatabase&)> floor;
  };
  const Pair pairs[] = {
      {"Location.Search", "Location.Search", componentLocation, floorLocation},
      {"Invent.Search", "Invent.Search", componentInvent, floorInvent},
      {"ChargeSlip.CurrentDispensingChargeSlip", "ChargeSlip.Current", componentCurrentSlip,
       [](benchmark::State& s, const BenchDatabase& db) { floorSlip(s, db, false); }},
      {"ChargeSlip.NextDispensingChargeSlip", "ChargeSlip.Next", componentNextSlip,
       [](benchmark::State& s, const BenchDatabase& db) { floorSlip(s, db, true); }},
  };
  for (const Pair& p : pairs) {
    const std::string component = p.name + "/" + size, floor = p.name + "/" + size + "/floor";
    registerOn(component, kLargeItems, p.component);
    registerOn(floor, kLargeItems, p.floor);
    addComparison({p.title, component, floor, Target::Ratio, 1.3});
  }
  return true;
}();

}  // namespace
}  // namespace quillmere::bench
