// The floor programs' connection: SQLite's C interface and nothing else.
//
// A floor runs the very SQL the component's commands run (the bodies stored
// in the database's procedures table, which createInventoryDatabase fills
// from db/procedures.sql, and the switch query as the provider adapts it),
// prepared once and reset after each use, and reads the columns it needs
// into plain C++ values. It opens the database as the provider does (the
// same busy timeout, open flags and pragmas) and registers raise_error,
// which the guard statements of some bodies call, so the two run the same
// work and their difference is the component's own cost.
#include <cstring>
#include <stdexcept>

#include "Floor.h"
#include "db/sqlite/SqliteProvider.h"

namespace quillmere::bench {
namespace {

void refuse(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_error(ctx, reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), -1);
}

}  // namespace

FloorConnection::FloorConnection(const BenchDatabase& db) {
  if (sqlite3_open_v2(db.path.c_str(), &db_, SQLITE_OPEN_READWRITE | db::sqlite::kConnectionOpenFlags,
                      nullptr) != SQLITE_OK)
    throw std::runtime_error("floor: cannot open " + db.path);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 5000);
  exec("PRAGMA foreign_keys = ON");
  exec(db::sqlite::kConnectionPragmas);
  sqlite3_create_function_v2(db_, "raise_error", 1, SQLITE_UTF8, nullptr, refuse, nullptr, nullptr, nullptr);
  begin_ = prepare("BEGIN");
  commit_ = prepare("COMMIT");
}

ReadTransaction::ReadTransaction(FloorConnection& c, Transactions mode) : c_(c) {
  if (mode == Transactions::OnePerMember && sqlite3_get_autocommit(c.handle())) {
    Step begin(c.begin());
    began_ = true;
  }
}

ReadTransaction::~ReadTransaction() {
  if (began_) {
    sqlite3_step(c_.commit());
    sqlite3_reset(c_.commit());
  }
}

FloorConnection::~FloorConnection() {
  for (sqlite3_stmt* s : owned_) sqlite3_finalize(s);
  sqlite3_close_v2(db_);
}

void FloorConnection::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(db_));
}

sqlite3_stmt* FloorConnection::prepare(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK || !s)
    throw std::runtime_error("floor: " + std::string(sqlite3_errmsg(db_)) + ": " + sql);
  owned_.push_back(s);
  return s;
}

std::vector<sqlite3_stmt*> FloorConnection::procedure(const std::string& name) {
  // The body as the database stores it, which is what the procedure host
  // runs.
  std::string body;
  {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT body FROM procedures WHERE name = ?1", -1, &q, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(db_));
    bindText(q, 1, name);
    if (sqlite3_step(q) == SQLITE_ROW) body = columnText(q, 0);
    sqlite3_finalize(q);
  }
  if (body.empty()) throw std::runtime_error("floor: no procedure " + name);
  std::vector<sqlite3_stmt*> out;
  const char* at = body.c_str();
  while (*at) {
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, at, -1, SQLITE_PREPARE_PERSISTENT, &s, &tail) != SQLITE_OK)
      throw std::runtime_error("floor: " + name + ": " + sqlite3_errmsg(db_));
    at = tail;
    if (!s) continue;
    owned_.push_back(s);
    out.push_back(s);
  }
  return out;
}

Step::Step(sqlite3_stmt* s) : s_(s), rc_(sqlite3_step(s)) {
  if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE)
    throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(sqlite3_db_handle(s)));
}

bool Step::next() {
  rc_ = sqlite3_step(s_);
  if (rc_ != SQLITE_ROW && rc_ != SQLITE_DONE)
    throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(sqlite3_db_handle(s_)));
  return rc_ == SQLITE_ROW;
}

LocationFloor::LocationFloor(FloorConnection& c) : location_(c.procedure("Drug_Location").at(0)) {}

bool LocationFloor::search(const std::string& code, LocationRow& row) {
  bindText(location_, 1, code);
  Step step(location_);
  if (!step.row()) return false;
  readText(location_, 0, row.code);
  readText(location_, 1, row.name);
  readText(location_, 2, row.status);
  row.dispensing = sqlite3_column_int64(location_, 3) != 0;
  row.wareHouse = sqlite3_column_int64(location_, 4) != 0;
  row.allowOrder = sqlite3_column_int64(location_, 5) != 0;
  row.allowReceive = sqlite3_column_int64(location_, 6) != 0;
  readText(location_, 7, row.clinicCode);
  return true;
}

SwitchFloor::SwitchFloor(FloorConnection& c, const char* key)
    : query_(c.prepare(std::string("select ifnull(KeyValue,0) as KeyValue from tbInvSwitch where IDKey = '") +
                       key + "'")) {}

bool SwitchFloor::on() {
  Step step(query_);
  return step.row() && sqlite3_column_int64(query_, 0) != 0;
}

InventFloor::InventFloor(FloorConnection& c, Transactions mode)
    : c_(c), mode_(mode), longForm_(c, "89"), invent_(c.procedure("Drug_Invent").at(0)), location_(c) {}

bool InventFloor::search(const std::string& drug, const std::string& location, const std::string& idNum,
                         bool cash, InventRow& row) {
  static const std::string kTrue = "True", kFalse = "False";
  const ReadTransaction transaction(c_, mode_);
  const bool longForm = longForm_.on();
  bindText(invent_, 1, location);
  bindText(invent_, 2, drug);
  if (longForm) {
    bindText(invent_, 3, idNum);
    bindText(invent_, 4, cash ? kTrue : kFalse);
  } else {
    sqlite3_bind_null(invent_, 3);
    sqlite3_bind_null(invent_, 4);
  }
  {
    Step step(invent_);
    if (!step.row()) return false;
    sqlite3_stmt* s = invent_;
    readText(s, 0, row.locationCode);
    readText(s, 0, row.locationKey);
    readText(s, 1, row.drugCode);
    readText(s, 2, row.expiryDate);
    double* numbers[] = {&row.markupIn, &row.markupOut, &row.packing, &row.netAmount, &row.quantityIn,
                         &row.quantityOut, &row.onHand, &row.onOrder, &row.sellingPriceIn,
                         &row.sellingPriceOut};
    for (int i = 0; i < 10; ++i) *numbers[i] = sqlite3_column_double(s, 3 + i);
    readText(s, 13, row.status);
    row.averageCost = sqlite3_column_double(s, 14);
    row.minStockLevel = sqlite3_column_double(s, 15);
    row.unitOfMeasure = sqlite3_column_int64(s, 16);
    row.additionalCost = sqlite3_column_double(s, 17);
    readText(s, 18, row.barCode);
    double* rates[] = {&row.rateA, &row.rateB, &row.rateC, &row.rateD, &row.rateE,
                       &row.opRate, &row.macDiscAmount, &row.macDiscPercent};
    for (int i = 0; i < 8; ++i) *rates[i] = sqlite3_column_double(s, 19 + i);
    readText(s, 27, row.macExpiry);
  }
  row.foundLocation = location_.search(row.locationKey, row.location);
  return true;
}

ChargeSlipFloor::ChargeSlipFloor(FloorConnection& c) : counters_(c.procedure("Drug_ChargeSlip").at(0)) {}

std::string ChargeSlipFloor::number(int column, std::int64_t add, const char* before, const char* after) {
  Step step(counters_);
  if (!step.row()) throw std::runtime_error("floor: no counter row");
  return before + std::to_string(sqlite3_column_int64(counters_, column) + add) + after;
}

IssuedFloor::IssuedFloor(FloorConnection& c) : issued_(c.procedure("Drug_IssuedMedicine").at(0)) {}

double IssuedFloor::quantity(const std::string& idNum, const std::string& item) {
  bindText(issued_, 1, idNum);
  bindText(issued_, 2, item);
  Step step(issued_);
  return step.row() ? sqlite3_column_double(issued_, 0) : 0;
}

DrugFloor::DrugFloor(FloorConnection& c, Transactions mode)
    : c_(c),
      mode_(mode),
      info_(c.procedure("Drug_Info").at(0)),
      generic_(c.procedure("Drug_GenericInfo").at(0)),
      itemClass_(c.procedure("Drug_ItemClassInfo").at(0)),
      invent_(c, mode),
      warnings_(c, "88") {}

bool DrugFloor::search(const std::string& drug, const std::string& location, const std::string& idNum, bool cash,
                       DrugRow& row) {
  const ReadTransaction transaction(c_, mode_);
  bindText(info_, 1, drug);
  bindText(info_, 2, location);
  {
    Step step(info_);
    if (!step.row()) return false;
    sqlite3_stmt* s = info_;
    readText(s, 0, row.category);
    readText(s, 1, row.description);
    row.downTime = sqlite3_column_double(s, 2);
    readText(s, 3, row.drugCode);
    readText(s, 3, row.drugKey);
    readText(s, 4, row.drugName);
    row.freight = sqlite3_column_double(s, 5);
    readText(s, 6, row.genericCode);
    readText(s, 6, row.genericKey);
    readText(s, 7, row.genericName);
    row.listCost = sqlite3_column_double(s, 8);
    row.markupIn = sqlite3_column_double(s, 9);
    row.markupOut = sqlite3_column_double(s, 10);
    row.packing = sqlite3_column_double(s, 11);
    row.salesTax = sqlite3_column_double(s, 12);
    row.status = sqlite3_column_int64(s, 13);
    readText(s, 14, row.supplierType);
    row.vat = sqlite3_column_double(s, 15);
    row.classificationCode = sqlite3_column_int64(s, 16);
    readText(s, 17, row.supplierCode);
    readText(s, 18, row.oralOrInjectible);
    row.unitOfMeasure = sqlite3_column_int64(s, 19);
    readText(s, 20, row.itemClassification);
    readText(s, 20, row.classKey);
    readText(s, 21, row.itemClassificationName);
    row.seniorCitizenDiscounted = sqlite3_column_int64(s, 22);
    readText(s, 23, row.stat);
  }
  bindText(generic_, 1, row.genericKey);
  {
    Step step(generic_);
    if (step.row()) {
      row.genericID = sqlite3_column_int64(generic_, 0);
      readText(generic_, 1, row.genericChildName);
      row.genericClassID = sqlite3_column_int64(generic_, 2);
      readText(generic_, 3, row.genericClassName);
      row.genericStatus = sqlite3_column_int64(generic_, 4);
    }
  }
  bindText(itemClass_, 1, row.classKey);
  {
    Step step(itemClass_);
    if (step.row()) {
      readText(itemClass_, 0, row.itemClassID);
      readText(itemClass_, 1, row.itemClassName);
      readText(itemClass_, 2, row.itemClassType);
      readText(itemClass_, 3, row.itemClassStatus);
    }
  }
  row.foundInvent = invent_.search(row.drugKey, location, idNum, cash, row.invent);
  row.warningsOn = warnings_.on();
  return true;
}

void RawRows::clear() {
  texts.clear();
  textEnds.clear();
  numbers.clear();
  rows = 0;
}

// Straight into the string's storage, the ASCII that codes and names
// mostly are a unit per byte.
void appendUtf16(const unsigned char* p, std::size_t n, std::u16string& out) {
  const std::size_t at = out.size();
  out.resize(at + n);  // never more units than bytes
  char16_t* o = out.data() + at;
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      *o++ = b;
      ++i;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < n) {
      *o++ = static_cast<char16_t>(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < n) {
      *o++ = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
      i += 3;
    } else if (i + 3 < n) {
      const char32_t c = ((b & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
      *o++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      i += 4;
    } else {
      *o++ = u'\uFFFD';
      ++i;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

void readText(sqlite3_stmt* s, int i, std::u16string& out) {
  out.clear();
  appendUtf16(sqlite3_column_text(s, i), static_cast<std::size_t>(sqlite3_column_bytes(s, i)), out);
}

void appendRow(sqlite3_stmt* s, RawRows& out) {
  const int columns = sqlite3_column_count(s);
  for (int c = 0; c < columns; ++c) {
    switch (sqlite3_column_type(s, c)) {
      case SQLITE_TEXT:
        appendUtf16(sqlite3_column_text(s, c), static_cast<std::size_t>(sqlite3_column_bytes(s, c)), out.texts);
        out.textEnds.push_back(static_cast<std::uint32_t>(out.texts.size()));
        break;
      case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(s, c);
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        out.numbers.push_back(bits);
        break;
      }
      default: out.numbers.push_back(static_cast<std::uint64_t>(sqlite3_column_int64(s, c))); break;
    }
  }
  ++out.rows;
}

ListFloor::ListFloor(FloorConnection& c, const std::string& procedure) : c_(c), body_(c.procedure(procedure)) {}

void ListFloor::list(const std::vector<std::string>& args, RawRows& out) {
  out.clear();
  const ReadTransaction transaction(c_, Transactions::OnePerMember);
  for (std::size_t k = 0; k < body_.size(); ++k) {
    sqlite3_stmt* s = body_[k];
    const int parameters = sqlite3_bind_parameter_count(s);
    for (int i = 0; i < parameters && i < static_cast<int>(args.size()); ++i) bindText(s, i + 1, args[static_cast<std::size_t>(i)]);
    Step step(s);
    if (k + 1 < body_.size()) continue;
    for (bool more = step.row(); more; more = step.next()) appendRow(s, out);
  }
}

PostingFloor::PostingFloor(FloorConnection& c)
    : begin_(c.prepare("BEGIN IMMEDIATE")),
      commit_(c.prepare("COMMIT")),
      rollback_(c.prepare("ROLLBACK")),
      body_(c.procedure("Drug_AddStockCard")) {}

void PostingFloor::post(const std::vector<std::string>& values) {
  { Step begin(begin_); }
  try {
    for (sqlite3_stmt* s : body_) {
      const int parameters = sqlite3_bind_parameter_count(s);
      for (int i = 0; i < parameters; ++i) bindText(s, i + 1, values.at(static_cast<std::size_t>(i)));
      Step step(s);
      while (step.row() && step.next()) {
      }
    }
  } catch (...) {
    sqlite3_step(rollback_);
    sqlite3_reset(rollback_);
    throw;
  }
  Step commit(commit_);
}

}  // namespace quillmere::bench
