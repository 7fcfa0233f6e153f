// The patient medication queries: their command texts, the list result sets
// shared through the module data, the issued quantities and both ways of
// reporting a failure.
#include <gtest/gtest.h>

#include <functional>

#include "DrugFixture.h"
#include "errors/ErrorHandling.h"
#include "quillmere/Convert.h"

namespace quillmere::test {
namespace {

struct Procedure {
  const char* name;
  int arguments;
};

constexpr Procedure kListProcedures[] = {
    {"Drug_ListProfileGeneric", 2}, {"Pharma_ChargeSlip", 3},
    {"CSR_ChargeSlip", 3},          {"Drug_ListPostedDrugs", 4},
    {"Drug_ListPostedCSR", 4},      {"Drug_ListUnitDose", 1},
    {"Drug_ListProfile", 2},        {"Drug_ListPendingRequestsByStation", 4},
};

class PatientQueriesTest : public DrugFixture {
 public:
  void SetUp() override {
    DrugFixture::SetUp();
    for (const Procedure& p : kListProcedures) db.procedure(p.name, echoBody(p.arguments));
    db.procedure("Drug_IssuedMedicine",
                 "SELECT 2.5 AS IssuedQuantity, ?1 AS a1, ?2 AS a2 UNION ALL "
                 "SELECT 7, ?1, ?2");
    drug = makeRef<Drug>();
  }

  RefPtr<Drug> drug;
};

TEST_F(PatientQueriesTest, CommandTexts) {
  struct Case {
    const char* name;
    std::function<void(Drug&)> call;
    Text command;
  };
  const Case cases[] = {
      {"ListProfileGeneric trims and sends the code bare",
       [](Drug& d) { d.ListProfileGeneric(u"  P-001 ", -7); },
       u"Inventory.dbo.Drug_ListProfileGeneric 'P-001',-7"},
      {"ListProfileGeneric trims spaces only",
       [](Drug& d) { d.ListProfileGeneric(u"\tP-001\t ", 12); },
       u"Inventory.dbo.Drug_ListProfileGeneric '\tP-001\t',12"},
      {"ListChargeSlip defaults", [](Drug& d) { d.ListChargeSlip(u" P-001 "); },
       u"Inventory.dbo.Pharma_ChargeSlip ' P-001 ','','1'"},
      {"ListChargeSlip given", [](Drug& d) { d.ListChargeSlip(u"P-001", u"CS-9", -3); },
       u"Inventory.dbo.Pharma_ChargeSlip 'P-001','CS-9','-3'"},
      {"ListChargeSlipCSR defaults", [](Drug& d) { d.ListChargeSlipCSR(u"P-001"); },
       u"Inventory.dbo.CSR_ChargeSlip 'P-001','','1'"},
      {"ListChargeSlipCSR given", [](Drug& d) { d.ListChargeSlipCSR(u"P-001", u"R", 25); },
       u"Inventory.dbo.CSR_ChargeSlip 'P-001','R','25'"},
      {"QuantityIssued trims", [](Drug& d) { d.QuantityIssued(u" P-001 ", u" AMX500  "); },
       u"Inventory.dbo.Drug_IssuedMedicine 'P-001','AMX500'"},
      {"QuantityIssuedCSR is the same call",
       [](Drug& d) { d.QuantityIssuedCSR(u" P-001 ", u" AMX500  "); },
       u"Inventory.dbo.Drug_IssuedMedicine 'P-001','AMX500'"},
      {"ListPostedDrugs defaults", [](Drug& d) { d.ListPostedDrugs(u" P-001"); },
       u"Inventory.dbo.Drug_ListPostedDrugs ' P-001','1','',''"},
      {"ListPostedDrugs sends the option second",
       [](Drug& d) { d.ListPostedDrugs(u"P-001", 2, u"X", u"R"); },
       u"Inventory.dbo.Drug_ListPostedDrugs 'P-001','2','X','R'"},
      {"ListPostedCSR defaults", [](Drug& d) { d.ListPostedCSR(u"P-001"); },
       u"Inventory.dbo.Drug_ListPostedCSR 'P-001','1','',''"},
      {"ListPostedCSR sends the option second",
       [](Drug& d) { d.ListPostedCSR(u"P-001", 2, u"X ", u" R"); },
       u"Inventory.dbo.Drug_ListPostedCSR 'P-001','2','X ',' R'"},
      {"ListUnitDose sends the number unchanged", [](Drug& d) { d.ListUnitDose(u" O'Neil "); },
       u"Inventory.dbo.Drug_ListUnitDose ' O''Neil '"},
      {"ListProfile trims both", [](Drug& d) { d.ListProfile(u" P-001 ", u"  AMX500 "); },
       u"Inventory.dbo.Drug_ListProfile 'P-001','AMX500'"},
      {"ListPendingRequests defaults, station last",
       [](Drug& d) { d.ListPendingRequests(u"P-001", u"ST1"); },
       u"Inventory.dbo.Drug_ListPendingRequestsByStation 'P-001','I','PH','ST1'"},
      {"ListPendingRequests given, station last",
       [](Drug& d) { d.ListPendingRequests(u" P-001", u"ST1 ", u"O", u"XR"); },
       u"Inventory.dbo.Drug_ListPendingRequestsByStation ' P-001','O','XR','ST1 '"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    c.call(*drug);
    EXPECT_EQ(trace.commands(), std::vector<Text>{c.command});
  }
}

TEST_F(PatientQueriesTest, SecondCallRefillsTheResultTheClientHolds) {
  RefPtr<Recordset> first = drug->ListChargeSlip(u"P-001", u"CS-1");
  ASSERT_EQ(first->State(), adStateOpen);
  EXPECT_EQ(first->value(u"a2"), Variant(u"CS-1"));

  RefPtr<Recordset> second = drug->ListChargeSlip(u"P-002", u"CS-2");
  EXPECT_EQ(second.get(), first.get());
  EXPECT_EQ(first->State(), adStateOpen);
  EXPECT_EQ(first->value(u"a1"), Variant(u"P-002"));
  EXPECT_EQ(second.get(), ListResultSet(ListSlot::ChargeSlip).get());
}

TEST_F(PatientQueriesTest, ProfileAndProfileGenericShareOneResult) {
  RefPtr<Recordset> profile = drug->ListProfile(u"P-001", u"AMX500");
  RefPtr<Recordset> generic = drug->ListProfileGeneric(u"P-001", 12);
  EXPECT_EQ(profile.get(), generic.get());
  EXPECT_EQ(profile->fieldCount(), 2);
  EXPECT_EQ(toInt16(profile->value(u"a2")), 12);
}

TEST_F(PatientQueriesTest, EachListMethodHasItsOwnResult) {
  const RefPtr<Recordset> results[] = {
      drug->ListPendingRequests(u"P", u"S"),
      drug->ListProfile(u"P", u"I"),
      drug->ListUnitDose(u"P"),
      drug->ListPostedDrugs(u"P"),
      drug->ListPostedCSR(u"P"),
      drug->ListChargeSlip(u"P"),
      drug->ListChargeSlipCSR(u"P"),
  };
  for (int slot = 0; slot < static_cast<int>(ListSlot::Count); ++slot) {
    EXPECT_EQ(results[slot].get(), ListResultSet(static_cast<ListSlot>(slot)).get()) << slot;
    EXPECT_EQ(results[slot]->State(), adStateOpen) << slot;
  }
}

TEST_F(PatientQueriesTest, ResultClosedByTheClientIsReopened) {
  RefPtr<Recordset> first = drug->ListUnitDose(u"P-001");
  first->Close();
  RefPtr<Recordset> again = drug->ListUnitDose(u"P-002");
  EXPECT_EQ(again.get(), first.get());
  EXPECT_EQ(again->State(), adStateOpen);
  EXPECT_EQ(again->value(u"a1"), Variant(u"P-002"));
}

TEST_F(PatientQueriesTest, EmptyAnswerIsAnOpenResultAtBothEnds) {
  db.procedure("Drug_ListPostedDrugs", "SELECT ?1 AS a1 WHERE ?2 = ?3 AND ?4 = 'never'");
  RefPtr<Recordset> result = drug->ListPostedDrugs(u"P-001");
  EXPECT_EQ(result->State(), adStateOpen);
  EXPECT_EQ(result->RecordCount(), 0);
  EXPECT_TRUE(result->isBOF());
  EXPECT_TRUE(result->isEOF());
}

TEST_F(PatientQueriesTest, QuantityIsTheFirstRowsOrZero) {
  EXPECT_EQ(drug->QuantityIssued(u"P-001", u"AMX500"), 2.5);
  EXPECT_EQ(drug->QuantityIssuedCSR(u"P-001", u"AMX500"), 2.5);
  db.procedure("Drug_IssuedMedicine", "SELECT 1 AS IssuedQuantity WHERE ?1 = ?2");
  EXPECT_EQ(drug->QuantityIssued(u"P-001", u"AMX500"), 0.0);
  EXPECT_EQ(drug->QuantityIssuedCSR(u"P-001", u"AMX500"), 0.0);
  db.procedure("Drug_IssuedMedicine", "SELECT '12.25' AS IssuedQuantity, ?1, ?2");
  EXPECT_EQ(drug->QuantityIssued(u"P-001", u"AMX500"), 12.25);
}

TEST_F(PatientQueriesTest, NullQuantityIsReraisedUnderTheMethodsSource) {
  db.procedure("Drug_IssuedMedicine", "SELECT NULL AS IssuedQuantity, ?1, ?2");
  const std::pair<const char16_t*, std::function<double(Drug&)>> methods[] = {
      {u"Drug.QuantityIssued", [](Drug& d) { return d.QuantityIssued(u"P", u"I"); }},
      {u"Drug.QuantityIssuedCSR", [](Drug& d) { return d.QuantityIssuedCSR(u"P", u"I"); }},
  };
  for (const auto& [source, call] : methods) {
    const Error e = errorOf([&, &call = call] { call(*drug); });
    EXPECT_EQ(e.number(), kErrInvalidUseOfNull);
    EXPECT_EQ(e.source(), source);
    EXPECT_EQ(e.description(), Error::invalidUseOfNull().description());
  }
}

// What a method reports, given the failure the platform raised inside it.
struct Reporting {
  const char* method;
  std::function<void(Drug&)> call;
  Text source;
  bool reraise;
};

const Reporting kReporting[] = {
    {"ListProfileGeneric", [](Drug& d) { d.ListProfileGeneric(u"P", 1); },
     u"Drug: ListProfileGeneric Method", false},
    {"ListChargeSlip", [](Drug& d) { d.ListChargeSlip(u"P"); }, u"Drug.ListChargeSlip", true},
    {"ListChargeSlipCSR", [](Drug& d) { d.ListChargeSlipCSR(u"P"); }, u"Drug.ListChargeSlipCSR",
     true},
    {"QuantityIssued", [](Drug& d) { d.QuantityIssued(u"P", u"I"); }, u"Drug.QuantityIssued", true},
    {"QuantityIssuedCSR", [](Drug& d) { d.QuantityIssuedCSR(u"P", u"I"); },
     u"Drug.QuantityIssuedCSR", true},
    {"ListPostedDrugs", [](Drug& d) { d.ListPostedDrugs(u"P"); }, u"Drug.ListPostedDrugs", true},
    {"ListPostedCSR", [](Drug& d) { d.ListPostedCSR(u"P"); }, u"Drug.ListPostedCSR", true},
    {"ListUnitDose", [](Drug& d) { d.ListUnitDose(u"P"); }, u"Drug: ListUnitDose Method", false},
    {"ListProfile", [](Drug& d) { d.ListProfile(u"P", u"I"); }, u"Drug: ListProfile Method", false},
    {"ListPendingRequests", [](Drug& d) { d.ListPendingRequests(u"P", u"S"); },
     u"Drug: ListPendingRequests Method", false},
};

void expectReported(const Reporting& r, const Error& e, const Error& platform) {
  EXPECT_EQ(e.source(), r.source);
  if (r.reraise) {
    EXPECT_EQ(e.number(), platform.number());
    EXPECT_EQ(e.description(), platform.description());
  } else {
    EXPECT_EQ(e.number(), kStandardFailure);
    EXPECT_EQ(e.description(), u"An unknown error has occurred!");
  }
}

Error platformErrorOf(const Text& command) {
  return errorOf([&] {
    auto rs = makeRef<Recordset>();
    rs->Open(command, &SharedConnection(), adOpenDynamic, adLockReadOnly, -1);
  });
}

TEST_F(PatientQueriesTest, FailureBeforeTheConnectionIsOpenIsReportedInEachStyle) {
  TearDownModuleData();
  const Error platform = platformErrorOf(u"Inventory.dbo.Drug_ListUnitDose 'P'");
  ASSERT_EQ(platform.number(), adErrInvalidConnection);
  for (const Reporting& r : kReporting) {
    SCOPED_TRACE(r.method);
    expectReported(r, errorOf([&] { r.call(*drug); }), platform);
  }
  // The failed open leaves each list result closed, ready for the next call.
  for (int slot = 0; slot < static_cast<int>(ListSlot::Count); ++slot)
    EXPECT_EQ(ListResultSet(static_cast<ListSlot>(slot))->State(), adStateClosed);
}

TEST_F(PatientQueriesTest, RefusingProcedureIsReportedInEachStyle) {
  for (const Procedure& p : kListProcedures) db.procedure(p.name, "SELECT * FROM no_such_table");
  db.procedure("Drug_IssuedMedicine", "SELECT * FROM no_such_table");
  for (const Reporting& r : kReporting) {
    SCOPED_TRACE(r.method);
    trace.clear();
    const Error e = errorOf([&] { r.call(*drug); });
    ASSERT_EQ(trace.commands().size(), 1u);
    // The same command sent straight to the platform fails the same way.
    const Error platform = platformErrorOf(trace.commands().front());
    ASSERT_NE(platform.number(), 0);
    expectReported(r, e, platform);
  }

  // A list that failed is refilled by the next call that succeeds.
  db.procedure("Drug_ListUnitDose", echoBody(1));
  EXPECT_EQ(drug->ListUnitDose(u"P-003")->value(u"a1"), Variant(u"P-003"));
}

}  // namespace
}  // namespace quillmere::test
