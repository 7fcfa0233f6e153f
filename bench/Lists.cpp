// A list method returning 100k rows: its speed and its memory.
//
// Drug.ListPostedDrugs with option 1 for the long-stay patient, who has a
// pharmacy posting of every item of the large database, every tenth row of
// the stock card: 100k rows of 16 columns (5 numbers, 11 texts). The floor
// runs the procedure's two statements in one read transaction through
// SQLite's C interface and holds the rows as a plain program would
// (RawRows: the texts' UTF-16 units in one buffer, every other value as 8
// bytes). A client then walks every row of the returned result set, reading
// each column by its name, as client code does.
//
// The procedure's own statement sets the pace: it reads the long stay's
// postings, scattered over the whole stock card, and joins each to its item,
// work that SQLite does for the floor just the same. The same list and floor
// run again on a hospital that stores the long stay's postings in one block
// (`/together`, the same rows in another order): the layout on which the
// rate of 0.4M rows a second was set, where the table read costs far less.
// The same rows from a pre-joined copy in order show what the list path
// itself delivers.
//
// Memory is counted, not sampled: the program's operator new and delete are
// replaced (Memory.cpp), so the peak of the heap during one call, above its
// level before the call, is exact. It is set against the rows' own size
// (two bytes a text unit, eight a number), the least any holder of those
// rows needs. SQLite's own allocations (its page cache, the sorter of the
// ORDER BY) go through malloc and are read from sqlite3_memory_highwater;
// the floor needs them as much as the component does, and both are shown.
#include <algorithm>
#include <cstdio>

#include "Floor.h"
#include "Session.h"
#include "quillmere/Drug.h"
#include "quillmere/Recordset.h"
#include "root/ModuleData.h"

namespace quillmere::bench {
namespace {

// The rows' own size, read back through the result set.
std::size_t payloadBytes(Recordset& rs) {
  std::size_t bytes = 0;
  const std::int32_t columns = rs.fieldCount();
  for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
    for (std::int32_t c = 0; c < columns; ++c) {
      const Variant v = rs.value(c);
      bytes += v.type() == VarType::Text ? v.text().size() * 2 : 8;
    }
  }
  rs.MoveFirst();
  return bytes;
}

std::string megabytes(std::size_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return buf;
}

struct Peak {
  std::size_t heap = 0;      // operator new, above the level before
  std::size_t retained = 0;  // still held after the call
  std::size_t sqlite = 0;    // SQLite's malloc, above the level before
};

template <class Call>
Peak measure(Call&& call) {
  const auto sqliteBefore = sqlite3_memory_used();
  sqlite3_memory_highwater(1);
  Peak p;
  {
    const HeapCounter::Scope counting;
    call();
    p.heap = static_cast<std::size_t>(std::max<std::int64_t>(HeapCounter::peak(), 0));
    p.retained = static_cast<std::size_t>(std::max<std::int64_t>(HeapCounter::current(), 0));
  }
  p.sqlite = static_cast<std::size_t>(sqlite3_memory_highwater(0) - sqliteBefore);
  return p;
}

// With `walk`, the client then reads every row, every column by its name.
void componentList(benchmark::State& state, const BenchDatabase& db, bool walk) {
  useDatabase(db);
  auto drug = makeRef<Drug>();
  const Text idNum = fromUtf8(db.keys.listIdNum);
  const std::int16_t option = 1;
  RefPtr<Recordset> rs = drug->ListPostedDrugs(idNum, option);
  const auto rows = static_cast<std::int64_t>(rs->RecordCount());
  if (rows != db.keys.listRows) return state.SkipWithError("unexpected row count");
  std::vector<Text> names;
  for (std::int32_t c = 0; c < rs->fieldCount(); ++c) names.push_back(rs->fieldName(c));
  for (auto _ : state) {
    rs = drug->ListPostedDrugs(idNum, option);
    benchmark::DoNotOptimize(rs.get());
    for (; walk && !rs->isEOF(); rs->MoveNext()) {
      for (const Text& name : names) benchmark::DoNotOptimize(rs->value(name));
    }
  }
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  // The memory is that of the rows, the same on either layout: measured on
  // the interleaved one.
  if (walk || db.layout != Layout::Interleaved) return;

  // One more call from an empty result set, measured, on the first run of
  // this benchmark only (the library runs it several times).
  static bool measured = false;
  if (measured) return;
  measured = true;
  rs->Close();
  const Peak p = measure([&] { rs = drug->ListPostedDrugs(idNum, option); });
  const std::size_t raw = payloadBytes(*rs);
  const double ratio = static_cast<double>(p.heap) / static_cast<double>(raw);
  char shown[96];
  std::snprintf(shown, sizeof shown, "%s peak / %s rows = %.2fx", megabytes(p.heap).c_str(), megabytes(raw).c_str(),
                ratio);
  addResult("ListPostedDrugs 100k rows: peak heap", shown, "<= 2.00x", ratio <= 2.0);
  char note[256];
  std::snprintf(note, sizeof note,
                "  list memory: %lld rows, rows' own size %s (%.0f B/row); component peak heap %s, retained %s; "
                "SQLite's own peak +%s",
                static_cast<long long>(rows), megabytes(raw).c_str(), static_cast<double>(raw) / rows,
                megabytes(p.heap).c_str(), megabytes(p.retained).c_str(), megabytes(p.sqlite).c_str());
  addNote(note);
}

void floorList(benchmark::State& state, const BenchDatabase& db) {
  FloorConnection c(db);
  ListFloor floor(c, "Drug_ListPostedDrugs");
  const std::vector<std::string> args = {db.keys.listIdNum, "1", "", ""};
  // Its own note, whichever of the floor and the component runs first (the
  // runs are interleaved at random).
  static bool measured = false;
  if (!measured && db.layout == Layout::Interleaved) {
    measured = true;
    RawRows fresh;
    const Peak p = measure([&] { floor.list(args, fresh); });
    char note[160];
    std::snprintf(note, sizeof note, "  list memory, floor: rows' own size %s, peak heap %s, SQLite's own peak +%s",
                  megabytes(fresh.payloadBytes()).c_str(), megabytes(p.heap).c_str(), megabytes(p.sqlite).c_str());
    addNote(note);
  }
  RawRows rows;
  floor.list(args, rows);
  if (static_cast<std::int64_t>(rows.rows) != db.keys.listRows) return state.SkipWithError("unexpected row count");
  for (auto _ : state) {
    floor.list(args, rows);
    benchmark::DoNotOptimize(rows.texts.data());
  }
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(rows.rows), benchmark::Counter::kIsIterationInvariantRate);
}

// The list path on the pre-joined copy: the Recordset opened on the shared
// connection exactly as a list method opens its result set, reusing it.
void componentFastList(benchmark::State& state, const BenchDatabase& db) {
  useDatabase(db);
  RefPtr<Recordset> rs = makeRef<Recordset>();
  auto open = [&] {
    if (rs->State() > 0) rs->Close();
    rs->setCursorLocation(adUseClient);
    rs->Open(u"Inventory.dbo.Bench_PostedList", &SharedConnection(), adOpenDynamic, adLockReadOnly, -1);
  };
  open();
  const auto rows = static_cast<std::int64_t>(rs->RecordCount());
  if (rows != db.keys.listRows) return state.SkipWithError("unexpected row count");
  for (auto _ : state) open();
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void floorFastList(benchmark::State& state, const BenchDatabase& db) {
  FloorConnection c(db);
  sqlite3_stmt* s = c.procedure("Bench_PostedList").at(0);
  RawRows rows;
  auto list = [&] {
    rows.clear();
    Step step(s);
    for (bool more = step.row(); more; more = step.next()) appendRow(s, rows);
  };
  list();
  if (static_cast<std::int64_t>(rows.rows) != db.keys.listRows) return state.SkipWithError("unexpected row count");
  for (auto _ : state) list();
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(rows.rows), benchmark::Counter::kIsIterationInvariantRate);
}

void registerList(const std::string& name, Layout layout) {
  registerOn(name + "/floor", kLargeItems, layout, floorList);
  registerOn(name, kLargeItems, layout,
             [](benchmark::State& s, const BenchDatabase& db) { componentList(s, db, false); });
}

const bool registered = [] {
  const auto rows = static_cast<double>(kLargeItems);
  const std::string name = "Drug.ListPostedDrugs/" + sizeName(kLargeItems) + "rows";
  // Interleaved, the floor itself stays far below 0.4M rows a second (it
  // reads most of the stock card's pages): the rate is shown, and the
  // component is held to the floor.
  registerList(name, Layout::Interleaved);
  addComparison({"ListPostedDrugs 100k rows: rows per second", name, name + "/floor", Target::Report, 0, rows});
  addComparison({"  the floor's rows per second", name + "/floor", name + "/floor", Target::Report, 0, rows});
  addComparison({"ListPostedDrugs 100k rows: time against floor", name, name + "/floor", Target::Ratio, 1.1});
  registerOn(name + "/walked", kLargeItems,
             [](benchmark::State& s, const BenchDatabase& db) { componentList(s, db, true); });
  addComparison({"  and a client's walk of every row by name", name + "/walked", name, Target::Ratio, 1.3});
  // Together, the layout the 0.4M was set on (a raw program reached 0.43M
  // there), the rate is the target.
  const std::string together = name + "/together";
  registerList(together, Layout::Together);
  addComparison({"Same list, postings together: rows per second", together, together + "/floor", Target::Rate, 0.4e6,
                 rows});
  addComparison({"  the floor's rows per second", together + "/floor", together + "/floor", Target::Report, 0, rows});
  addComparison({"Same list, postings together: against floor", together, together + "/floor", Target::Ratio, 1.1});
  const std::string fast = "List.PreJoined/" + sizeName(kLargeItems) + "rows";
  registerOn(fast + "/floor", kLargeItems, floorFastList);
  registerOn(fast, kLargeItems, componentFastList);
  addComparison({"Same 100k rows pre-joined: rows per second", fast, fast + "/floor", Target::Report, 0, rows});
  addComparison({"Same 100k rows pre-joined: time against floor", fast, fast + "/floor", Target::Report, 0});
  return true;
}();

}  // namespace
}  // namespace quillmere::bench
