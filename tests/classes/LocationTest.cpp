// The location lookup: its eight columns, what it leaves alone (the Clinic
// child and FoundClinic), and what a failure part way leaves behind.
#include <gtest/gtest.h>

#include "classes/ClassesFixture.h"
#include "quillmere/Clinic.h"
#include "quillmere/Location.h"
#include "support/MemberWalk.h"

namespace quillmere::test {
namespace {

// Each flag false, the opposite of its preset (presetAll), and a padded
// name, so that storing and trimming both show.
const SqlRow& kRow() {
  static const SqlRow row = locationRow()
                                .with("Location", "' Main Pharmacy '")
                                .with("IsDispensingArea", "0")
                                .with("IsWareHouse", "0")
                                .with("AllowOrder", "0")
                                .with("AllowReceive", "0");
  return row;
}

void presetAllOf(Location& loc) {
  presetAll(loc);
  loc.Clinic()->setClinicCode(u"mine");
}

class LocationSearch : public ClassesTest {
 protected:
  void SetUp() override {
    ClassesTest::SetUp();
    db.procedure("Drug_Location", kRow().select());
  }
};

TEST_F(LocationSearch, AKnownCodeFillsTheEightPropertiesAndNothingElse) {
  auto loc = makeRef<Location>();
  presetAllOf(*loc);
  RefPtr<Clinic> clinic = loc->Clinic();
  EXPECT_TRUE(loc->Search(u" 20 "));
  EXPECT_EQ(trace.commands(), std::vector<Text>{u"Inventory.dbo.Drug_Location ' 20 '"});
  EXPECT_EQ(loc->LocationCode(), u" 20 ");
  EXPECT_EQ(loc->LocationName(), u" Main Pharmacy ");
  EXPECT_EQ(loc->Status(), u"A");
  EXPECT_FALSE(loc->IsDispensingArea());
  EXPECT_FALSE(loc->IsWareHouse());
  EXPECT_FALSE(loc->AllowOrder());
  EXPECT_FALSE(loc->AllowReceive());
  EXPECT_EQ(loc->ClinicCode(), u"CL1");
  EXPECT_TRUE(loc->FoundClinic());
  EXPECT_EQ(loc->Clinic(), clinic);
  EXPECT_EQ(clinic->ClinicCode(), u"mine");
  EXPECT_EQ(clinic->ClinicName(), u"");

  // Nor does it need the child: a client may have set it to nothing.
  loc->setClinic(nullptr);
  EXPECT_TRUE(loc->Search(u"20"));
  EXPECT_EQ(loc->ClinicCode(), u"CL1");
  EXPECT_EQ(loc->Clinic(), nullptr);
}

// Every flag column, each into the property of its own name: a binding
// that stores one flag's column into another's property shows.
TEST_F(LocationSearch, BooleanColumnsFollowTheStandardConversion) {
  const std::pair<const char*, bool> cases[] = {
      {"1", true}, {"-1", true}, {"0", false}, {"2.5", true}, {"'True'", true}, {"'false'", false}, {"'0'", false},
  };
  for (const auto& column : kLocationColumns) {
    auto loc = makeRef<Location>();
    if (automation::findMember(*loc->classInfo(), column.property)->type != automation::ValueType::Bool) continue;
    const automation::Member* flag = automation::findMember(*loc->classInfo(), Text(column.column));
    ASSERT_NE(flag, nullptr) << toUtf8(column.column) << " is no property's name";
    for (const auto& [value, expected] : cases) {
      SCOPED_TRACE(toUtf8(column.column) + " = " + value);
      db.procedure("Drug_Location", kRow().with(toUtf8(column.column), value).select());
      letProperty(*loc, *flag, Variant(!expected));
      EXPECT_TRUE(loc->Search(u"20"));
      EXPECT_EQ(getProperty(*loc, *flag), Variant(expected));
    }
  }
}

// A lookup learns where each column stands in its statement's answers; a
// procedure changed between two lookups answers in another order, or
// without a column, and each value must still reach its own property.
TEST_F(LocationSearch, ColumnsMovedByAChangedProcedureStillReachTheirOwnProperties) {
  auto loc = makeRef<Location>();
  ASSERT_TRUE(loc->Search(u"20"));
  db.procedure("Drug_Location", kRow().with("Location", "'Moved'").with("ClinicCode", "'CL2'").reversed().select());
  ASSERT_TRUE(loc->Search(u"20"));
  EXPECT_EQ(loc->LocationCode(), u"20");
  EXPECT_EQ(loc->LocationName(), u"Moved");
  EXPECT_EQ(loc->Status(), u"A");
  EXPECT_EQ(loc->ClinicCode(), u"CL2");
  EXPECT_FALSE(loc->IsDispensingArea());

  db.procedure("Drug_Location", "SELECT ?1 AS LocationCode, 'Other' AS Location");
  try {
    loc->Search(u"20");
    ADD_FAILURE() << "a missing column was not noticed";
  } catch (const Error&) {
    EXPECT_EQ(loc->LocationName(), u"Other");  // stored before the missing one
  }
}

TEST_F(LocationSearch, AnUnknownCodeAnswersFalseAndChangesNothing) {
  db.procedure("Drug_Location", kRow().select() + " WHERE 0");
  auto loc = makeRef<Location>();
  presetAllOf(*loc);
  EXPECT_FALSE(loc->Search(u"99"));
  EXPECT_EQ(loc->LocationCode(), u"old");
  EXPECT_EQ(loc->LocationName(), u"old");
  EXPECT_EQ(loc->Status(), u"old");
  EXPECT_TRUE(loc->AllowOrder());
  EXPECT_EQ(loc->ClinicCode(), u"old");
  EXPECT_TRUE(loc->FoundClinic());
}

TEST_F(LocationSearch, OnlyTheFirstOfSeveralRowsIsRead) {
  db.procedure("Drug_Location",
               kRow().select() + " UNION ALL " + kRow().with("Location", "'second'").with("ClinicCode", "'CL2'").select());
  auto loc = makeRef<Location>();
  EXPECT_TRUE(loc->Search(u"20"));
  EXPECT_EQ(loc->LocationName(), u" Main Pharmacy ");
  EXPECT_EQ(loc->ClinicCode(), u"CL1");
}

TEST_F(LocationSearch, ABadColumnIsTheGeneralFailureAndStopsTheRow) {
  struct Case {
    const char* column;
    const char* value;
  };
  const Case cases[] = {{"Status", "NULL"}, {"IsDispensingArea", "'maybe'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    db.procedure("Drug_Location", kRow().with(c.column, c.value).select());
    auto loc = makeRef<Location>();
    presetAllOf(*loc);
    const long live = Object::liveObjects();
    expectStandardFailure(errorOf([&] { loc->Search(u"20"); }), u"Location:Search Method");
    EXPECT_EQ(Object::liveObjects(), live) << "the lookup's own result set is released";
    EXPECT_EQ(loc->LocationCode(), u"20");
    EXPECT_EQ(loc->LocationName(), u" Main Pharmacy ");
    EXPECT_EQ(loc->Status(), std::string(c.column) == "Status" ? u"old" : u"A");
    EXPECT_TRUE(loc->IsDispensingArea());
    EXPECT_TRUE(loc->IsWareHouse());
    EXPECT_TRUE(loc->AllowOrder());
    EXPECT_TRUE(loc->AllowReceive());
    EXPECT_EQ(loc->ClinicCode(), u"old");
  }
}

TEST_F(LocationSearch, WithoutAnOpenConnectionTheClientGetsTheGeneralFailure) {
  closeConnection();
  auto loc = makeRef<Location>();
  presetAllOf(*loc);
  expectStandardFailure(errorOf([&] { loc->Search(u"20"); }), u"Location:Search Method");
  EXPECT_EQ(loc->LocationCode(), u"old");
}

TEST_F(LocationSearch, AMissingProcedureIsTheGeneralFailure) {
  db.exec("DELETE FROM procedures");
  expectStandardFailure(errorOf([] { makeRef<Location>()->Search(u"20"); }), u"Location:Search Method");
}

}  // namespace
}  // namespace quillmere::test
