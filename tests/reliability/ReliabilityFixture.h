// What the reliability tests share: a database holding a working procedure
// for every lookup and posting of the component, each answering one row of
// values no preset property holds, the shared connection opened on it, and
// catching the error a call raises.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "errors/ErrorHandling.h"
#include "quillmere/Error.h"
#include "root/ModuleData.h"
#include "support/RowFixtures.h"
#include "support/TestDatabase.h"

namespace quillmere::test {

// The number every member with the standard handler reports.
inline constexpr std::int32_t kStandardFailure = -2147211505;

// The procedures of the record classes and of the numbering, as working
// one-line bodies over small tables.
inline void installProcedures(TestDatabase& db) {
  db.procedure("Drug_Location", locationRow().with("IsWareHouse", "1").with("AllowReceive", "1").with("ClinicCode", "'CL9'").select());
  db.procedure("Drug_ItemClassInfo", itemClassRow().with("ItemClassType", "'T'").select());
  db.procedure("Drug_GenericInfo", genericRow().select());
  db.procedure("Drug_Invent", inventRow().select());
  db.exec(
      "CREATE TABLE counters(DispensingChargeSlip, MacChargeSlip, CashChargeSlip, CreditMemo, DispensingCSR, "
      "CashCSR, AdjustmentCSlip);"
      "INSERT INTO counters VALUES(1001, 2002, 3003, 4004, 5005, 6006, 7007);");
  db.procedure("Drug_ChargeSlip", "SELECT * FROM counters");
  std::string update = "UPDATE counters SET ";
  const char* columns[] = {"DispensingChargeSlip", "MacChargeSlip", "CashChargeSlip", "CreditMemo",
                           "DispensingCSR",        "CashCSR",       "AdjustmentCSlip"};
  for (int code = 1; code <= 7; ++code) {
    const std::string column = columns[code - 1];
    if (code > 1) update += ", ";
    update += column + " = " + column + " + (?1 = '" + std::to_string(code) + "')";
  }
  db.procedure("Drug_UpdateChargeSlip", update);
  db.procedure("Drug_Info", drugRow().select());
  // The list procedures answer two rows, the first naming the patient the
  // call asked for; each reads its last argument so that it takes them all.
  const std::pair<const char*, int> lists[] = {
      {"Drug_ListProfileGeneric", 2}, {"Pharma_ChargeSlip", 3},  {"CSR_ChargeSlip", 3},
      {"Drug_ListPostedDrugs", 4},    {"Drug_ListPostedCSR", 4}, {"Drug_ListUnitDose", 1},
      {"Drug_ListProfile", 2},        {"Drug_ListPendingRequestsByStation", 4},
  };
  for (const auto& [name, arity] : lists) {
    const std::string last = "?" + std::to_string(arity);
    db.procedure(name, "SELECT ?1 AS Who, " + last + " AS Last UNION ALL SELECT 'second', " + last);
  }
  db.procedure("Drug_IssuedMedicine", "SELECT 6.5 AS IssuedQuantity, ?2 AS Item UNION ALL SELECT 1, 2");
  // Each posting leaves a row behind and answers one.
  db.exec("CREATE TABLE postings(what)");
  const std::pair<const char*, int> postings[] = {
      {"Drug_ProcessPending", 20}, {"Drug_RevokePending", 2}, {"Drug_AddStockCard", 33}};
  for (const auto& [name, arity] : postings) {
    db.procedure(name, "INSERT INTO postings VALUES(?1 || ?" + std::to_string(arity) + "); SELECT 1 AS done");
  }
  db.setSwitch("88", Variant(std::int32_t{0}));
  db.setSwitch("89", Variant(std::int32_t{0}));
}

class ReliabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installProcedures(db);
    SharedConnection().Open(db.connectionString());
  }
  void TearDown() override { TearDownModuleData(); }

  TestDatabase db;
};

// The error that body raises, if any.
template <class Body>
std::optional<Error> errorOf(Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (const Error& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace quillmere::test
