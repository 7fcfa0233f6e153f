// The Drug the root holds and hands out.
#include <gtest/gtest.h>

#include "DrugFixture.h"
#include "quillmere/Convert.h"
#include "quillmere/clsDrug.h"

namespace quillmere::test {
namespace {

TEST(RootDrug, RootCreatesOneDrugAndHandsOutThatObject) {
  const long before = Object::liveObjects();
  auto root = makeRef<clsDrug>();
  RefPtr<Drug> first = root->Drug();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(root->Drug().get(), first.get());
  EXPECT_EQ(SharedConnection().State(), adStateClosed);

  root.reset();
  // A client's reference keeps the Drug and its children alive.
  EXPECT_GT(Object::liveObjects(), before);
  first.reset();
  TearDownModuleData();
  EXPECT_EQ(Object::liveObjects(), before);
}

TEST(RootDrug, SetReplacesTheDrugWithoutCopying) {
  auto root = makeRef<clsDrug>();
  auto mine = makeRef<Drug>();
  mine->setDrugName(u"mine");
  root->setDrug(mine);
  EXPECT_EQ(root->Drug().get(), mine.get());
  root->setDrug(nullptr);
  EXPECT_EQ(root->Drug(), nullptr);
}

TEST_F(DrugFixture, RootsDrugLooksItemsUpOverTheRootsConnection) {
  TearDownModuleData();
  db.procedure("Drug_Info", "SELECT 1 AS x WHERE ?1 = 'none' AND ?2 = '20'");
  auto root = makeRef<clsDrug>();
  ASSERT_TRUE(root->InitConnect(db.connectionString()));
  EXPECT_FALSE(root->Drug()->SearchDrug(u"AMX500"));
  EXPECT_EQ(trace.commands().back(), u"Inventory.dbo.Drug_Info 'AMX500','20' ");
}

}  // namespace
}  // namespace quillmere::test
