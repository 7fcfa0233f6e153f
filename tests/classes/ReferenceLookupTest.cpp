// The classification and generic-name lookups: found, not found (both clear
// their properties), the two different rules for "active", several rows,
// and failures under each lookup's own kind of handling.
#include <gtest/gtest.h>

#include "classes/ClassesFixture.h"
#include "quillmere/Classification.h"
#include "quillmere/Generic.h"

namespace quillmere::test {
namespace {

const SqlRow kClassRow{
    {"ItemClassID", "?1"},
    {"ItemClassName", "' Antibiotics '"},
    {"ItemClassType", "'M'"},
    {"Status", "'A'"},
};

const SqlRow kGenericRow{
    {"GenericID", "?1"},
    {"GenericName", "' Amoxicillin '"},
    {"ClassificationID", "40"},
    {"ClassificationName", "'Antibiotics'"},
    {"Status", "0"},
};

class ClassificationSearch : public ClassesTest {
 protected:
  void SetUp() override {
    ClassesTest::SetUp();
    db.procedure("Drug_ItemClassInfo", kClassRow.select());
    cls = makeRef<Classification>();
    cls->setClassificationCode(u"old");
    cls->setClassification(u"old");
    cls->setClassificationType(u"old");
    cls->setActive(false);
  }
  RefPtr<Classification> cls;
};

TEST_F(ClassificationSearch, AKnownCodeFillsAllFourAndIsSentWithItsBlanks) {
  EXPECT_TRUE(cls->Search(u" AB'C "));
  EXPECT_EQ(trace.commands(), std::vector<Text>{u"Inventory.dbo.Drug_ItemClassInfo ' AB''C '"});
  EXPECT_EQ(cls->ClassificationCode(), u" AB'C ");
  EXPECT_EQ(cls->getClassification(), u" Antibiotics ");
  EXPECT_EQ(cls->ClassificationType(), u"M");
  EXPECT_TRUE(cls->Active());
}

TEST_F(ClassificationSearch, ActiveOnlyForExactlyCapitalA) {
  const std::pair<const char*, bool> cases[] = {
      {"'A'", true}, {"'a'", false}, {"'A '", false}, {"' A'", false}, {"NULL", false}, {"1", false}, {"''", false},
  };
  for (const auto& [status, active] : cases) {
    SCOPED_TRACE(status);
    db.procedure("Drug_ItemClassInfo", kClassRow.with("Status", status).select());
    cls->setActive(!active);
    EXPECT_TRUE(cls->Search(u"AB"));
    EXPECT_EQ(cls->Active(), active);
  }
}

TEST_F(ClassificationSearch, AnUnknownCodeClearsAllFour) {
  db.procedure("Drug_ItemClassInfo", kClassRow.select() + " WHERE 0");
  cls->setActive(true);
  EXPECT_FALSE(cls->Search(u"ZZ"));
  EXPECT_EQ(cls->ClassificationCode(), u"");
  EXPECT_EQ(cls->getClassification(), u"");
  EXPECT_EQ(cls->ClassificationType(), u"");
  EXPECT_FALSE(cls->Active());
}

TEST_F(ClassificationSearch, OnlyTheFirstOfSeveralRowsIsRead) {
  db.procedure("Drug_ItemClassInfo",
               kClassRow.select() + " UNION ALL " + kClassRow.with("ItemClassName", "'second'").select());
  EXPECT_TRUE(cls->Search(u"AB"));
  EXPECT_EQ(cls->getClassification(), u" Antibiotics ");
}

TEST_F(ClassificationSearch, ANullColumnIsTheGeneralFailureAndStopsTheRow) {
  db.procedure("Drug_ItemClassInfo", kClassRow.with("ItemClassType", "NULL").select());
  cls->setActive(true);
  const long live = Object::liveObjects();
  expectStandardFailure(errorOf([&] { cls->Search(u"AB"); }), u"Classification:Search Method");
  EXPECT_EQ(Object::liveObjects(), live);
  EXPECT_EQ(cls->ClassificationCode(), u"AB");
  EXPECT_EQ(cls->getClassification(), u" Antibiotics ");
  EXPECT_EQ(cls->ClassificationType(), u"old");
  EXPECT_TRUE(cls->Active());
}

TEST_F(ClassificationSearch, WithoutAnOpenConnectionNothingChanges) {
  closeConnection();
  expectStandardFailure(errorOf([&] { cls->Search(u"AB"); }), u"Classification:Search Method");
  EXPECT_EQ(cls->ClassificationCode(), u"old");
  EXPECT_EQ(cls->getClassification(), u"old");
  EXPECT_EQ(cls->ClassificationType(), u"old");
}

class GenericSearch : public ClassesTest {
 protected:
  void SetUp() override {
    ClassesTest::SetUp();
    db.procedure("Drug_GenericInfo", kGenericRow.select());
    gen = makeRef<Generic>();
    gen->setGenericID(-1);
    gen->setGenericName(u"old");
    gen->setDescription(u"client's own");
    gen->setClassificationID(-1);
    gen->setClassificationName(u"old");
    gen->setActive(false);
  }
  RefPtr<Generic> gen;
};

TEST_F(GenericSearch, TheNumberGoesInDecimalInsideQuotes) {
  const std::pair<std::int16_t, Text> cases[] = {
      {12, u"Inventory.dbo.Drug_GenericInfo '12'"},
      {-3, u"Inventory.dbo.Drug_GenericInfo '-3'"},
      {0, u"Inventory.dbo.Drug_GenericInfo '0'"},
      {-32768, u"Inventory.dbo.Drug_GenericInfo '-32768'"},
  };
  for (const auto& [number, command] : cases) {
    trace.clear();
    EXPECT_TRUE(gen->Search(number));
    EXPECT_EQ(trace.commands(), std::vector<Text>{command});
    EXPECT_EQ(gen->GenericID(), number);
  }
}

TEST_F(GenericSearch, AKnownNumberFillsAllButTheDescription) {
  const std::int16_t id = 12;
  EXPECT_TRUE(gen->Search(id));
  EXPECT_EQ(gen->GenericID(), 12);
  EXPECT_EQ(gen->GenericName(), u" Amoxicillin ");
  EXPECT_EQ(gen->ClassificationID(), 40);
  EXPECT_EQ(gen->ClassificationName(), u"Antibiotics");
  EXPECT_TRUE(gen->Active());
  EXPECT_EQ(gen->Description(), u"client's own");
  EXPECT_EQ(id, 12);
}

TEST_F(GenericSearch, ActiveExactlyWhenTheStatusIsZero) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true}, {"0.0", true}, {"'0'", true}, {"1", false}, {"-1", false}, {"0.5", false}, {"NULL", false},
  };
  for (const auto& [status, active] : cases) {
    SCOPED_TRACE(status);
    db.procedure("Drug_GenericInfo", kGenericRow.with("Status", status).select());
    gen->setActive(!active);
    EXPECT_TRUE(gen->Search(std::int16_t{12}));
    EXPECT_EQ(gen->Active(), active);
  }
}

TEST_F(GenericSearch, AnUnknownNumberClearsAllButTheDescription) {
  db.procedure("Drug_GenericInfo", kGenericRow.select() + " WHERE 0");
  gen->setActive(true);
  const std::int16_t id = 77;
  EXPECT_FALSE(gen->Search(id));
  EXPECT_EQ(gen->GenericID(), 0);
  EXPECT_EQ(gen->GenericName(), u"");
  EXPECT_EQ(gen->ClassificationID(), 0);
  EXPECT_EQ(gen->ClassificationName(), u"");
  EXPECT_FALSE(gen->Active());
  EXPECT_EQ(gen->Description(), u"client's own");
  EXPECT_EQ(id, 77);
}

TEST_F(GenericSearch, OnlyTheFirstOfSeveralRowsIsRead) {
  db.procedure("Drug_GenericInfo",
               kGenericRow.select() + " UNION ALL " + kGenericRow.with("GenericName", "'second'").select());
  EXPECT_TRUE(gen->Search(std::int16_t{12}));
  EXPECT_EQ(gen->GenericName(), u" Amoxicillin ");
}

TEST_F(GenericSearch, ABadColumnIsRaisedAgainWithItsOwnNumberAndText) {
  struct Case {
    const char* value;
    std::int32_t number;
    Text description;
  };
  const Case cases[] = {
      {"40000", kErrOverflow, Error::overflow().description()},
      {"NULL", kErrInvalidUseOfNull, Error::invalidUseOfNull().description()},
      {"'forty'", kErrTypeMismatch, Error::typeMismatch().description()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    db.procedure("Drug_GenericInfo", kGenericRow.with("ClassificationID", c.value).select());
    gen->setClassificationID(-1);
    gen->setClassificationName(u"old");
    gen->setActive(true);
    const long live = Object::liveObjects();
    Error e = errorOf([&] { gen->Search(std::int16_t{12}); });
    EXPECT_EQ(e.number(), c.number);
    EXPECT_EQ(e.source(), u"Generic.Search");
    EXPECT_EQ(e.description(), c.description);
    EXPECT_EQ(Object::liveObjects(), live);
    EXPECT_EQ(gen->GenericID(), 12);
    EXPECT_EQ(gen->GenericName(), u" Amoxicillin ");
    EXPECT_EQ(gen->ClassificationID(), -1);
    EXPECT_EQ(gen->ClassificationName(), u"old");
    EXPECT_TRUE(gen->Active());
  }
}

TEST_F(GenericSearch, WithoutAnOpenConnectionThePlatformsErrorComesUnderItsSource) {
  auto closed = makeRef<Connection>();
  const Error platform = errorOf([&] {
    makeRef<Recordset>()->Open(u"Inventory.dbo.Drug_GenericInfo '12'", closed.get(), adOpenDynamic,
                               adLockReadOnly, -1);
  });
  closeConnection();
  Error e = errorOf([&] { gen->Search(std::int16_t{12}); });
  EXPECT_EQ(e.number(), adErrInvalidConnection);
  EXPECT_EQ(e.description(), platform.description());
  EXPECT_EQ(e.source(), u"Generic.Search");
  EXPECT_EQ(gen->GenericName(), u"old");
}

}  // namespace
}  // namespace quillmere::test
