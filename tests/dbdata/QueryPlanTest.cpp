// Every patient query finds the patient's rows through an index for the
// patient, item and reference it filters on, so that it costs the same in a
// hospital of a thousand items as in one of a hundred thousand. Checked on
// generated hospitals (ANALYZEd, as a database in use is, so SQLite plans
// with real statistics): the plan of every statement, and the work SQLite
// does for one patient.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "LargeInventory.h"
#include "quillmere/DemoDatabase.h"

namespace quillmere::test {
namespace {

void refuse(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_error(ctx, "refused", -1); }

// A generated hospital, made once per build directory and opened read-only.
class Hospital {
 public:
  explicit Hospital(std::size_t items) {
    const std::filesystem::path dir = std::filesystem::path(QUILLMERE_BINARY_DIR) / "hospital-data";
    const std::u8string path = hospital::largeInventory(dir, items).u8string();
    if (sqlite3_open_v2(reinterpret_cast<const char*>(path.c_str()), &db_, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error("cannot open the generated hospital");
    sqlite3_create_function(db_, "raise_error", 1, SQLITE_UTF8, nullptr, refuse, nullptr, nullptr);
  }
  ~Hospital() { sqlite3_close(db_); }
  Hospital(const Hospital&) = delete;
  Hospital& operator=(const Hospital&) = delete;
  sqlite3* handle() const noexcept { return db_; }

  std::string value(const std::string& sql) const {
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    if (out.empty()) throw std::runtime_error("no value: " + sql);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Each statement of a procedure's body, as the procedure host prepares it.
template <class Each>
void forEachStatement(sqlite3* db, const std::string& body, Each each) {
  const char* at = body.c_str();
  while (*at) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, at, -1, &stmt, &tail), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << at;
    at = tail;
    if (!stmt) continue;
    each(stmt);
    sqlite3_finalize(stmt);
  }
}

// The details of a statement's query plan, in SQLite's order.
std::vector<std::string> planDetails(sqlite3* db, const std::string& statement) {
  std::vector<std::string> details;
  sqlite3_stmt* plan = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + statement).c_str(), -1, &plan, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  while (sqlite3_step(plan) == SQLITE_ROW) {
    details.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
  }
  sqlite3_finalize(plan);
  return details;
}

const StoredProcedure& procedure(const std::string& name) {
  static const std::vector<StoredProcedure> all = inventoryProcedures();
  for (const auto& p : all) {
    if (p.name == name) return p;
  }
  throw std::runtime_error("no procedure " + name);
}

// Scans that stay small however large the hospital grows: a constant row,
// the one-row settings subquery of Drug_Info, the seven counters, and the
// list of every open request, which reads the partial index that holds
// only the requests still pending and runs only when the call names neither
// a patient nor a station (the work test below shows that it stays idle
// for a patient). A scan of the statement's own subquery (a co-routine or
// a materialised view) reads only the rows that subquery found.
const std::set<std::string> kBoundedScans = {
    "SCAN CONSTANT ROW", "SCAN w", "SCAN tbDocumentCounter",
    "SCAN tbPendingRequest USING INDEX tbPendingRequest_Open"};

TEST(QueryPlan, NoStatementScansAGrowingTableOrIndex) {
  Hospital hospital(10000);
  for (const StoredProcedure& p : inventoryProcedures()) {
    forEachStatement(hospital.handle(), p.body, [&](sqlite3_stmt* stmt) {
      const std::string statement = sqlite3_sql(stmt);
      std::set<std::string> subqueries;
      for (const std::string& detail : planDetails(hospital.handle(), statement)) {
        for (const char* kind : {"CO-ROUTINE ", "MATERIALIZE "}) {
          if (detail.rfind(kind, 0) == 0) subqueries.insert("SCAN " + detail.substr(std::strlen(kind)));
        }
        if (detail.rfind("SCAN ", 0) == 0) {
          EXPECT_TRUE(kBoundedScans.count(detail) || subqueries.count(detail))
              << p.name << ": " << detail << "\n" << statement;
        }
        // A sort of the patient's rows is fine; a sort of a whole table
        // shows up as its scan above.
      }
    });
  }
}

// The plan of a procedure's statements, one detail a line.
std::string planOf(const Hospital& hospital, const std::string& name) {
  std::string out;
  forEachStatement(hospital.handle(), procedure(name).body, [&](sqlite3_stmt* stmt) {
    for (const std::string& detail : planDetails(hospital.handle(), sqlite3_sql(stmt))) out += detail + "\n";
  });
  return out;
}

// What a plan must show, or must not: the issued quantity never reads the
// stock card's rows (the index carries every column it uses, so that a call
// reads a few index pages, not random pages of the largest table), and the
// posted lists take the order they give from their indexes, not from a
// sort of the rows they found.
const struct {
  const char* procedure;
  const char* detail;
  bool shown;
} kPlanDetails[] = {
    {"Drug_IssuedMedicine",
     "SEARCH tbStockCard USING COVERING INDEX tbStockCard_PatientItemQuantity (IdNum=? AND DrugCode=?)", true},
    {"Drug_ListPostedDrugs", "USE TEMP B-TREE FOR ORDER BY", false},
    {"Drug_ListPostedCSR", "USE TEMP B-TREE FOR ORDER BY", false},
};

TEST(QueryPlan, TheIssuedQuantityReadsTheIndexAloneAndThePostedListsNeedNoSort) {
  Hospital hospital(10000);
  for (const auto& q : kPlanDetails) {
    const std::string plan = planOf(hospital, q.procedure);
    EXPECT_EQ(plan.find(std::string(q.detail) + "\n") != std::string::npos, q.shown)
        << q.procedure << (q.shown ? " lacks " : " shows ") << q.detail << ":\n" << plan;
  }
}

// What SQLite did for one call: its virtual machine's steps over every
// statement of the body, and the rows of the last one.
struct Work {
  long long steps = 0;
  long long rows = 0;
  std::vector<long long> firstColumn;  // of the last statement's rows
};

Work run(const Hospital& hospital, const std::string& name, const std::vector<std::string>& args) {
  Work work;
  forEachStatement(hospital.handle(), procedure(name).body, [&](sqlite3_stmt* stmt) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      sqlite3_bind_text(stmt, static_cast<int>(i) + 1, args[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    work.rows = 0;
    work.firstColumn.clear();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      ++work.rows;
      work.firstColumn.push_back(sqlite3_column_int64(stmt, 0));
    }
    EXPECT_EQ(rc, SQLITE_DONE) << name << ": " << sqlite3_errmsg(hospital.handle());
    work.steps += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0);
  });
  return work;
}

// The arguments of one patient query; {patient}, {item}, {ref}, {csref},
// {generic} and {station} stand for a posting's values of the patient.
struct PatientQuery {
  const char* procedure;
  std::vector<std::string> args;
};

const PatientQuery kPatientQueries[] = {
    {"Drug_IssuedMedicine", {"{patient}", "{item}"}},
    {"Drug_ListProfile", {"{patient}", ""}},
    {"Drug_ListProfile", {"{patient}", "{item}"}},
    {"Drug_ListProfileGeneric", {"{patient}", "{generic}"}},
    {"Drug_ListUnitDose", {"{patient}"}},
    {"Pharma_ChargeSlip", {"{patient}", "", "1"}},
    {"Pharma_ChargeSlip", {"{patient}", "{ref}", "2"}},
    {"CSR_ChargeSlip", {"{patient}", "", "1"}},
    {"CSR_ChargeSlip", {"{patient}", "{csref}", "2"}},
    {"Drug_ListPostedDrugs", {"{patient}", "1", "", ""}},
    {"Drug_ListPostedDrugs", {"{patient}", "2", "{item}", ""}},
    {"Drug_ListPostedDrugs", {"{patient}", "3", "", "{ref}"}},
    {"Drug_ListPostedDrugs", {"{patient}", "4", "{item}", "{ref}"}},
    {"Drug_ListPostedCSR", {"{patient}", "1", "", ""}},
    {"Drug_ListPostedCSR", {"{patient}", "3", "", "{csref}"}},
    {"Drug_ListPendingRequestsByStation", {"{patient}", "", "", ""}},
    {"Drug_ListPendingRequestsByStation", {"{patient}", "I", "PH", "{station}"}},
};

std::vector<std::string> argumentsFor(const Hospital& h, const std::string& patient, std::vector<std::string> args) {
  const std::string posting = "FROM tbStockCard WHERE IdNum = '" + patient + "' AND SummaryCode = ";
  const std::pair<const char*, std::string> values[] = {
      {"{patient}", patient},
      {"{item}", h.value("SELECT DrugCode " + posting + "'PH' ORDER BY EntryID DESC")},
      {"{ref}", h.value("SELECT RefNum " + posting + "'PH' ORDER BY EntryID DESC")},
      {"{csref}", patient == "I0000001" ? "none" : h.value("SELECT RefNum " + posting + "'CS'")},
      {"{generic}", h.value("SELECT d.GenericCode FROM tbMedicationProfile m JOIN tbDrug d USING (DrugCode)"
                            " WHERE m.IdNum = '" + patient + "'")},
      {"{station}", h.value("SELECT StationID FROM tbPatient WHERE IdNum = '" + patient + "'")},
  };
  for (auto& a : args) {
    for (const auto& [token, value] : values) {
      if (a == token) a = value;
    }
  }
  return args;
}

std::string describe(const PatientQuery& q, const std::vector<std::string>& args) {
  std::string s = q.procedure;
  for (const auto& a : args) s += " '" + a + "'";
  return s;
}

// An ordinary patient's history has the same size in both hospitals; the
// work of a query that reads through the patient's index does too, while
// one that scans grows tenfold with the hospital.
TEST(QueryPlan, APatientQueryDoesTheSameWorkInASmallAndALargeHospital) {
  Hospital small(1000);
  Hospital large(10000);
  const std::string patient = "I0000050";
  for (const PatientQuery& q : kPatientQueries) {
    const auto smallArgs = argumentsFor(small, patient, q.args);
    const auto largeArgs = argumentsFor(large, patient, q.args);
    const Work inSmall = run(small, q.procedure, smallArgs);
    const Work inLarge = run(large, q.procedure, largeArgs);
    EXPECT_LE(inLarge.steps, inSmall.steps * 3 / 2 + 100)
        << describe(q, largeArgs) << ": " << inSmall.steps << " steps with 1k items, " << inLarge.steps
        << " with 10k";
  }
}

// The long stay has a posting of every item; a query for one item or one
// reference of theirs reads those rows, not the whole history.
TEST(QueryPlan, ALookupInALongHistoryReadsOnlyWhatItFinds) {
  Hospital large(10000);
  const std::string patient = "I0000001";
  const Work whole = run(large, "Drug_ListPostedDrugs", {patient, "1", "", ""});
  ASSERT_GE(whole.rows, 10000);
  for (const PatientQuery& q : kPatientQueries) {
    const auto args = argumentsFor(large, patient, q.args);
    const Work work = run(large, q.procedure, args);
    // A few hundred steps per row found (a charge slip sums four
    // postings), and a few hundred to start.
    EXPECT_LE(work.steps, 250 * work.rows + 500) << describe(q, args) << ": " << work.steps << " steps for "
                                                 << work.rows << " rows";
  }
}

// The posted lists' arms are merged into one list by EntryID; whichever
// arm answers, a list holds exactly the rows its option's filter picks, in
// the order they were posted. Set against that filter written out as one
// plain query, for the long stay (every item, rows among everyone else's)
// and an ordinary patient.
TEST(QueryPlan, EachOptionOfAPostedListGivesTheRowsOfItsFilterInPostingOrder) {
  Hospital h(1000);
  const struct {
    const char* procedure;
    const char* ledger;
  } lists[] = {{"Drug_ListPostedDrugs", "PH"}, {"Drug_ListPostedCSR", "CS"}};
  const std::string filter =
      "SELECT EntryID FROM tbStockCard WHERE IdNum = ?1 AND SummaryCode = ?5"
      " AND (?2 IN ('1', '3') OR DrugCode = ?3) AND (?2 IN ('1', '2') OR RefNum = ?4) ORDER BY EntryID";
  for (const std::string patient : {"I0000001", "I0000050"}) {
    for (const auto& list : lists) {
      const std::string posting = "FROM tbStockCard WHERE IdNum = '" + patient + "' AND SummaryCode = '" +
                                  list.ledger + "' ORDER BY EntryID DESC";
      if (h.value("SELECT count(*) " + posting) == "0") continue;
      const std::string item = h.value("SELECT DrugCode " + posting);
      const std::string ref = h.value("SELECT RefNum " + posting);
      for (const char* option : {"1", "2", "3", "4"}) {
        const std::vector<std::string> args = {patient, option, item, ref};
        Work expected;
        forEachStatement(h.handle(), filter, [&](sqlite3_stmt* stmt) {
          for (std::size_t i = 0; i < args.size(); ++i)
            sqlite3_bind_text(stmt, static_cast<int>(i) + 1, args[i].c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(stmt, 5, list.ledger, -1, SQLITE_STATIC);
          while (sqlite3_step(stmt) == SQLITE_ROW) expected.firstColumn.push_back(sqlite3_column_int64(stmt, 0));
        });
        ASSERT_FALSE(expected.firstColumn.empty()) << list.procedure << " " << patient << " option " << option;
        EXPECT_EQ(run(h, list.procedure, args).firstColumn, expected.firstColumn)
            << list.procedure << " " << patient << " option " << option;
      }
    }
  }
}

}  // namespace
}  // namespace quillmere::test
