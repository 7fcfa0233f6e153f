// A database made from the contract itself: every procedure answers with
// exactly the columns the contract names, each holding a value of its type,
// and nothing else. The classes' members run against it; a test changes
// one column (drops it, or gives it another value) and sees whether the
// member that reads it still works, which is what the contract claims.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "quillmere/ChargeSlip.h"
#include "quillmere/Classification.h"
#include "quillmere/Convert.h"
#include "quillmere/DatabaseContract.h"
#include "quillmere/Drug.h"
#include "quillmere/Error.h"
#include "quillmere/Generic.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "quillmere/MessageBox.h"
#include "root/ModuleData.h"
#include "support/CommandTrace.h"
#include "support/TestDatabase.h"

namespace quillmere::test {

// An SQL value of each type that converts, and one that does not (none for
// the types every value satisfies).
inline std::string goodValue(contract::ColumnType type) {
  using enum contract::ColumnType;
  switch (type) {
    case Text:
    case TextOrNull: return "'x'";
    case Number:
    case NumberOrZero:
    case NumberOrNull: return "'2.5'";
    case Int16:
    case Int16OrZero: return "'7'";
    case Boolean:
    case BooleanText: return "1";
    case Date: return "'2026-12-31'";
    case Any: return "'A'";
  }
  return "NULL";
}

inline std::optional<std::string> badValue(contract::ColumnType type) {
  using enum contract::ColumnType;
  switch (type) {
    case Number:
    case NumberOrZero:
    case NumberOrNull: return "'lots'";
    case Int16:
    case Int16OrZero: return "70000";
    case Boolean:
    case BooleanText: return "'maybe'";
    case Date: return "'soon'";
    default: return std::nullopt;
  }
}

// A FROM clause that takes every argument of the procedure's longest call,
// which the procedure host requires of a body.
inline std::string takingArguments(const contract::Procedure& p) {
  std::size_t n = 0;
  for (const auto& f : p.forms) n = std::max(n, f.arguments.size());
  if (n == 0) return "";
  std::string sql = " FROM (SELECT ";
  for (std::size_t i = 1; i <= n; ++i) sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
  return sql + ")";
}

// The row of a procedure as a SELECT; `replaced` gets `expression` instead
// of its good value, and `dropped` is left out.
inline std::string selectRow(const contract::Procedure& p, TextView replaced = {}, const std::string& expression = {},
                             TextView dropped = {}) {
  std::string sql;
  for (const auto& c : p.columns) {
    if (c.name == dropped) continue;
    sql += (sql.empty() ? "SELECT " : ", ") + (c.name == replaced ? expression : goodValue(c.type)) + " AS \"" +
           toUtf8(c.name) + "\"";
  }
  return sql + takingArguments(p);
}

class ContractDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& p : contract::inventoryContract().procedures) restore(p);
    db.setSwitch("88", Variant(std::int32_t{1}));
    db.setSwitch("89", Variant(std::int32_t{0}));
    setMessageBoxHandler([this](const Text& m) { messages.push_back(m); });
    SharedConnection().Open(db.connectionString());
  }
  void TearDown() override {
    TearDownModuleData();
    setMessageBoxHandler({});
  }

  void restore(const contract::Procedure& p) {
    switch (p.answer) {
      case contract::Answer::FirstRow: db.procedure(toUtf8(p.name), selectRow(p)); break;
      case contract::Answer::ClientRows: db.procedure(toUtf8(p.name), "SELECT 1 AS AnyColumn" + takingArguments(p)); break;
      case contract::Answer::Nothing: db.procedure(toUtf8(p.name), "SELECT 1" + takingArguments(p) + " WHERE 0"); break;
    }
  }

  TestDatabase db;
  std::vector<Text> messages;
};

// The members that read a procedure's first row, each run as a client runs
// it: the procedure is read as the contract says when all of them succeed.
struct Readers {
  const char16_t* procedure;
  std::vector<std::function<void()>> members;
};

inline std::vector<Readers> firstRowReaders() {
  auto slip = [](Text (ChargeSlip::*member)() const) {
    return [member] { (void)(makeRef<ChargeSlip>().get()->*member)(); };
  };
  return {
      {u"Drug_Info", {[] { makeRef<Drug>()->SearchDrug(u"AMX500", u"20", true, u"", false); }}},
      {u"Drug_Invent", {[] { makeRef<Invent>()->Search(u"AMX500", u"20", u"", false); }}},
      {u"Drug_Location", {[] { makeRef<Location>()->Search(u"20"); }}},
      {u"Drug_ItemClassInfo", {[] { makeRef<Classification>()->Search(u"MED"); }}},
      {u"Drug_GenericInfo", {[] { makeRef<Generic>()->Search(12); }}},
      {u"Drug_ChargeSlip",
       {slip(&ChargeSlip::NextCashChargeSlip), slip(&ChargeSlip::NextVerOrudChargeSlip),
        slip(&ChargeSlip::NextDispensingChargeSlip), slip(&ChargeSlip::CurrentCashChargeSlip),
        slip(&ChargeSlip::CurrentVerOrudChargeSlip), slip(&ChargeSlip::CurrentDispensingChargeSlip),
        slip(&ChargeSlip::CurrentCreditMemo), slip(&ChargeSlip::CurrentCSRChargeSlip),
        slip(&ChargeSlip::CurrentCSRCashSlip), slip(&ChargeSlip::CurrentAdjustmentSlip)}},
      {u"Drug_IssuedMedicine", {[] { (void)makeRef<Drug>()->QuantityIssued(u"260101", u"AMX500"); }}},
  };
}

// Whether every member runs without an error.
inline bool allSucceed(const Readers& r, std::string* failure = nullptr) {
  for (const auto& member : r.members) {
    try {
      member();
    } catch (const Error& e) {
      if (failure) *failure = toUtf8(e.description());
      return false;
    }
  }
  return true;
}

}  // namespace quillmere::test
