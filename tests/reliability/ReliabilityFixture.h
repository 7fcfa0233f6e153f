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
#include "support/TestDatabase.h"

namespace quillmere::test {

// The number every member with the standard handler reports.
inline constexpr std::int32_t kStandardFailure = -2147211505;

// The procedures of the record classes and of the numbering, as working
// one-line bodies over small tables.
inline void installProcedures(TestDatabase& db) {
  db.procedure("Drug_Location",
               "SELECT ?1 AS LocationCode, 'Main Pharmacy' AS Location, 'A' AS Status, 1 AS IsDispensingArea, "
               "1 AS IsWareHouse, 1 AS AllowOrder, 1 AS AllowReceive, 'CL9' AS ClinicCode");
  db.procedure("Drug_ItemClassInfo",
               "SELECT ?1 AS ItemClassID, 'Antibiotics' AS ItemClassName, 'T' AS ItemClassType, 'A' AS Status");
  db.procedure("Drug_GenericInfo",
               "SELECT ?1 AS GenericID, 'Amoxicillin' AS GenericName, 3 AS ClassificationID, "
               "'Penicillins' AS ClassificationName, 0 AS Status");
  // ?3 and ?4 are read so that the long form's four arguments are accepted.
  db.procedure("Drug_Invent",
               "SELECT ?1 AS LocationCode, ?2 AS DrugCode, '12/31/2026' AS ExpiryDate, 1.5 AS MarkupIn, "
               "2.5 AS MarkupOut, 10 AS Packing, 3.25 AS NetAmount, 100 AS QuantityIn, 40 AS QuantityOut, "
               "60 AS OnHand, 5 AS OnOrder, 4.75 AS SellingPriceIn, 5.75 AS SellingPriceOut, 'A' AS Status, "
               "3.5 AS AverageCost, 12 AS MinStockLevel, 7 AS UnitOfMeasureCode, 0.5 AS AdditionalCost, "
               "'4800123' AS BarCode, 1.1 AS RateA, 1.2 AS RateB, 1.3 AS RateC, 1.4 AS RateD, 1.5 AS RateE, "
               "1.6 AS OPRate, 0.75 AS MacDiscAmount, 0.2 AS MacDiscPercent, 45000.5 AS MacExpiryDate, "
               "?3 AS IDNum, ?4 AS IsCash");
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
  db.procedure("Drug_Info",
               "SELECT 'CAT' AS Category, 'DESC' AS Description, 2 AS DownTime, ?1 AS DrugCode, "
               "'Amoxicillin 500' AS DrugName, 3 AS Freight, '12' AS GenericCode, 'Amoxicillin' AS GenericName, "
               "4 AS ListCost, 5 AS MarkupIn, 6 AS MarkupOut, 7 AS Packing, 8 AS SalesTax, 1 AS Status, "
               "'ST' AS SupplierType, 9 AS VAT, 10 AS ClassificationCode, 'SUP' AS SupplierCode, "
               "'O' AS OralOrInjectible, 11 AS UnitOfMeasureCode, 'ANTI' AS ItemClassification, "
               "'Antibiotics' AS ItemClassificationName, 1 AS SeniorCitizenDiscounted, 'A' AS stat, ?2 AS At");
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
