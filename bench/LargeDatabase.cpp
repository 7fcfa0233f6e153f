// The large Inventory databases the benchmarks run against: generated
// hospitals (hospital/LargeInventory.h) of 1k, 10k and 100k items, and of
// 100k with the long stay's postings stored together, kept under the
// program's directory for later runs, and the keys the benchmarks look up in
// them.
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>

#include "Bench.h"
#include "LargeInventory.h"
#include "Session.h"

namespace quillmere::bench {
namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error("benchmark database: " + what + ": " + (db ? sqlite3_errmsg(db) : "cannot open"));
}

std::vector<std::string> column(sqlite3* db, const char* sql) {
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) fail(db, sql);
  while (sqlite3_step(s) == SQLITE_ROW) out.push_back(columnText(s, 0));
  sqlite3_finalize(s);
  return out;
}

std::filesystem::path dataDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::canonical("/proc/self/exe", ec);
  auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "bench-data";
  std::filesystem::create_directories(dir);
  return dir;
}

DatabaseKeys readKeys(const std::string& path, std::size_t items) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) fail(db, path);
  DatabaseKeys k;
  char code[32];
  std::snprintf(code, sizeof code, "D%06zu", items / 2);
  k.drugCode = code;
  k.locationCode = "20";
  k.listIdNum = "I0000001";
  constexpr const char* kFirstOther = "FROM tbStockCard WHERE IdNum <> 'I0000001' ORDER BY EntryID LIMIT 1";
  k.idNum = column(db, (std::string("SELECT IdNum ") + kFirstOther).c_str()).at(0);
  const std::string issuedItem = column(db, (std::string("SELECT DrugCode ") + kFirstOther).c_str()).at(0);
  k.listRows = std::stoll(
      column(db, "SELECT count(*) FROM tbStockCard WHERE IdNum = 'I0000001' AND SummaryCode = 'PH'").at(0));
  k.issuedDrugCode = issuedItem;

  // Fixed seeds: every run walks the same sequence.
  std::mt19937 random(20261223);
  std::uniform_int_distribution<std::size_t> item(1, items);
  for (int i = 0; i < 4096; ++i) {
    std::snprintf(code, sizeof code, "D%06zu", item(random));
    k.randomItems.emplace_back(code);
  }
  // Ten stock-card rows an item; the long stay's are drawn and passed over,
  // wherever the layout puts them, so the interleaved hospital's sequence
  // stays what it was when it passed over every tenth row.
  std::uniform_int_distribution<std::size_t> row(0, 10 * items - 1);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT IdNum, DrugCode, RefNum FROM tbStockCard WHERE EntryID = ?1", -1, &s,
                         nullptr) != SQLITE_OK)
    fail(db, "postings");
  while (k.randomPostings.size() < 4096) {
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(row(random) + 1));
    if (sqlite3_step(s) == SQLITE_ROW && columnText(s, 0) != k.listIdNum)
      k.randomPostings.push_back({columnText(s, 0), columnText(s, 1), columnText(s, 2)});
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return k;
}

}  // namespace

const BenchDatabase& benchDatabase(std::size_t items, Layout layout) {
  static std::map<std::pair<std::size_t, Layout>, BenchDatabase> made;
  auto it = made.find({items, layout});
  if (it != made.end()) return it->second;

  const std::string path = hospital::largeInventory(dataDirectory(), items, layout).string();
  BenchDatabase db;
  db.path = path;
  db.items = items;
  db.layout = layout;
  db.keys = readKeys(path, items);
  return made.emplace(std::pair{items, layout}, std::move(db)).first->second;
}

const BenchDatabase& scratchDatabase(std::size_t items) {
  static std::map<std::size_t, BenchDatabase> made;
  auto it = made.find(items);
  if (it != made.end()) return it->second;
  const BenchDatabase& source = benchDatabase(items);
  BenchDatabase copy = source;
  copy.path = (dataDirectory() / ("scratch-" + sizeName(items) + ".db")).string();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(copy.path + suffix);
  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  if (sqlite3_open_v2(source.path.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) fail(from, source.path);
  if (sqlite3_open(copy.path.c_str(), &to) != SQLITE_OK) fail(to, copy.path);
  sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
  const bool copied = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
  sqlite3_backup_finish(b);
  // A copy made by backup has the source's journal mode only in its header.
  const bool wal = copied && sqlite3_exec(to, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(to);
  sqlite3_close(from);
  if (!wal) throw std::runtime_error("benchmark database: cannot copy " + source.path);
  return made.emplace(items, std::move(copy)).first->second;
}

Text connectionString(const BenchDatabase& db) {
  return u"Provider=SQLite;Data Source=" + fromUtf8(db.path);
}

}  // namespace quillmere::bench
