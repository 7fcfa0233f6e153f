// Shared pieces of the benchmark program: the generated databases, the
// floor programs' connection, the heap counter and the summary of ratios.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LargeInventory.h"
#include "quillmere/Text.h"

namespace quillmere::bench {

// ---------------------------------------------------------------------------
// Generated Inventory databases (LargeDatabase.cpp)

// A posting of an ordinary patient (not the long stay).
struct Posting {
  std::string idNum, drugCode, refNum;
};

// The keys a benchmark looks up: all exist in the database of that size.
// A benchmark walks the random ones in turn, the component and its floor
// the same sequence, so that neither reads the same pages every call.
struct DatabaseKeys {
  std::vector<std::string> randomItems;  // item codes in random order
  std::vector<Posting> randomPostings;   // postings of ordinary patients, in random order
  std::string drugCode;      // an item in the middle of the item master
  std::string locationCode;  // the main pharmacy, "20"
  std::string idNum;          // a patient with a posting of issuedDrugCode
  std::string issuedDrugCode;
  std::string listIdNum;     // the long-stay patient with one posting per item
  std::int64_t listRows = 0; // that patient's pharmacy postings
};

using hospital::Layout;

struct BenchDatabase {
  std::string path;  // UTF-8
  std::size_t items = 0;
  Layout layout = Layout::Interleaved;
  DatabaseKeys keys;
};

// The database with `items` items (10 locations, every item stocked at each,
// 10 stock-card rows per item) whose long stay's postings lie as `layout`
// says, made on first use and kept under the program's directory for later
// runs.
const BenchDatabase& benchDatabase(std::size_t items, Layout layout = Layout::Interleaved);

// A copy of that database for the benchmarks that write, made afresh once
// per run, so that the kept databases stay as generated.
const BenchDatabase& scratchDatabase(std::size_t items);

// "Provider=SQLite;Data Source=<path>".
Text connectionString(const BenchDatabase& db);

inline std::string columnText(sqlite3_stmt* s, int i) {
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                     static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

// ---------------------------------------------------------------------------
// Heap accounting (Memory.cpp): while a HeapCounter::Scope is alive, every
// operator new and delete of the program is counted by its usable size.
// Outside one, new and delete go straight to malloc and free: the timed
// benchmarks must not pay for accounting that only the memory figures need
// (the floors allocate little through operator new, the component a lot).

struct HeapCounter {
  // Counting starts at zero when the scope opens: current() is what the
  // heap grew by since (negative when more was freed than allocated),
  // peak() the highest it grew to.
  class Scope {
   public:
    Scope() noexcept;
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
  static std::int64_t current() noexcept;
  static std::int64_t peak() noexcept;
};

// ---------------------------------------------------------------------------
// The summary (main.cpp): pairs of benchmarks whose ratio is printed after
// the run, with the target the ratio must meet.

enum class Target {
  Ratio,       // component / floor at most `limit`
  NsAbove,     // component - floor at most `limit` nanoseconds
  Flat,        // largest / smallest of a series at most `limit`
  Rate,        // rows / component time at least `limit` rows per second
  Report,      // printed, no target
};

struct Comparison {
  std::string title;
  std::string component;  // benchmark names as registered
  std::string floor;
  Target target;
  double limit;
  double rows = 0;  // for Target::Rate, and a Target::Report of the rate
};

void addComparison(Comparison c);
// A series of benchmarks that must cost the same (the sizes of one lookup).
void addFlatSeries(std::string title, std::vector<std::string> names, double limit);

// A line of the summary measured outside the timings (memory), with its
// target already judged.
void addResult(std::string title, std::string shown, std::string target, bool met);

// A note printed under the summary.
void addNote(std::string line);

}  // namespace quillmere::bench
