// The floor programs: the best a hand-written program does for the same
// result, straight through SQLite's C interface.
//
// A floor prepares each statement once (the stored body of the procedure,
// or the switch query as the provider adapts it), binds the same values the
// component's call text carries, steps, reads the columns the member keeps
// into plain C++ values and resets. Texts are held as UTF-16, what the
// component hands its clients (a Text, a BSTR), decoded by one hand-written
// loop straight into the string (appendUtf16); a key that the next statement
// binds is bound from the UTF-8 that SQLite handed out. Numbers are int64 or
// double. It opens the database with the component's connection settings,
// and runs the statements of one member inside one read transaction, as a
// program that knows it only reads does.
// What is left between the two is the component's own cost: building and
// parsing call texts, finding the procedure, materialising the answer,
// Variant conversions, property stores.
//
// The per-statement floors (PerStatement) run each statement in autocommit
// instead: the component's structure before it read a member's commands
// from one snapshot, kept as a second reference.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "Bench.h"

namespace quillmere::bench {

// The floor programs' connection: plain SQLite, the way a hand-written
// program would use it.

class FloorConnection {
 public:
  explicit FloorConnection(const BenchDatabase& db);
  ~FloorConnection();
  FloorConnection(const FloorConnection&) = delete;
  FloorConnection& operator=(const FloorConnection&) = delete;

  sqlite3* handle() const noexcept { return db_; }
  // BEGIN and COMMIT, prepared once.
  sqlite3_stmt* begin() const noexcept { return begin_; }
  sqlite3_stmt* commit() const noexcept { return commit_; }
  // The statement of one stored procedure's body, prepared once; the
  // statements of a body with several are returned in order.
  std::vector<sqlite3_stmt*> procedure(const std::string& name);
  sqlite3_stmt* prepare(const std::string& sql);
  void exec(const char* sql);

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> owned_;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
};

// How a floor runs the statements of one member.
enum class Transactions { OnePerMember, PerStatement };

// The read transaction of one member: begun unless one is open already
// (the stock lookup inside the item lookup shares the item's), committed at
// its end.
class ReadTransaction {
 public:
  ReadTransaction(FloorConnection& c, Transactions mode);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  FloorConnection& c_;
  bool began_ = false;
};

// Binds UTF-8 text that outlives the step.
inline void bindText(sqlite3_stmt* s, int i, const std::string& v) {
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}
// As SQLite hands it out: for a key bound by the next statement.
inline void readText(sqlite3_stmt* s, int i, std::string& out) {
  out.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
             static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}
// Decoded, as a result.
void readText(sqlite3_stmt* s, int i, std::u16string& out);

// One step of a prepared statement: true with a row; reset happens when
// the Step ends, so the row's values may be read in between.
class Step {
 public:
  explicit Step(sqlite3_stmt* s);
  ~Step() { sqlite3_reset(s_); }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  bool row() const noexcept { return rc_ == SQLITE_ROW; }
  bool next();

 private:
  sqlite3_stmt* s_;
  int rc_;
};

struct LocationRow {
  std::u16string code, name, status, clinicCode;
  bool dispensing = false, wareHouse = false, allowOrder = false, allowReceive = false;
};

class LocationFloor {
 public:
  explicit LocationFloor(FloorConnection& c);
  bool search(const std::string& code, LocationRow& row);

 private:
  sqlite3_stmt* location_;
};

struct InventRow {
  std::u16string locationCode, drugCode, expiryDate, status, barCode, macExpiry;
  std::string locationKey;  // UTF-8, for the location's lookup
  double markupIn = 0, markupOut = 0, packing = 0, netAmount = 0, quantityIn = 0, quantityOut = 0,
         onHand = 0, onOrder = 0, sellingPriceIn = 0, sellingPriceOut = 0, averageCost = 0,
         minStockLevel = 0, additionalCost = 0, rateA = 0, rateB = 0, rateC = 0, rateD = 0, rateE = 0,
         opRate = 0, macDiscAmount = 0, macDiscPercent = 0;
  std::int64_t unitOfMeasure = 0;
  LocationRow location;
  bool foundLocation = false;
};

// The switch query exactly as the provider runs it for one key.
class SwitchFloor {
 public:
  SwitchFloor(FloorConnection& c, const char* key);
  bool on();

 private:
  sqlite3_stmt* query_;
};

class InventFloor {
 public:
  InventFloor(FloorConnection& c, Transactions mode);
  bool search(const std::string& drug, const std::string& location, const std::string& idNum, bool cash,
              InventRow& row);

 private:
  FloorConnection& c_;
  Transactions mode_;
  SwitchFloor longForm_;
  sqlite3_stmt* invent_;
  LocationFloor location_;
};

// Drug_ChargeSlip: one counter column plus `add`, framed by letters.
class ChargeSlipFloor {
 public:
  explicit ChargeSlipFloor(FloorConnection& c);
  std::string number(int column, std::int64_t add, const char* before, const char* after);

 private:
  sqlite3_stmt* counters_;
};

class IssuedFloor {
 public:
  explicit IssuedFloor(FloorConnection& c);
  double quantity(const std::string& idNum, const std::string& item);

 private:
  sqlite3_stmt* issued_;
};

struct DrugRow {
  std::u16string category, description, drugCode, drugName, genericCode, genericName, supplierType,
      supplierCode, oralOrInjectible, itemClassification, itemClassificationName, stat;
  std::string genericKey, classKey, drugKey;  // UTF-8, for the children's lookups
  double downTime = 0, freight = 0, listCost = 0, markupIn = 0, markupOut = 0, packing = 0, salesTax = 0,
         vat = 0;
  std::int64_t status = 0, classificationCode = 0, unitOfMeasure = 0, seniorCitizenDiscounted = 0;
  // The children the lookup fills.
  std::int64_t genericID = 0, genericClassID = 0, genericStatus = 0;
  std::u16string genericChildName, genericClassName;
  std::u16string itemClassID, itemClassName, itemClassType, itemClassStatus;
  InventRow invent;
  bool foundInvent = false, warningsOn = false;
};

// The seven statements of the item lookup: the item, its generic name, its
// item classification, switch 89, the stock, the location, switch 88.
class DrugFloor {
 public:
  DrugFloor(FloorConnection& c, Transactions mode);
  bool search(const std::string& drug, const std::string& location, const std::string& idNum, bool cash,
              DrugRow& row);

 private:
  FloorConnection& c_;
  Transactions mode_;
  sqlite3_stmt* info_;
  sqlite3_stmt* generic_;
  sqlite3_stmt* itemClass_;
  InventFloor invent_;
  SwitchFloor warnings_;
};

// The rows of a list held the way a plain program would hold them: every
// text as UTF-16 units in one buffer, every other value as 8 bytes.
struct RawRows {
  std::u16string texts;
  std::vector<std::uint32_t> textEnds;  // where each text ends in `texts`
  std::vector<std::uint64_t> numbers;
  std::size_t rows = 0;
  void clear();
  // The rows' own size: two bytes a text unit, eight a number or null.
  std::size_t payloadBytes() const noexcept { return texts.size() * 2 + numbers.size() * 8; }
};

// A list procedure: its statements in one read transaction, the rows of
// the last one kept as RawRows.
class ListFloor {
 public:
  ListFloor(FloorConnection& c, const std::string& procedure);
  void list(const std::vector<std::string>& args, RawRows& out);

 private:
  FloorConnection& c_;
  std::vector<sqlite3_stmt*> body_;
};

// Keeps the current row of s: texts as UTF-16, everything else as 8 bytes.
void appendRow(sqlite3_stmt* s, RawRows& out);

// Appends UTF-8 (as SQLite hands it out) to UTF-16.
void appendUtf16(const unsigned char* p, std::size_t n, std::u16string& out);

// Drug_AddStockCard as a program that posts does it: the write lock first,
// the body's statements with the 33 values bound, commit.
class PostingFloor {
 public:
  explicit PostingFloor(FloorConnection& c);
  void post(const std::vector<std::string>& values);

 private:
  sqlite3_stmt* begin_;
  sqlite3_stmt* commit_;
  sqlite3_stmt* rollback_;
  std::vector<sqlite3_stmt*> body_;
};

}  // namespace quillmere::bench
