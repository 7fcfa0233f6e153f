// The benchmark program's entry: runs the registered benchmarks, then prints
// every comparison of a component path with its floor and whether it meets
// its target.
//
// Times are CPU time per iteration (user and system: every path here is
// bound by the processor and the system calls of SQLite's locks, and real
// time on a shared machine also counts the other programs that ran in
// between); with --benchmark_repetitions the minimum of the repetitions is
// taken, the run least disturbed by other programs. A comparison whose benchmarks were filtered
// out is left out of the summary.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "Bench.h"
#include "Session.h"

namespace quillmere::bench {
namespace {

std::vector<Comparison>& comparisons() {
  static std::vector<Comparison> list;
  return list;
}

struct FlatSeries {
  std::string title;
  std::vector<std::string> names;
  double limit;
};

std::vector<FlatSeries>& flatSeries() {
  static std::vector<FlatSeries> list;
  return list;
}

struct Result {
  std::string title, shown, target;
  bool met;
};

std::vector<Result>& results() {
  static std::vector<Result> list;
  return list;
}

std::vector<std::string>& notes() {
  static std::vector<std::string> list;
  return list;
}

double toNanoseconds(double t, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return t;
    case benchmark::kMicrosecond: return t * 1e3;
    case benchmark::kMillisecond: return t * 1e6;
    case benchmark::kSecond: return t * 1e9;
  }
  return t;
}

// Remembers each benchmark's time while the console shows the runs.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool aggregate = run.run_type == Run::RT_Aggregate;
      if (aggregate && run.aggregate_name != "min") continue;
      const std::string name = run.run_name.str();
      if (!aggregate && minima_.count(name)) continue;
      // A run timed by hand (a child process's own time) has it as its
      // real time.
      const bool manual = run.run_name.time_type == "manual_time";
      const double ns = toNanoseconds(manual ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime(), run.time_unit);
      (aggregate ? minima_ : singles_)[name] = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool find(const std::string& name, double& ns) const {
    if (auto it = minima_.find(name); it != minima_.end()) return ns = it->second, true;
    if (auto it = singles_.find(name); it != singles_.end()) return ns = it->second, true;
    return false;
  }

 private:
  std::map<std::string, double> minima_, singles_;
};

std::string formatNs(double ns) {
  char buf[32];
  if (ns >= 1e6)
    std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
  else if (ns >= 1e3)
    std::snprintf(buf, sizeof buf, "%.2f us", ns / 1e3);
  else
    std::snprintf(buf, sizeof buf, "%.0f ns", ns);
  return buf;
}

int printSummary(const SummaryReporter& r) {
  int missed = 0;
  std::printf("\n%-46s %12s %12s %10s  %-18s %s\n", "Comparison", "component", "floor", "ratio", "target", "");
  std::printf("%s\n", std::string(110, '-').c_str());
  for (const Comparison& c : comparisons()) {
    double a = 0, b = 0;
    if (!r.find(c.component, a) || !r.find(c.floor, b)) continue;
    char ratio[32], target[32];
    bool met = true;
    switch (c.target) {
      case Target::Ratio:
        std::snprintf(ratio, sizeof ratio, "%.2fx", a / b);
        std::snprintf(target, sizeof target, "<= %.2fx", c.limit);
        met = a / b <= c.limit;
        break;
      case Target::NsAbove:
        std::snprintf(ratio, sizeof ratio, "%+.0f ns", a - b);
        std::snprintf(target, sizeof target, "<= +%.0f ns", c.limit);
        met = a - b <= c.limit;
        break;
      case Target::Rate:
        std::snprintf(ratio, sizeof ratio, "%.2fM/s", c.rows / a * 1e3);
        std::snprintf(target, sizeof target, ">= %.2fM rows/s", c.limit / 1e6);
        met = c.rows / a * 1e9 >= c.limit;
        break;
      default:
        // A reported rate is the component's rows per second.
        if (c.rows > 0)
          std::snprintf(ratio, sizeof ratio, "%.2fM/s", c.rows / a * 1e3);
        else
          std::snprintf(ratio, sizeof ratio, "%.2fx", a / b);
        std::snprintf(target, sizeof target, "(reported)");
        break;
    }
    if (!met) ++missed;
    std::printf("%-46s %12s %12s %10s  %-18s %s\n", c.title.c_str(), formatNs(a).c_str(), formatNs(b).c_str(),
                ratio, target, c.target == Target::Report ? "" : met ? "met" : "MISSED");
  }
  for (const FlatSeries& s : flatSeries()) {
    std::vector<double> times;
    std::string shown;
    for (const std::string& n : s.names) {
      double t = 0;
      if (!r.find(n, t)) break;
      times.push_back(t);
      shown += (shown.empty() ? "" : " / ") + formatNs(t);
    }
    if (times.size() != s.names.size()) continue;
    const double spread = *std::max_element(times.begin(), times.end()) / *std::min_element(times.begin(), times.end());
    char ratio[32], target[32];
    std::snprintf(ratio, sizeof ratio, "%.2fx", spread);
    std::snprintf(target, sizeof target, "max/min <= %.2fx", s.limit);
    const bool met = spread <= s.limit;
    if (!met) ++missed;
    std::printf("%-46s %25s %10s  %-18s %s\n", s.title.c_str(), shown.c_str(), ratio, target, met ? "met" : "MISSED");
  }
  for (const Result& x : results()) {
    if (!x.met) ++missed;
    std::printf("%-46s %36s  %-18s %s\n", x.title.c_str(), x.shown.c_str(), x.target.c_str(), x.met ? "met" : "MISSED");
  }
  for (const std::string& n : notes()) std::printf("%s\n", n.c_str());
  return missed;
}

}  // namespace

void addComparison(Comparison c) { comparisons().push_back(std::move(c)); }
void addFlatSeries(std::string title, std::vector<std::string> names, double limit) {
  flatSeries().push_back({std::move(title), std::move(names), limit});
}
void addNote(std::string line) { notes().push_back(std::move(line)); }
void addResult(std::string title, std::string shown, std::string target, bool met) {
  results().push_back({std::move(title), std::move(shown), std::move(target), met});
}

}  // namespace quillmere::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quillmere::bench::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  quillmere::bench::closeSession();
  const int missed = quillmere::bench::printSummary(reporter);
  benchmark::Shutdown();
  std::printf("\n%s\n", missed ? "Some targets were missed." : "Every target shown was met.");
  return 0;
}
