// The large Inventory databases the benchmarks run against: generated
// hospitals (hospital/LargeInventory.h) of 1k, 10k and 100k items, kept
// under the program's directory for later runs, and the keys the
// benchmarks look up in them.
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "Bench.h"
#include "LargeInventory.h"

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
  sqlite3_close(db);
  k.issuedDrugCode = issuedItem;
  return k;
}

}  // namespace

const BenchDatabase& benchDatabase(std::size_t items) {
  static std::map<std::size_t, BenchDatabase> made;
  auto it = made.find(items);
  if (it != made.end()) return it->second;

  const std::string path = hospital::largeInventory(dataDirectory(), items).string();
  BenchDatabase db;
  db.path = path;
  db.items = items;
  db.keys = readKeys(path, items);
  return made.emplace(items, std::move(db)).first->second;
}

Text connectionString(const BenchDatabase& db) {
  return u"Provider=SQLite;Data Source=" + fromUtf8(db.path);
}

}  // namespace quillmere::bench
