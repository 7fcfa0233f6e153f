// Every class driven by name, as a script client drives it, against a real
// embedded database: created by ProgID, members called with their optional
// arguments omitted and given (the command texts show which values arrived),
// properties let, set and read, lists walked, and the error a client reads
// from a failing member of each kind of error handling. Every argument of
// every call is passed by reference and checked unchanged afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/ClassInfo.h"
#include "errors/ErrorHandling.h"
#include "quillmere/Automation.h"
#include "quillmere/Convert.h"
#include "root/ModuleData.h"
#include "support/CommandTrace.h"
#include "support/RowFixtures.h"
#include "support/TestDatabase.h"

namespace quillmere::automation {
namespace {

constexpr auto kCall = InvokeKind::Method | InvokeKind::PropertyGet;
constexpr auto kLet = InvokeKind::PropertyLet;
constexpr auto kSet = InvokeKind::PropertySet;
constexpr std::int32_t kStandardFailure = static_cast<std::int32_t>(0x8004270Fu);

// "SELECT ?1,?2,... WHERE 0": a procedure that takes n arguments and
// answers no rows.
std::string takingArguments(int n) {
  std::string body = "SELECT ";
  for (int i = 1; i <= n; ++i) body += (i > 1 ? ",?" : "?") + std::to_string(i);
  return body + " WHERE 0";
}

class LateBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    root = createObject(u"Quillmere.clsDrug");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(call(root, u"InitConnect", {Variant(db.connectionString())}), Variant(true));
    drug = object(call(root, u"Drug"));
    trace.clear();
  }

  // A call as a script makes it; the test fails when the call does.
  static Variant call(const RefPtr<Object>& obj, const char16_t* name,
                      std::vector<Argument> args = {}, InvokeKind kind = kCall) {
    InvokeResult r = attempt(obj, name, std::move(args), kind);
    EXPECT_TRUE(r.ok()) << test::u8(name) << ": " << r.hr << " " << test::u8(r.exception.source)
                        << " " << test::u8(r.exception.description);
    return r.value;
  }
  // Every argument goes by reference, as a script passes its variables, and
  // every call leaves the variables as they were.
  static InvokeResult attempt(const RefPtr<Object>& obj, const char16_t* name,
                              std::vector<Argument> args = {}, InvokeKind kind = kCall) {
    const DispId id = idOfName(*obj, name);
    EXPECT_NE(id, kDispIdUnknown) << test::u8(name);
    std::vector<Variant> variables;
    for (const Argument& a : args) variables.push_back(a.value());
    const std::vector<Variant> before = variables;
    std::vector<Argument> byRef;
    for (std::size_t i = 0; i < args.size(); ++i) {
      byRef.push_back(args[i].isByRef() ? args[i] : Argument::byRef(variables[i]));
      if (args[i].isNamed()) byRef.back().named(args[i].parameterIndex());
    }
    InvokeResult r = invoke(*obj, id, kind, byRef);
    EXPECT_EQ(variables, before) << test::u8(name);
    return r;
  }
  static RefPtr<Object> object(const Variant& v) {
    EXPECT_EQ(v.type(), VarType::Object);
    return v.type() == VarType::Object ? v.object() : RefPtr<Object>();
  }
  // The commands sent to one procedure, in order.
  std::vector<Text> commandsTo(const char16_t* procedure) const {
    const Text name = u"Inventory.dbo." + Text(procedure);
    std::vector<Text> out;
    for (const Text& c : trace.commands())
      if (c == name || c.starts_with(name + u" ")) out.push_back(c);
    return out;
  }
  Text lastCommandTo(const char16_t* procedure) const {
    std::vector<Text> all = commandsTo(procedure);
    return all.empty() ? Text() : all.back();
  }

  test::TestDatabase db;
  test::CommandTrace trace;
  RefPtr<Object> root;
  RefPtr<Object> drug;
};

TEST_F(LateBinding, TheRootHandsOutItsDrugAndTakesAnother) {
  EXPECT_EQ(drug->classInfo()->name, Text(u"Drug"));
  RefPtr<Object> mine = createObject(u"quillmere.drug");
  call(root, u"Drug", {Variant(mine)}, kSet);
  EXPECT_EQ(call(root, u"Drug"), Variant(mine));
  EXPECT_EQ(attempt(root, u"Drug", {Variant(createObject(u"Quillmere.Generic"))}, kSet).hr,
            kDispTypeMismatch);
  EXPECT_EQ(attempt(root, u"Drug", {Variant(mine)}, kLet).hr, kDispMemberNotFound);
  call(root, u"Drug", {Variant::nothing()}, kSet);
  EXPECT_EQ(call(root, u"Drug"), Variant::nothing());
  EXPECT_EQ(call(root, u"InitConnect", {Variant(u"")}), Variant(true)) << "already open";
}

TEST_F(LateBinding, InitConnectReraisesThePlatformsErrorUnderItsSource) {
  // A second root's teardown closes the thread's connection under the first.
  createObject(u"Quillmere.clsDrug").reset();
  InvokeResult r = attempt(root, u"InitConnect", {Variant(u"Provider=Nonsense")});
  ASSERT_EQ(r.hr, kDispException);
  EXPECT_EQ(r.exception.source, u"Quillwort.clsDrug.InitConnect");
  EXPECT_NE(r.errorNumber(), kStandardFailure);
  EXPECT_TRUE(r.value.isEmpty());
  EXPECT_EQ(call(root, u"InitConnect", {Variant(db.connectionString())}), Variant(true));
}

TEST_F(LateBinding, ListMethodsSendTheirDefaultsOrTheGivenValues) {
  struct Case {
    const char16_t* method;
    std::vector<Variant> args;
    const char16_t* procedure;
    int procedureArgs;
    const char16_t* command;
  };
  const std::vector<Case> cases = {
      {u"ListChargeSlip", {Variant(u" ID 1 ")}, u"Pharma_ChargeSlip", 3,
       u"Inventory.dbo.Pharma_ChargeSlip ' ID 1 ','','1'"},
      {u"ListChargeSlip", {Variant(u"ID"), Variant(u"R9"), Variant(std::int16_t{2})}, u"Pharma_ChargeSlip", 3,
       u"Inventory.dbo.Pharma_ChargeSlip 'ID','R9','2'"},
      {u"ListChargeSlipCSR", {Variant(u"ID")}, u"CSR_ChargeSlip", 3,
       u"Inventory.dbo.CSR_ChargeSlip 'ID','','1'"},
      {u"ListPostedDrugs", {Variant(u"ID")}, u"Drug_ListPostedDrugs", 4,
       u"Inventory.dbo.Drug_ListPostedDrugs 'ID','1','',''"},
      {u"ListPostedDrugs", {Variant(u"ID"), Variant(std::int16_t{2}), Variant(u"X"), Variant(u"R")},
       u"Drug_ListPostedDrugs", 4, u"Inventory.dbo.Drug_ListPostedDrugs 'ID','2','X','R'"},
      {u"ListPostedCSR", {Variant(u"ID"), Variant(std::int16_t{3})}, u"Drug_ListPostedCSR", 4,
       u"Inventory.dbo.Drug_ListPostedCSR 'ID','3','',''"},
      {u"ListPendingRequests", {Variant(u"A"), Variant(u"S")}, u"Drug_ListPendingRequestsByStation", 4,
       u"Inventory.dbo.Drug_ListPendingRequestsByStation 'A','I','PH','S'"},
      {u"ListPendingRequests", {Variant(u"A"), Variant(u"S"), Variant(u"O"), Variant(u"XX")},
       u"Drug_ListPendingRequestsByStation", 4,
       u"Inventory.dbo.Drug_ListPendingRequestsByStation 'A','O','XX','S'"},
      {u"ListProfile", {Variant(u" ID "), Variant(u"X")}, u"Drug_ListProfile", 2,
       u"Inventory.dbo.Drug_ListProfile 'ID','X'"},
      {u"ListProfileGeneric", {Variant(u"ID"), Variant(std::int16_t{-7})}, u"Drug_ListProfileGeneric", 2,
       u"Inventory.dbo.Drug_ListProfileGeneric 'ID',-7"},
      {u"ListUnitDose", {Variant(u"ID")}, u"Drug_ListUnitDose", 1,
       u"Inventory.dbo.Drug_ListUnitDose 'ID'"},
  };
  for (const Case& c : cases) {
    db.procedure(toUtf8(c.procedure), takingArguments(c.procedureArgs));
    RefPtr<Object> rs = object(call(drug, c.method, {c.args.begin(), c.args.end()}));
    EXPECT_EQ(lastCommandTo(c.procedure), c.command) << test::u8(c.method);
    EXPECT_EQ(call(rs, u"State"), Variant(std::int32_t{1}));
    EXPECT_EQ(call(rs, u"EOF"), Variant(true));
  }
}

TEST_F(LateBinding, AListResultIsWalkedWithTheDefaultMembers) {
  db.procedure("Drug_ListUnitDose",
               "SELECT 'AMX500' AS DrugCode, 2 AS Qty, ?1 AS IdNum "
               "UNION ALL SELECT 'PCM250', 1, ?1 UNION ALL SELECT 'IBU400', 3, ?1");
  RefPtr<Object> rs = object(call(drug, u"ListUnitDose", {Variant(u"ID7")}));
  std::vector<Text> codes;
  std::vector<Variant> quantities;
  for (; !toBool(call(rs, u"EOF")); call(rs, u"MoveNext")) {
    codes.push_back(toText(valueOf(call(rs, u"Fields", {Variant(u"drugcode")}))));
    InvokeResult byDefault = invoke(*rs, kDispIdValue, kCall, {Variant(std::int32_t{1})});
    ASSERT_TRUE(byDefault.ok());
    quantities.push_back(valueOf(byDefault.value));
    RefPtr<Object> fields = object(call(rs, u"Fields"));
    EXPECT_EQ(valueOf(invoke(*fields, kDispIdValue, kCall, {Variant(u"IdNum")}).value),
              Variant(u"ID7"));
  }
  EXPECT_EQ(codes, (std::vector<Text>{u"AMX500", u"PCM250", u"IBU400"}));
  EXPECT_EQ(quantities, (std::vector<Variant>{Variant(std::int32_t{2}), Variant(std::int32_t{1}),
                                              Variant(std::int32_t{3})}));
  EXPECT_EQ(call(rs, u"RecordCount"), Variant(std::int32_t{3}));

  // The next call refills the same object that the client still holds.
  RefPtr<Object> again = object(call(drug, u"ListUnitDose", {Variant(u"ID8")}));
  EXPECT_EQ(again, rs);
  EXPECT_EQ(call(rs, u"BOF"), Variant(false));
  EXPECT_EQ(valueOf(call(rs, u"Fields", {Variant(u"IdNum")})), Variant(u"ID8"));
}

TEST_F(LateBinding, SearchDrugSendsItsDefaultsOrTheGivenValues) {
  db.procedure("Drug_Info", takingArguments(2));
  Variant code(u"AMX500");
  EXPECT_EQ(call(drug, u"SearchDrug", {Argument::byRef(code)}), Variant(false));
  EXPECT_EQ(lastCommandTo(u"Drug_Info"), u"Inventory.dbo.Drug_Info 'AMX500','20' ");
  EXPECT_EQ(call(drug, u"SearchDrug",
                 {Argument::byRef(code), Variant(u"30"), Variant(true), Variant(u"ID1"), Variant(true)}),
            Variant(false));
  EXPECT_EQ(lastCommandTo(u"Drug_Info"), u"Inventory.dbo.Drug_Info 'AMX500','30' ");
  EXPECT_EQ(code, Variant(u"AMX500"));
  EXPECT_EQ(attempt(drug, u"SearchDrug").hr, kDispParamNotOptional);
  EXPECT_EQ(attempt(drug, u"SearchDrug", {code, code, false, code, false, code}).hr,
            kDispBadParamCount);
}

// The road of one item lookup, read back through the automation surface.
TEST_F(LateBinding, SearchDrugFillsTheDrugAndItsChildren) {
  db.procedure("Drug_Info", test::drugRow()
                                 .with("Category", "'Antibiotic'")
                                 .with("Description", "'Capsule 500 mg'")
                                 .with("DownTime", "1")
                                 .with("DrugName", "'Amoxicillin'")
                                 .with("Freight", "2.5")
                                 .with("ListCost", "10.25")
                                 .with("MarkupOut", "7")
                                 .with("Packing", "100")
                                 .with("SalesTax", "0")
                                 .with("SupplierType", "'L'")
                                 .with("VAT", "12")
                                 .with("ClassificationCode", "3")
                                 .with("SupplierCode", "'S01'")
                                 .with("UnitOfMeasureCode", "4")
                                 .with("ItemClassification", "'C1'")
                                 .with("SeniorCitizenDiscounted", "0")
                                 .with("stat", "'X'")
                                 .select());
  db.procedure("Drug_GenericInfo", test::genericRow().select());
  db.procedure("Drug_ItemClassInfo", test::itemClassRow().select());
  db.procedure("Drug_Invent", test::inventRow().with("OnHand", "250").with("MacExpiryDate", "'01/31/2027'").select());
  db.procedure("Drug_Location", test::locationRow().with("Location", "'Main pharmacy'").select());

  ASSERT_EQ(call(drug, u"SearchDrug", {Variant(u"AMX500")}), Variant(true));
  EXPECT_EQ(call(drug, u"DrugName"), Variant(u"Amoxicillin"));
  EXPECT_EQ(call(drug, u"ListCost"), Variant(10.25));
  EXPECT_EQ(call(drug, u"UnitOfMeasureID"), Variant(std::int16_t{4}));
  EXPECT_EQ(call(drug, u"Status"), Variant(true));
  EXPECT_EQ(call(drug, u"FoundInvent"), Variant(true));
  RefPtr<Object> generic = object(call(drug, u"Generic"));
  EXPECT_EQ(call(generic, u"GenericID"), Variant(std::int16_t{12}));
  EXPECT_EQ(call(generic, u"ClassificationName"), Variant(u"Penicillins"));
  EXPECT_EQ(call(object(call(drug, u"Classification")), u"Classification"), Variant(u"Antibiotics"));
  RefPtr<Object> invent = object(call(drug, u"Invent"));
  EXPECT_EQ(call(invent, u"StockOnHand"), Variant(250.0));
  EXPECT_EQ(call(invent, u"ExpiryDate"), Variant::date(46387));
  EXPECT_EQ(call(invent, u"MacExpiry"), Variant(u"01/31/2027"));
  RefPtr<Object> location = object(call(invent, u"Location"));
  EXPECT_EQ(call(location, u"LocationName"), Variant(u"Main pharmacy"));
  EXPECT_EQ(lastCommandTo(u"Drug_Invent"), u"Inventory.dbo.Drug_Invent '20','AMX500' ");
}

TEST_F(LateBinding, ProcessRequestsAcceptsEveryPrefixOfItsOptionalParameters) {
  db.procedure("Drug_ProcessPending", takingArguments(20));
  const std::vector<Variant> required = {
      Variant(u"H1"), Variant(u"ID1"), Variant(u"AMX500"), Variant(u"12/22/2026"), Variant(u"R1 "),
      Variant(2.0),   Variant(0.5),    Variant(0.0),       Variant(125.75),        Variant(u"U1"),
      Variant(u"D1"), Variant(u"RB"),  Variant(u"20"),     Variant(u"30"),         Variant(u"RM"),
      Variant(u"RQ")};
  const std::vector<Variant> optional = {Variant(std::int32_t{12}), Variant(u"SC"), Variant(u"CL"),
                                         Variant(u"M")};
  auto expected = [](TextView revenue, TextView summary, TextView clinic, TextView type) {
    return u"Inventory.dbo.Drug_ProcessPending '" + Text(summary) +
           u"','H1','ID1','AMX500','12/22/2026','" + Text(revenue) +
           u"','R1 ','2','0.5','0','125.75','U1','D1','" + Text(clinic) + u"','" + Text(type) +
           u"','RB','20','30','RM','RQ'";
  };
  const Text commands[] = {expected(u"PY", u"PH", u"", u"D"), expected(u"12", u"PH", u"", u"D"),
                           expected(u"12", u"SC", u"", u"D"), expected(u"12", u"SC", u"CL", u"D"),
                           expected(u"12", u"SC", u"CL", u"M")};
  for (std::size_t given = 0; given <= optional.size(); ++given) {
    std::vector<Argument> args(required.begin(), required.end());
    args.insert(args.end(), optional.begin(), optional.begin() + given);
    EXPECT_TRUE(call(drug, u"ProcessRequests", args).isEmpty());
    EXPECT_EQ(lastCommandTo(u"Drug_ProcessPending"), commands[given]) << given;
  }
  std::vector<Argument> tooFew(required.begin(), required.end() - 1);
  EXPECT_EQ(attempt(drug, u"ProcessRequests", tooFew).hr, kDispParamNotOptional);
  std::vector<Argument> tooMany(required.begin(), required.end());
  tooMany.insert(tooMany.end(), optional.begin(), optional.end());
  tooMany.push_back(Variant(u"extra"));
  EXPECT_EQ(attempt(drug, u"ProcessRequests", tooMany).hr, kDispBadParamCount);
  EXPECT_EQ(commandsTo(u"Drug_ProcessPending").size(), optional.size() + 1);
}

// A client walking the pending list passes the columns themselves:
// rs.Fields("RevenueID") or rs("RevenueID") where a text is wanted stands for
// the column's value, for the variant revenue code as for the reference number.
TEST_F(LateBinding, PostingsTakeAResultSetsColumnsForTheirValues) {
  db.procedure("Drug_ListPendingRequestsByStation", "SELECT 'RF-7' AS RefNum, 'RV' AS RevenueID, ?1, ?2, ?3, ?4");
  db.procedure("Drug_ProcessPending", takingArguments(20));
  db.procedure("Drug_AddStockCard", takingArguments(33));
  RefPtr<Object> rs = object(call(drug, u"ListPendingRequests", {Variant(u"ID1"), Variant(u"NS3")}));
  const Variant refNum = call(rs, u"Fields", {Variant(u"RefNum")});
  InvokeResult byDefault = invoke(*rs, kDispIdValue, kCall, {Variant(u"RevenueID")});
  ASSERT_TRUE(byDefault.ok());
  const Variant columns[] = {call(rs, u"Fields", {Variant(u"RevenueID")}), byDefault.value};
  for (const Variant& revenue : columns) {
    ASSERT_EQ(revenue.type(), VarType::Object);
    std::vector<Argument> process = {Variant(u"H1"), Variant(u"ID1"), Variant(u"AMX500"), Variant(u"12/22/2026"),
                                     refNum,         Variant(2.0),    Variant(2.0),       Variant(0.0),
                                     Variant(9.5),   Variant(u"U1"),  Variant(u"D1"),     Variant(u"RB"),
                                     Variant(u"20"), Variant(u"NS3"), Variant(u"RM"),     Variant(u"RQ"),
                                     revenue};
    EXPECT_TRUE(call(drug, u"ProcessRequests", process).isEmpty());
    EXPECT_NE(lastCommandTo(u"Drug_ProcessPending").find(u"'12/22/2026','RV','RF-7','2'"), Text::npos)
        << test::u8(lastCommandTo(u"Drug_ProcessPending"));
    std::vector<Argument> stockCard = {Variant(u"H1"), Variant(u"ID1"), Variant(u"AMX500"), Variant(u"12/22/2026"),
                                       refNum,         Variant(2.0),    Variant(0.0),       Variant(9.5),
                                       Variant(u"U1"), Variant(u"D1"),  Variant(u"RB"),     Variant(u"20"),
                                       Variant(u"NS3"), Variant(u"RM"), Variant(std::int16_t{1}), revenue};
    EXPECT_TRUE(call(drug, u"AppendStockCard", stockCard).isEmpty());
    EXPECT_NE(lastCommandTo(u"Drug_AddStockCard").find(u"'12/22/2026','RV','RF-7','2'"), Text::npos)
        << test::u8(lastCommandTo(u"Drug_AddStockCard"));
  }
}

TEST_F(LateBinding, AppendStockCardAcceptsEveryPrefixOfItsOptionalParameters) {
  db.procedure("Drug_AddStockCard", takingArguments(33));
  // Parameters in their order: the 15 required, then the 18 optional with
  // values that differ from their defaults.
  std::vector<Variant> values = {
      Variant(u"H1"), Variant(u"ID1"), Variant(u"AMX500"), Variant(u"12/22/2026"), Variant(u"R1"),
      Variant(10.0),  Variant(2.5),    Variant(0.0),       Variant(u"U1"),         Variant(u"D1"),
      Variant(u"RB"), Variant(u"20"),  Variant(u"30"),     Variant(u"RM"),         Variant(std::int16_t{2})};
  const std::vector<Variant> optional = {
      Variant(u"RV"), Variant(u"SC"), Variant(u"CL"), Variant(u"M"), Variant(u" remark "),
      Variant(u"RQ"), Variant(u"O"),  Variant(std::int16_t{1}), Variant(std::int16_t{-1}),
      Variant(u"CM1"), Variant(std::int16_t{9}), Variant(u"Cash Name"), Variant(u"SQ"),
      Variant(u"12/21/2026"), Variant(std::int16_t{1}), Variant(u"AC"), Variant(u"Addr"),
      Variant(u"Dr")};
  const std::vector<Text> defaults = {u"PH", u"PH", u"", u"D", u"", u"", u"I", u"0", u"1",
                                      u"", u"0", u"", u"", u"", u"0", u"", u"", u""};
  // Command position of each parameter (1-based), as the procedure takes them.
  const int position[33] = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 15, 16, 17, 18, 29, 6,  1,
                            13, 14, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 33};
  auto expected = [&](std::size_t given) {
    std::vector<Text> literal(33);
    for (std::size_t p = 0; p < 33; ++p)
      literal[position[p] - 1] = p < 15 + given ? toText(p < 15 ? values[p] : optional[p - 15])
                                                : defaults[p - 15];
    Text command = u"Inventory.dbo.Drug_AddStockCard ";
    for (std::size_t i = 0; i < 33; ++i) command += (i ? u",'" : u"'") + literal[i] + u"'";
    return command;
  };
  for (std::size_t given = 0; given <= optional.size(); ++given) {
    std::vector<Argument> args(values.begin(), values.end());
    args.insert(args.end(), optional.begin(), optional.begin() + given);
    EXPECT_TRUE(call(drug, u"AppendStockCard", args).isEmpty()) << given;
    EXPECT_EQ(lastCommandTo(u"Drug_AddStockCard"), expected(given)) << given;
  }
  // The report date left out in the middle of a call still arrives missing.
  std::vector<Argument> args(values.begin(), values.end());
  args.insert(args.end(), optional.begin(), optional.begin() + 13);
  args.push_back(Argument::omitted());
  args.push_back(Variant(std::int16_t{1}));
  EXPECT_TRUE(call(drug, u"AppendStockCard", args).isEmpty());
  std::vector<Argument> tooFew(values.begin(), values.end() - 1);
  EXPECT_EQ(attempt(drug, u"AppendStockCard", tooFew).hr, kDispParamNotOptional);
  std::vector<Argument> tooMany(values.begin(), values.end());
  tooMany.insert(tooMany.end(), optional.begin(), optional.end());
  tooMany.push_back(Variant(u"extra"));
  EXPECT_EQ(attempt(drug, u"AppendStockCard", tooMany).hr, kDispBadParamCount);
}

TEST_F(LateBinding, RevokeAndQuantityQueriesByName) {
  db.procedure("Drug_RevokePending", takingArguments(2));
  db.procedure("Drug_IssuedMedicine", "SELECT 4.5 AS IssuedQuantity WHERE ?1 = 'ID' AND ?2 = 'X'");
  call(drug, u"RevokePendingRequest", {Variant(u"R1")});
  EXPECT_EQ(lastCommandTo(u"Drug_RevokePending"), u"Inventory.dbo.Drug_RevokePending 'R1' ,'' ");
  call(drug, u"RevokePendingRequest", {Variant(u"R1"), Variant(u"U7")});
  EXPECT_EQ(lastCommandTo(u"Drug_RevokePending"), u"Inventory.dbo.Drug_RevokePending 'R1' ,'U7' ");
  EXPECT_EQ(call(drug, u"QuantityIssued", {Variant(u" ID "), Variant(u"X")}), Variant(4.5));
  EXPECT_EQ(call(drug, u"QuantityIssuedCSR", {Variant(u"ID"), Variant(u"Y")}), Variant(0.0));
}

TEST_F(LateBinding, ReferenceLookupsByName) {
  db.procedure("Drug_GenericInfo", test::genericRow()
                                       .with("GenericName", "'Paracetamol'")
                                       .with("ClassificationID", "2")
                                       .with("ClassificationName", "'Analgesics'")
                                       .select());
  db.procedure("Drug_ItemClassInfo",
               test::itemClassRow().with("ItemClassName", "'Analgesics'").select() + " WHERE ?1 = 'C1'");
  db.procedure("Drug_Location", test::locationRow()
                                   .with("Location", "'Ward 3'")
                                   .with("IsDispensingArea", "0")
                                   .with("IsWareHouse", "1")
                                   .with("AllowReceive", "-1")
                                   .with("ClinicCode", "'W3'")
                                   .select());

  RefPtr<Object> generic = createObject(u"Quillmere.Generic");
  // A text holding a number serves the 16-bit parameter.
  EXPECT_EQ(call(generic, u"Search", {Variant(u"12")}), Variant(true));
  EXPECT_EQ(lastCommandTo(u"Drug_GenericInfo"), u"Inventory.dbo.Drug_GenericInfo '12'");
  EXPECT_EQ(call(generic, u"GenericName"), Variant(u"Paracetamol"));
  EXPECT_EQ(call(generic, u"Active"), Variant(true));

  RefPtr<Object> classification = createObject(u"Quillmere.Classification");
  EXPECT_EQ(call(classification, u"Search", {Variant(u"C1")}), Variant(true));
  EXPECT_EQ(call(classification, u"ClassificationType"), Variant(u"D"));
  EXPECT_EQ(call(classification, u"Search", {Variant(u"C2")}), Variant(false));
  EXPECT_EQ(call(classification, u"List"), Variant::nothing());

  RefPtr<Object> location = createObject(u"Quillmere.Location");
  EXPECT_EQ(call(location, u"Search", {Variant(u"W3")}), Variant(true));
  EXPECT_EQ(lastCommandTo(u"Drug_Location"), u"Inventory.dbo.Drug_Location 'W3'");
  EXPECT_EQ(call(location, u"AllowReceive"), Variant(true));
  EXPECT_EQ(call(location, u"IsDispensingArea"), Variant(false));
  RefPtr<Object> clinic = object(call(location, u"Clinic"));
  EXPECT_EQ(clinic->classInfo()->name, Text(u"Clinic"));
  EXPECT_EQ(call(clinic, u"Search", {Variant(u"W3")}), Variant(false));
  EXPECT_EQ(call(clinic, u"ClinicCode"), Variant(u""));

  RefPtr<Object> supplier = createObject(u"Quillmere.Supplier");
  EXPECT_EQ(call(supplier, u"List"), Variant::nothing());
  EXPECT_EQ(call(supplier, u"List", {Variant(u"abc")}), Variant::nothing());
  EXPECT_EQ(call(supplier, u"Search", {Variant(u"S01")}), Variant(false));
  RefPtr<Object> unit = createObject(u"Quillmere.UnitOfMeasure");
  EXPECT_EQ(call(unit, u"Search", {Variant(std::int16_t{3})}), Variant(false));
  EXPECT_EQ(attempt(unit, u"Search", {Variant(u"three")}).hr, kDispTypeMismatch);
}

TEST_F(LateBinding, InventSearchSendsItsDefaultsOrTheGivenValues) {
  db.procedure("Drug_Invent", takingArguments(4));
  RefPtr<Object> invent = createObject(u"Quillmere.Invent");
  EXPECT_EQ(call(invent, u"Search", {Variant(u"AMX500")}), Variant(false));
  EXPECT_EQ(lastCommandTo(u"Drug_Invent"), u"Inventory.dbo.Drug_Invent '20','AMX500' ");
  db.setSwitch("89", Variant(std::int32_t{1}));
  EXPECT_EQ(call(invent, u"Search", {Variant(u"AMX500")}), Variant(false));
  EXPECT_EQ(lastCommandTo(u"Drug_Invent"), u"Inventory.dbo.Drug_Invent '20','AMX500' , '', 'False'");
  EXPECT_EQ(call(invent, u"Search", {Variant(u"AMX500"), Variant(u"30"), Variant(u"ID1"), Variant(1.0)}),
            Variant(false));
  EXPECT_EQ(lastCommandTo(u"Drug_Invent"), u"Inventory.dbo.Drug_Invent '30','AMX500' , 'ID1', 'True'");
  EXPECT_EQ(call(invent, u"List"), Variant::nothing());
  EXPECT_EQ(call(invent, u"List", {Variant(u"x")}), Variant::nothing());
}

TEST_F(LateBinding, ChargeSlipNumbersByName) {
  db.procedure("Drug_ChargeSlip",
               "SELECT 41 AS DispensingChargeSlip, 7 AS MacChargeSlip, 99 AS CashChargeSlip, "
               "5 AS CreditMemo, 12 AS DispensingCSR, 3 AS CashCSR, 8 AS AdjustmentCSlip");
  db.procedure("Drug_UpdateChargeSlip", takingArguments(1));
  RefPtr<Object> slip = object(call(drug, u"ChargeSlip"));
  struct Case {
    const char16_t* member;
    const char16_t* number;
  };
  const Case cases[] = {
      {u"NextDispensingChargeSlip", u"PH42"},   {u"CurrentDispensingChargeSlip", u"C41M"},
      {u"NextVerOrudChargeSlip", u"MP8"},       {u"CurrentVerOrudChargeSlip", u"MP7"},
      {u"NextCashChargeSlip", u"C100M"},        {u"CurrentCashChargeSlip", u"PH99"},
      {u"CurrentCreditMemo", u"CM5"},           {u"CurrentCSRChargeSlip", u"C12C"},
      {u"CurrentCSRCashSlip", u"C3C"},          {u"CurrentAdjustmentSlip", u"AD8"},
  };
  for (const Case& c : cases) EXPECT_EQ(call(slip, c.member), Variant(c.number)) << test::u8(c.member);
  const char16_t* updates[] = {u"UpdateDispensingChargeSlip", u"UpdateVerOrudChargeSlip",
                               u"UpdateCashChargeSlip",       u"UpdateCreditMemo",
                               u"UpdateCSRChargeSlip",        u"UpdateCSRCashSlip",
                               u"UpdateAdjustmentSlip"};
  for (const char16_t* update : updates) EXPECT_TRUE(call(slip, update).isEmpty());
  EXPECT_EQ(commandsTo(u"Drug_UpdateChargeSlip"),
            (std::vector<Text>{u"Inventory.dbo.Drug_UpdateChargeSlip '1'", u"Inventory.dbo.Drug_UpdateChargeSlip '2'",
                               u"Inventory.dbo.Drug_UpdateChargeSlip '3'", u"Inventory.dbo.Drug_UpdateChargeSlip '4'",
                               u"Inventory.dbo.Drug_UpdateChargeSlip '5'", u"Inventory.dbo.Drug_UpdateChargeSlip '6'",
                               u"Inventory.dbo.Drug_UpdateChargeSlip '7'"}));
  EXPECT_EQ(attempt(slip, u"NextCashChargeSlip", {Variant(1)}).hr, kDispBadParamCount);
}

// With no procedures in the database every lookup fails in the platform;
// what reaches the client depends on the member's kind of error handling.
TEST_F(LateBinding, FailingMembersReportAsTheirKindOfErrorHandlingSays) {
  // The platform's own error for a missing procedure, as the shared
  // connection raises it.
  auto platformError = [](const char16_t* procedure) {
    try {
      SharedConnection().Execute(u"Inventory.dbo." + Text(procedure) + u" '1'");
    } catch (const Error& e) {
      return e;
    }
    return Error(0, u"", u"");
  };
  std::vector<Argument> process(16, Argument(Variant(u"1")));
  std::vector<Argument> stockCard(15, Argument(Variant(u"1")));
  struct Case {
    RefPtr<Object> object;
    const char16_t* member;
    std::vector<Argument> args;
    const char16_t* procedure;  // of a member that passes the platform's error on
    const char16_t* source;     // null: the platform's own source, unchanged
  };
  const std::vector<Case> cases = {
      {drug, u"SearchDrug", {Variant(u"AMX500")}, u"Drug_Info", nullptr},
      {createObject(u"Quillmere.Invent"), u"Search", {Variant(u"AMX500")}, u"Drug_Invent", nullptr},
      {drug, u"ListChargeSlip", {Variant(u"ID")}, u"Pharma_ChargeSlip", u"Drug.ListChargeSlip"},
      {drug, u"ListChargeSlipCSR", {Variant(u"ID")}, u"CSR_ChargeSlip", u"Drug.ListChargeSlipCSR"},
      {drug, u"ListPostedDrugs", {Variant(u"ID")}, u"Drug_ListPostedDrugs", u"Drug.ListPostedDrugs"},
      {drug, u"ListPostedCSR", {Variant(u"ID")}, u"Drug_ListPostedCSR", u"Drug.ListPostedCSR"},
      {drug, u"QuantityIssued", {Variant(u"ID"), Variant(u"X")}, u"Drug_IssuedMedicine",
       u"Drug.QuantityIssued"},
      {drug, u"QuantityIssuedCSR", {Variant(u"ID"), Variant(u"X")}, u"Drug_IssuedMedicine",
       u"Drug.QuantityIssuedCSR"},
      {createObject(u"Quillmere.Generic"), u"Search", {Variant(std::int16_t{1})}, u"Drug_GenericInfo",
       u"Generic.Search"},
      {drug, u"ListUnitDose", {Variant(u"ID")}, nullptr, u"Drug: ListUnitDose Method"},
      {drug, u"ListProfile", {Variant(u"ID"), Variant(u"X")}, nullptr, u"Drug: ListProfile Method"},
      {drug, u"ListProfileGeneric", {Variant(u"ID"), Variant(std::int16_t{1})}, nullptr,
       u"Drug: ListProfileGeneric Method"},
      {drug, u"ListPendingRequests", {Variant(u"ID"), Variant(u"S")}, nullptr,
       u"Drug: ListPendingRequests Method"},
      {drug, u"ProcessRequests", process, nullptr, u"Drug: ProcessRequest Method"},
      {drug, u"RevokePendingRequest", {Variant(u"R")}, nullptr, u"Drug: RevokePendingRequest Method"},
      {drug, u"AppendStockCard", stockCard, nullptr, u"Drug: AppendStockCard Method"},
      {createObject(u"Quillmere.Classification"), u"Search", {Variant(u"C1")}, nullptr,
       u"Classification:Search Method"},
      {createObject(u"Quillmere.Location"), u"Search", {Variant(u"20")}, nullptr,
       u"Location:Search Method"},
      {createObject(u"Quillmere.ChargeSlip"), u"CurrentCashChargeSlip", {}, nullptr,
       u"ChargeSlip:CurrentCashChargeSlip Method"},
      {createObject(u"Quillmere.ChargeSlip"), u"UpdateCreditMemo", {}, nullptr,
       u"ChargeSlip:UpdateCreditMemo Method"},
  };
  for (const Case& c : cases) {
    InvokeResult r = attempt(c.object, c.member, c.args);
    const std::string what = test::u8(c.object->classInfo()->name) + "." + test::u8(c.member);
    ASSERT_EQ(r.hr, kDispException) << what;
    EXPECT_TRUE(r.value.isEmpty()) << what;
    if (c.procedure) {
      const Error platform = platformError(c.procedure);
      ASSERT_NE(platform.number(), 0);
      EXPECT_EQ(r.errorNumber(), platform.number()) << what;
      EXPECT_EQ(r.exception.scode, hresultFromErrorNumber(platform.number())) << what;
      EXPECT_EQ(r.exception.description, platform.description()) << what;
      EXPECT_EQ(r.exception.source, c.source ? Text(c.source) : platform.source()) << what;
    } else {
      EXPECT_EQ(r.exception.scode, kStandardFailure) << what;
      EXPECT_EQ(r.errorNumber(), kStandardFailure) << what;
      EXPECT_EQ(r.exception.description, kUnknownErrorText) << what;
      EXPECT_EQ(r.exception.source, c.source) << what;
    }
  }
}

TEST_F(LateBinding, PropertyValuesOfOtherTypesAreConverted) {
  call(drug, u"VAT", {Variant(u"12.5")}, kLet);
  EXPECT_EQ(call(drug, u"VAT"), Variant(12.5));
  call(drug, u"UnitOfMeasureID", {Variant(2.5)}, kLet);
  EXPECT_EQ(call(drug, u"UnitOfMeasureID"), Variant(std::int16_t{2}));
  call(drug, u"Status", {Variant(u"true")}, kLet);
  EXPECT_EQ(call(drug, u"Status"), Variant(true));
  call(drug, u"DrugCode", {Variant(std::int32_t{480})}, kLet);
  EXPECT_EQ(call(drug, u"DrugCode"), Variant(u"480"));

  InvokeResult r = attempt(drug, u"UnitOfMeasureID", {Variant(u"abc")}, kLet);
  EXPECT_EQ(r.hr, kDispTypeMismatch);
  EXPECT_EQ(r.errorNumber(), 13);
  r = attempt(drug, u"ClassificationCode", {Variant(40000.0)}, kLet);
  EXPECT_EQ(r.hr, kDispOverflow);
  EXPECT_EQ(r.errorNumber(), 6);
  EXPECT_EQ(call(drug, u"UnitOfMeasureID"), Variant(std::int16_t{2}));

  db.procedure("Drug_ListProfileGeneric", takingArguments(2));
  call(drug, u"ListProfileGeneric", {Variant(u"ID"), Variant(u"12")});
  EXPECT_EQ(lastCommandTo(u"Drug_ListProfileGeneric"), u"Inventory.dbo.Drug_ListProfileGeneric 'ID',12");
  EXPECT_EQ(attempt(drug, u"ListProfileGeneric", {Variant(u"ID"), Variant(u"twelve")}).argError, 1);
}

TEST_F(LateBinding, ObjectPropertiesTakeTheirClassOrNothing) {
  struct Case {
    const char16_t* owner;
    const char16_t* property;
    const char16_t* right;
    const char16_t* wrong;
  };
  const Case cases[] = {
      {u"Quillmere.Drug", u"Supplier", u"Quillmere.Supplier", u"Quillmere.Generic"},
      {u"Quillmere.Drug", u"Classification", u"Quillmere.Classification", u"Quillmere.Supplier"},
      {u"Quillmere.Drug", u"UnitOfMeasure", u"Quillmere.UnitOfMeasure", u"Quillmere.Invent"},
      {u"Quillmere.Drug", u"Invent", u"Quillmere.Invent", u"Quillmere.Location"},
      {u"Quillmere.Drug", u"ChargeSlip", u"Quillmere.ChargeSlip", u"Quillmere.Drug"},
      {u"Quillmere.Drug", u"Generic", u"Quillmere.Generic", u"Quillmere.Classification"},
      {u"Quillmere.Invent", u"Location", u"Quillmere.Location", u"Quillmere.Clinic"},
      {u"Quillmere.Location", u"Clinic", u"Quillmere.Clinic", u"Quillmere.Location"},
      {u"Quillmere.clsDrug", u"Drug", u"Quillmere.Drug", u"Quillmere.clsDrug"},
  };
  for (const Case& c : cases) {
    RefPtr<Object> owner = createObject(c.owner);
    RefPtr<Object> mine = createObject(c.right);
    const RefPtr<Object> original = object(call(owner, c.property));
    EXPECT_EQ(original->classInfo(), mine->classInfo()) << test::u8(c.property);
    EXPECT_EQ(attempt(owner, c.property, {Variant(createObject(c.wrong))}, kSet).hr, kDispTypeMismatch);
    EXPECT_EQ(attempt(owner, c.property, {Variant(u"text")}, kSet).hr, kDispTypeMismatch);
    EXPECT_EQ(attempt(owner, c.property, {Variant(mine)}, kLet).hr, kDispMemberNotFound);
    EXPECT_EQ(call(owner, c.property), Variant(original));
    call(owner, c.property, {Variant(mine)}, kSet);
    EXPECT_EQ(call(owner, c.property), Variant(mine)) << test::u8(c.property);
    call(owner, c.property, {Variant::nothing()}, kSet);
    EXPECT_EQ(call(owner, c.property), Variant::nothing()) << test::u8(c.property);
  }
}

}  // namespace
}  // namespace quillmere::automation
