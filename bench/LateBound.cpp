// Late binding through the dispatcher against the direct C++ calls.
//
// A client that binds late creates the object by ProgID, asks once for the
// dispatch identifier of a member and then invokes it by that identifier:
// the benchmark times the invoke, as a script's loop would repeat it. The
// property get reads Drug.DrugName after a lookup; the method is SearchDrug
// with all five arguments, found and warm. The direct calls are the same
// members on the same object through the C++ class.
#include "Session.h"
#include "quillmere/Automation.h"
#include "quillmere/Drug.h"

namespace quillmere::bench {
namespace {

using automation::Argument;
using automation::InvokeKind;

// A Drug made through the dispatcher's class registry and looked up once.
RefPtr<Drug> lateBoundDrug(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  RefPtr<Object> object = automation::createObject(u"Quillmere.Drug");
  auto* drug = dynamic_cast<Drug*>(object.get());
  if (!drug) {
    state.SkipWithError("Quillmere.Drug cannot be created");
    return {};
  }
  if (!drug->SearchDrug(fromUtf8(db.keys.drugCode), fromUtf8(db.keys.locationCode))) {
    state.SkipWithError("item not found");
    return {};
  }
  return RefPtr<Drug>(drug);
}

void lateGet(benchmark::State& state, const BenchDatabase& db) {
  RefPtr<Drug> drug = lateBoundDrug(state, db);
  if (!drug) return;
  const automation::DispId id = automation::idOfName(*drug, u"DrugName");
  if (id == automation::kDispIdUnknown) return state.SkipWithError("no DrugName member");
  for (auto _ : state) {
    automation::InvokeResult r = automation::invoke(*drug, id, InvokeKind::PropertyGet);
    benchmark::DoNotOptimize(r.value);
  }
}

void directGet(benchmark::State& state, const BenchDatabase& db) {
  RefPtr<Drug> drug = lateBoundDrug(state, db);
  if (!drug) return;
  for (auto _ : state) {
    Text name = drug->DrugName();
    benchmark::DoNotOptimize(name);
  }
}

void lateSearchDrug(benchmark::State& state, const BenchDatabase& db) {
  RefPtr<Drug> drug = lateBoundDrug(state, db);
  if (!drug) return;
  const automation::DispId id = automation::idOfName(*drug, u"SearchDrug");
  if (id == automation::kDispIdUnknown) return state.SkipWithError("no SearchDrug member");
  const Argument args[] = {Argument(fromUtf8(db.keys.drugCode)), Argument(fromUtf8(db.keys.locationCode)),
                           Argument(false), Argument(fromUtf8(db.keys.idNum)), Argument(false)};
  for (auto _ : state) {
    automation::InvokeResult r = automation::invoke(*drug, id, InvokeKind::Method, args);
    if (!r.ok()) return state.SkipWithError("SearchDrug failed through the dispatcher");
    benchmark::DoNotOptimize(r.value);
  }
}

void directSearchDrug(benchmark::State& state, const BenchDatabase& db) {
  RefPtr<Drug> drug = lateBoundDrug(state, db);
  if (!drug) return;
  const Text code = fromUtf8(db.keys.drugCode), location = fromUtf8(db.keys.locationCode),
             idNum = fromUtf8(db.keys.idNum);
  const bool prompt = false, cash = false;
  for (auto _ : state) benchmark::DoNotOptimize(drug->SearchDrug(code, location, prompt, idNum, cash));
}

const bool registered = [] {
  registerOn("LateBound.DrugName/get", kLargeItems, lateGet);
  registerOn("LateBound.DrugName/get/direct", kLargeItems, directGet);
  addComparison({"Late-bound property get (Drug.DrugName)", "LateBound.DrugName/get", "LateBound.DrugName/get/direct",
                 Target::NsAbove, 60});
  registerOn("LateBound.SearchDrug", kLargeItems, lateSearchDrug);
  registerOn("LateBound.SearchDrug/direct", kLargeItems, directSearchDrug);
  addComparison({"Late-bound SearchDrug", "LateBound.SearchDrug", "LateBound.SearchDrug/direct", Target::Report, 0});
  return true;
}();

}  // namespace
}  // namespace quillmere::bench
