// Filling a million rows one INSERT at a time would take minutes, so the
// rows come from recursive series in a handful of INSERT ... SELECT
// statements inside one transaction, with the secondary indexes dropped
// first and built again at the end (sorting once is much cheaper than
// keeping an index in order row by row). The indexes are then exactly those
// of the schema.
#include "LargeInventory.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "quillmere/DemoDatabase.h"

namespace quillmere::hospital {
namespace {

// {N} the number of items, {P} of patients, {G} of generic names.
constexpr const char* kFillSql = R"SQL(
UPDATE tbInvSwitch SET KeyValue = 1 WHERE IDKey IN ('88', '89');
UPDATE tbDocumentCounter SET Counter = 10000 + rowid * 137, UpdatedAt = '2026-12-01 08:00:00';

INSERT INTO tbDrugClass (ClassificationID, ClassificationName)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
SELECT i, 'Therapeutic class ' || i FROM n;

INSERT INTO tbItemClass (ItemClassID, ItemClassName, ItemClassType, Status) VALUES
  ('MED', 'Medicines', 'D', 'A'), ('IVF', 'Intravenous Fluids', 'D', 'A'),
  ('SUP', 'Medical Supplies', 'S', 'A'), ('VAC', 'Vaccines', 'D', 'A'),
  ('NUT', 'Nutritional Products', 'D', 'A'), ('DIS', 'Discontinued Items', 'D', 'I');

INSERT INTO tbGeneric (GenericID, GenericName, ClassificationID, Status)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {G})
SELECT i, printf('Generic name %05d', i), 1 + i % 40, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END FROM n;

INSERT INTO tbSupplier (SupplierCode, SupplierName, SupplierType, Status)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
SELECT printf('S%04d', i), 'Supplier ' || i, substr('DMI', 1 + i % 3, 1), 1 FROM n;

INSERT INTO tbUnitOfMeasure (UnitOfMeasureCode, UnitOfMeasure, Status)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)
SELECT i, 'Unit ' || i, 1 FROM n;

INSERT INTO tbDosage (DosageID, Dosage, TimesPerDay) VALUES
  ('OD', 'Once a day', 1), ('BID', 'Twice a day', 2), ('TID', 'Three times a day', 3),
  ('QID', 'Four times a day', 4), ('Q6H', 'Every 6 hours', 4), ('Q8H', 'Every 8 hours', 3),
  ('Q12H', 'Every 12 hours', 2), ('HS', 'At bedtime', 1), ('PRN', 'As needed', NULL),
  ('STAT', 'At once', NULL);

INSERT INTO tbClinic (ClinicCode, ClinicName) VALUES
  ('IM', 'Internal Medicine'), ('PED', 'Pediatrics'), ('SUR', 'Surgery'),
  ('ER', 'Emergency Medicine'), ('OPD', 'Outpatient Department');

INSERT INTO tbLocation (LocationCode, LocationName, Status, IsDispensingArea, IsWareHouse,
                        AllowOrder, AllowReceive, ClinicCode) VALUES
  ('10', 'Central Warehouse', 'A', 0, 1, 1, 1, NULL),
  ('20', 'Main Pharmacy', 'A', 1, 0, 1, 1, 'IM'),
  ('21', 'Outpatient Pharmacy', 'A', 1, 0, 1, 1, 'OPD'),
  ('30', 'Central Supply Room', 'A', 1, 0, 1, 1, 'SUR'),
  ('40', 'Emergency Room Satellite Pharmacy', 'A', 1, 0, 1, 1, 'ER'),
  ('NS1', 'First Floor Nurse Station', 'A', 0, 0, 1, 1, 'IM'),
  ('NS2', 'Second Floor Nurse Station', 'A', 0, 0, 1, 1, 'IM'),
  ('NS3', 'Third Floor Nurse Station', 'A', 0, 0, 1, 1, 'SUR'),
  ('NS4', 'Pediatric Ward Nurse Station', 'A', 0, 0, 1, 1, 'PED'),
  ('NS5', 'Emergency Ward Nurse Station', 'A', 0, 0, 1, 1, 'ER');

INSERT INTO tbDrug (DrugCode, DrugName, Description, Category, GenericCode, ClassificationCode,
                    ItemClassification, SupplierCode, UnitOfMeasureCode, OralOrInjectible,
                    Packing, ListCost, MarkupIn, MarkupOut, SalesTax, VAT, Freight, DownTime,
                    Status, SeniorCitizenDiscounted, BarCode)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {N})
SELECT printf('D%06d', i), printf('Item %06d %d mg %s', i, 5 * (1 + i % 100),
                                  CASE i % 4 WHEN 0 THEN 'tablet' WHEN 1 THEN 'capsule'
                                  WHEN 2 THEN 'vial' ELSE 'suspension 60 mL' END),
       printf('Generic name %05d, pack of %d', 1 + i % {G}, 1 + i % 100),
       CASE WHEN i % 5 = 0 THEN 'OTC' ELSE 'Rx' END, 1 + i % {G}, 1 + (1 + i % {G}) % 40,
       substr('MEDIVFSUPVACNUT', 1 + 3 * (i % 5), 3), printf('S%04d', 1 + i % 200), 1 + i % 20,
       substr('OIT', 1 + i % 3, 1), 1 + i % 100, round(1 + (i % 997) * 0.37, 2), 30, 25, 0, 12,
       2, 7, 1, i % 3 <> 0, printf('480%010d', i)
  FROM n;

INSERT INTO tbStock (LocationCode, DrugCode, ExpiryDate, MarkupIn, MarkupOut, Packing, NetAmount,
                     QuantityIn, QuantityOut, OnHand, OnOrder, SellingPriceIn, SellingPriceOut,
                     Status, AverageCost, MinStockLevel, UnitOfMeasureCode, AdditionalCost,
                     BarCode, RateA, RateB, RateC, RateD, RateE, OPRate, MacDiscAmount,
                     MacDiscPercent, MacExpiryDate)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {N}),
     expiry(d) AS (SELECT date('now', 'localtime', '+400 days')),
     loc(code) AS (SELECT LocationCode FROM tbLocation ORDER BY LocationCode)
SELECT loc.code, printf('D%06d', i), expiry.d, 30, 25, 1 + i % 100,
       round((500 + i % 1000) * (1 + (i % 997) * 0.37), 2), 600 + i % 1000, 100, 500 + i % 1000, 0,
       round((1 + (i % 997) * 0.37) * 1.3, 2), round((1 + (i % 997) * 0.37) * 1.25, 2), 'A',
       round(1 + (i % 997) * 0.37, 2), 50, 1 + i % 20, 0.5, printf('480%010d', i),
       round((1 + (i % 997) * 0.37) * 1.30, 2), round((1 + (i % 997) * 0.37) * 1.43, 2),
       round((1 + (i % 997) * 0.37) * 1.56, 2), round((1 + (i % 997) * 0.37) * 1.24, 2),
       round((1 + (i % 997) * 0.37) * 1.17, 2), round((1 + (i % 997) * 0.37) * 1.19, 2), 0, 0, ''
  FROM loc CROSS JOIN n CROSS JOIN expiry;

INSERT INTO tbPatient (IdNum, HospNum, LastName, FirstName, BirthDate, Sex, PatientType,
                       StationID, RoomID, AttendingPhysician, AdmissionDate, SeniorCitizen,
                       RateClass, AccountNum)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {P})
SELECT printf('I%07d', i), printf('H%07d', i), 'Lastname' || i, 'Firstname' || i,
       printf('19%02d-%02d-%02d', 30 + i % 70, 1 + i % 12, 1 + i % 28), substr('MF', 1 + i % 2, 1),
       CASE WHEN i % 4 = 0 THEN 'O' ELSE 'I' END, printf('NS%d', 1 + i % 5), printf('%d', 100 + i % 400),
       'Dr. Physician ' || (i % 30), '2026-11-20 09:00:00', i % 7 = 0,
       CASE i % 6 WHEN 5 THEN NULL ELSE substr('ABCDE', 1 + i % 6, 1) END, printf('AC-%07d', i)
  FROM n;

INSERT INTO tbMedicationProfile (IdNum, DrugCode, Dose, DosageID, Route, StartDate, StopDate,
                                 Physician, Status, Remarks)
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3 * {P} - 1)
SELECT printf('I%07d', 1 + i / 3), printf('D%06d', 1 + (i * 7919) % {N}), '1 tab',
       substr('OD  BID TID Q8H ', 1 + 4 * (i % 4), 4), 'PO', '2026-11-20', NULL,
       'Dr. Physician ' || (i % 30), CASE WHEN i % 5 = 0 THEN 'D' ELSE 'A' END, ''
  FROM n;
UPDATE tbMedicationProfile SET DosageID = rtrim(DosageID);

INSERT INTO tbUnitDose (IdNum, DrugCode, DosageID, Quantity, ScheduledAt, StationID, PreparedBy, Status)
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {N} - 1)
SELECT printf('I%07d', 1 + i % {P}), printf('D%06d', 1 + (i * 104729) % {N}), 'Q8H', 1,
       printf('2026-12-%02d %02d:00:00', 1 + (i / {P}) % 28, 8 * (i % 3)), printf('NS%d', 1 + i % 5),
       'pharm.staff', substr('SGHR', 1 + i % 4, 1)
  FROM n;

INSERT INTO tbPendingRequest (RefNum, RequestNum, RequestDate, IdNum, HospNum, DrugCode, Quantity,
                              DosageID, RequestByID, StationID, LocationCode, RoomID, RevenueID,
                              InOut, ItemType, Status)
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {N} / 10 - 1)
SELECT printf('RF-%07d', i / 2), printf('RQ-%07d', i / 2), '2026-12-01 10:00:00',
       printf('I%07d', 1 + (i / 2) % {P}), printf('H%07d', 1 + (i / 2) % {P}),
       printf('D%06d', 1 + (i * 7919) % {N}), 1 + i % 5, 'Q8H', 'rn.staff', printf('NS%d', 1 + i % 5),
       CASE WHEN i % 4 = 3 THEN '30' ELSE '20' END, '301',
       CASE WHEN i % 4 = 3 THEN 'CS' ELSE 'PH' END, 'I', 'D', CASE WHEN i % 3 = 0 THEN 'D' ELSE 'P' END
  FROM n;

{STOCK_CARD_NOTE}
INSERT INTO tbStockCard (Source, SummaryCode, HospNum, IdNum, DrugCode, TransDate, RevenueID,
                         RefNum, QuantityRequested, Quantity, QuantityRec, Amount, UserID,
                         DosageID, ClinicCode, ItemType, RequestByID, LocationCode,
                         TargetLocationCode, RoomID, Remark, RequestNum, InOut, Communication,
                         PostOrReturn, CreditMemoNum, DispenserCode, CashName, Sequence,
                         ReportDate, Shift, Senior, AcctNum, CashAddress, CashDoctor, PostedAt)
{STOCK_CARD_ROWS}
     r AS (SELECT k, CASE WHEN long THEN j / 4 ELSE {N} / 4 + 1 + j / 4 END AS slip,
                  CASE WHEN long THEN 1 ELSE 2 + (j / 4) % ({P} - 1) END AS patient,
                  1 + (CASE WHEN long THEN j * 7919 ELSE k * 104729 END) % {N} AS item,
                  CASE WHEN NOT long AND (j / 4) % 4 = 3 THEN 'CS' ELSE 'PH' END AS summary,
                  CASE WHEN k % 20 = 19 THEN -1 ELSE 1 END AS sign
             FROM s),
     dated AS (SELECT r.*, printf('2026-%02d-%02d', 1 + (k / 30000) % 12, 1 + (k / 1000) % 28) AS day
                 FROM r)
SELECT 'S', summary, printf('H%07d', patient), printf('I%07d', patient), printf('D%06d', item), day,
       summary, printf('%s%07d', summary, slip), 1 + k % 10, 1 + k % 10, 1 + k % 10,
       round((1 + k % 10) * (1 + (item % 997) * 0.37) * 1.3, 2), printf('pharm.user%02d', k % 20),
       substr('OD  BID TID Q8H Q6H PRN ', 1 + 4 * (k % 6), 4), 'IM', 'D', 'rn.staff',
       CASE summary WHEN 'CS' THEN '30' ELSE '20' END, printf('NS%d', 1 + patient % 5),
       printf('%d', 100 + patient % 400), CASE WHEN sign < 0 THEN 'Returned unused' ELSE '' END,
       printf('RQ-%07d', slip), 'I', 0, sign, CASE WHEN sign < 0 THEN printf('CM%07d', k) ELSE '' END,
       k % 5, '', '', day, 1 + k % 3, 0, printf('AC-%07d', patient), '', '',
       day || printf(' %02d:%02d:00', (k / 60) % 24, k % 60)
  FROM dated;
UPDATE tbStockCard SET DosageID = rtrim(DosageID);

-- The long-stay patient's list once more, already joined and in order, for
-- the benchmark of the list path on rows the database hands out at full
-- speed (no join, no sort).
CREATE TABLE benchPostedList AS
SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity, Amount,
       LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
  FROM vwPosting WHERE SummaryCode = 'PH' AND IdNum = 'I0000001' ORDER BY EntryID;
INSERT INTO procedures (name, body) VALUES ('Bench_PostedList',
  'SELECT EntryID, RefNum, TransDate, DrugCode, DrugName, Quantity, PostOrReturn, NetQuantity, Amount,
          LocationCode, UserID, DosageID, RequestNum, CreditMemoNum, Remark, PostedAt
     FROM benchPostedList ORDER BY rowid');
)SQL";

// The stock card in each layout. `k` is a row's place in the interleaved
// order, and every value of the row follows from it, so both layouts hold
// the same rows: they differ only in where the rows lie (their EntryIDs).
struct StockCardOrder {
  const char* note;  // the comment above the INSERT
  const char* rows;  // the series of k, with `long` (the long stay's) and `j` (its number among its kind)
};

constexpr StockCardOrder kInterleaved = {
    R"SQL(-- The stock card: ten rows per item. Every tenth row is the long-stay
-- patient's, a pharmacy posting of every item in a scattered order, so that
-- their history lies among everyone else's as a long stay's does; the other
-- rows are spread over the other patients, four items to a charge slip.)SQL",
    R"SQL(WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 10 * {N} - 1),
     s AS (SELECT k, k % 10 = 0 AS long, CASE WHEN k % 10 = 0 THEN k / 10 ELSE k - k / 10 - 1 END AS j
             FROM n),)SQL"};

// The same rows with the long stay's first, in their interleaved order: the
// first {N} rows of the stock card are theirs, one block of the file.
constexpr StockCardOrder kTogether = {
    R"SQL(-- The stock card: ten rows per item. The first {N} rows are the long-stay
-- patient's, a pharmacy posting of every item in a scattered order, stored
-- together; the other rows, the same as in the interleaved layout, follow,
-- spread over the other patients, four items to a charge slip.)SQL",
    R"SQL(WITH RECURSIVE n(p) AS (SELECT 0 UNION ALL SELECT p + 1 FROM n WHERE p < 10 * {N} - 1),
     s AS (SELECT CASE WHEN p < {N} THEN 10 * p ELSE p - {N} + (p - {N}) / 9 + 1 END AS k, p < {N} AS long,
                  CASE WHEN p < {N} THEN p ELSE p - {N} END AS j
             FROM n),)SQL"};

void replaceAll(std::string& s, const std::string& token, const std::string& value) {
  for (std::size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + value.size()))
    s.replace(at, token.size(), value);
}

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error("generated database: " + what + ": " + (db ? sqlite3_errmsg(db) : "cannot open"));
}

void exec(sqlite3* db, const std::string& sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : "?";
    sqlite3_free(msg);
    throw std::runtime_error("generated database: " + text);
  }
}

std::vector<std::string> column(sqlite3* db, const char* sql) {
  std::vector<std::string> out;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) fail(db, sql);
  while (sqlite3_step(s) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return out;
}

void generate(const std::string& path, std::size_t items, Layout layout) {
  const auto started = std::chrono::steady_clock::now();
  std::fprintf(stderr, "Generating the Inventory database of %zu items%s (once; kept for later runs)...\n", items,
               layout == Layout::Together ? ", the long stay's postings together" : "");
  createInventoryDatabase(path, false, true);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail(db, path);
  try {
    exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -200000");
    const auto indexes =
        column(db, "SELECT sql FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    const auto names =
        column(db, "SELECT name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    exec(db, "BEGIN");
    for (const auto& name : names) exec(db, "DROP INDEX \"" + name + "\"");
    exec(db, fillSql(items, layout));
    for (const auto& sql : indexes) exec(db, sql);
    exec(db, "COMMIT");
    exec(db, "ANALYZE");
    exec(db, "PRAGMA journal_mode = WAL");
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "  done in %.1f s\n", seconds);
}

}  // namespace

std::size_t patientCount(std::size_t items) { return std::max<std::size_t>(100, items / 10); }

std::string fillSql(std::size_t items, Layout layout) {
  const StockCardOrder& order = layout == Layout::Together ? kTogether : kInterleaved;
  std::string sql = kFillSql;
  replaceAll(sql, "{STOCK_CARD_NOTE}", order.note);
  replaceAll(sql, "{STOCK_CARD_ROWS}", order.rows);
  replaceAll(sql, "{N}", std::to_string(items));
  replaceAll(sql, "{P}", std::to_string(patientCount(items)));
  replaceAll(sql, "{G}", std::to_string(std::min<std::size_t>(items, 20000)));
  return sql;
}

std::filesystem::path largeInventory(const std::filesystem::path& directory, std::size_t items, Layout layout) {
  const std::string script = inventoryDatabaseScript(false) + fillSql(items, layout);
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(script));
  std::filesystem::create_directories(directory);
  // The layout's word comes before the size, so that neither layout's name
  // begins with the other's prefix (below).
  const std::string kind = layout == Layout::Together ? "inventory-together-" : "inventory-";
  const auto file = directory / (kind + std::to_string(items) + "-" + hash + ".db");
  if (!std::filesystem::exists(file)) {
    // Those of the same size and layout made by other SQL are out of date.
    const std::string stale = kind + std::to_string(items) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(stale, 0) == 0 && name.rfind(file.filename().string(), 0) != 0 &&
          name.find(".part-") == std::string::npos) {
        std::error_code ignored;
        std::filesystem::remove(entry.path(), ignored);
      }
    }
    // Made under another name and renamed when whole: a run cut short, or
    // one beside it, never finds half a database.
    const std::string partial = file.string() + ".part-" + std::to_string(::getpid());
    generate(partial, items, layout);
    std::filesystem::rename(partial, file);
  }
  return file;
}

}  // namespace quillmere::hospital
