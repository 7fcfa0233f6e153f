// Connecting the component to a benchmark database, and benchmark names.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <string>

#include "Bench.h"

namespace quillmere::bench {

// Makes db the database of the thread's shared connection.
void useDatabase(const BenchDatabase& db);
// Tears the root down; the program calls it before it ends.
void closeSession();

// "1k", "10k", "100k".
std::string sizeName(std::size_t items);

// The keys of a benchmark, taken in turn and round again.
template <class T>
class Cycle {
 public:
  explicit Cycle(std::vector<T> keys) : keys_(std::move(keys)) {}
  const T& next() noexcept {
    const T& k = keys_[at_];
    at_ = at_ + 1 == keys_.size() ? 0 : at_ + 1;
    return k;
  }

 private:
  std::vector<T> keys_;
  std::size_t at_ = 0;
};

// The item codes of the database's random sequence, as the component takes
// them (converted before the timing).
std::vector<Text> randomItemTexts(const BenchDatabase& db);

// The database size of the single-lookup comparisons.
inline constexpr std::size_t kLargeItems = 100000;

// Registers a benchmark under a readable name; the body gets the state and
// the database, which is made (or found) when the benchmark first runs, so a
// run filtered to others never generates it, and before the timing starts.
// With repetitions the library also reports their minimum, the run least
// disturbed by the rest of a shared machine, which the summary prefers.
inline void registerOn(const std::string& name, std::size_t items, Layout layout,
                       std::function<void(benchmark::State&, const BenchDatabase&)> body) {
  benchmark::RegisterBenchmark(name.c_str(), [items, layout, body](benchmark::State& state) {
    const BenchDatabase& db = benchDatabase(items, layout);
    body(state, db);
  })->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

inline void registerOn(const std::string& name, std::size_t items,
                       std::function<void(benchmark::State&, const BenchDatabase&)> body) {
  registerOn(name, items, Layout::Interleaved, std::move(body));
}

}  // namespace quillmere::bench
