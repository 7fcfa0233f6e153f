// The root object, the shared connection of a thread and the switch reader.
#include <gtest/gtest.h>

#include <thread>

#include "quillmere/Convert.h"
#include "quillmere/Error.h"
#include "quillmere/clsDrug.h"
#include "root/ModuleData.h"
#include "support/CommandTrace.h"
#include "support/TestDatabase.h"

namespace quillmere {
namespace {

using test::CommandTrace;
using test::TestDatabase;

class RootTest : public ::testing::Test {
 protected:
  void TearDown() override { TearDownModuleData(); }
  TestDatabase db;
};

TEST_F(RootTest, InitConnectOpensOnceAndIgnoresLaterStrings) {
  auto root = makeRef<clsDrug>();
  EXPECT_TRUE(root->InitConnect(db.connectionString()));
  RefPtr<Connection> first = SharedConnectionRef();
  EXPECT_EQ(first->State(), adStateOpen);

  for (const Text& other : {Text(u""), Text(u"Provider=SQLite;Data Source=/nonexistent/x.db")}) {
    EXPECT_TRUE(root->InitConnect(other));
    EXPECT_EQ(SharedConnectionRef(), first);
    EXPECT_EQ(first->State(), adStateOpen);
  }
}

TEST_F(RootTest, RejectedStringReraisesThePlatformErrorThenAGoodStringWorks) {
  auto root = makeRef<clsDrug>();
  Connection probe;
  Error platform(0, u"", u"");
  try {
    probe.Open(u"Provider=Nonsense;Password=hunter2");
    FAIL() << "the platform accepted a nonsense string";
  } catch (const Error& e) {
    platform = e;
  }

  try {
    root->InitConnect(u"Provider=Nonsense;Password=hunter2");
    FAIL() << "InitConnect accepted a nonsense string";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), platform.number());
    EXPECT_EQ(e.description(), platform.description());
    EXPECT_EQ(e.source(), u"Quillwort.clsDrug.InitConnect");
    EXPECT_EQ(toUtf8(e.description()).find("hunter2"), std::string::npos);
  }
  EXPECT_EQ(SharedConnection().State(), adStateClosed);
  EXPECT_TRUE(root->InitConnect(db.connectionString()));
}

TEST_F(RootTest, TwoRootsShareOneConnectionAndEitherTeardownClosesIt) {
  auto survivor = makeRef<clsDrug>();
  auto other = makeRef<clsDrug>();
  ASSERT_TRUE(survivor->InitConnect(db.connectionString()));
  EXPECT_TRUE(other->InitConnect(u"ignored: already open"));
  RefPtr<Connection> held = SharedConnectionRef();

  other.reset();
  EXPECT_EQ(held->State(), adStateClosed);
  try {
    ReadInvSwitch(u"88");
    FAIL() << "a lookup ran on a torn-down connection";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), adErrInvalidConnection);
  }

  EXPECT_TRUE(survivor->InitConnect(db.connectionString()));
  EXPECT_NE(SharedConnectionRef(), held);
  EXPECT_FALSE(ReadInvSwitch(u"88"));
}

TEST_F(RootTest, TeardownClosesListResultSetsThatClientsStillHold) {
  auto root = makeRef<clsDrug>();
  ASSERT_TRUE(root->InitConnect(db.connectionString()));
  RefPtr<Recordset> held = ListResultSet(ListSlot::UnitDose);
  held->Open(u"select 1 as one", &SharedConnection());
  ASSERT_EQ(held->State(), adStateOpen);

  root.reset();
  EXPECT_EQ(held->State(), adStateClosed);
  EXPECT_NE(ListResultSet(ListSlot::UnitDose), held);
}

// A root created and released on a thread that never used its module data
// tears down without failing and without creating what it tears down.
TEST_F(RootTest, TeardownOfAnUntouchedThreadFailsNowhere) {
  const long before = Object::liveObjects();
  std::thread([&] {
    EXPECT_NO_THROW(makeRef<clsDrug>().reset());
    EXPECT_EQ(Object::liveObjects(), before) << "module data left behind by the teardown";
  }).join();
  EXPECT_EQ(Object::liveObjects(), before);
}

// A root held where it outlives the thread's module data (a static or an
// earlier thread_local) finds nothing left to tear down at exit.
TEST_F(RootTest, ARootThatOutlivesItsThreadsModuleDataEndsQuietly) {
  const long before = Object::liveObjects();
  std::thread([&] {
    thread_local RefPtr<clsDrug> heldPastTheEnd;
    heldPastTheEnd = makeRef<clsDrug>();
    ASSERT_TRUE(heldPastTheEnd->InitConnect(db.connectionString()));
    ListResultSet(ListSlot::UnitDose)->Open(u"select 1 as one", &SharedConnection());
  }).join();
  EXPECT_EQ(Object::liveObjects(), before);
}

TEST_F(RootTest, SwitchReaderAnswersFromTheSwitchTable) {
  struct Case {
    const char* key;
    Variant stored;  // Empty: no row
    bool expected;
  };
  const Case cases[] = {
      {"88", Variant(std::int32_t{1}), true},  {"89", Variant(std::int32_t{0}), false},
      {"90", Variant(std::int32_t{-1}), true}, {"91", Variant::null(), false},
      {"92", Variant(u"1"), true},             {"93", Variant(), false},
  };
  for (const auto& c : cases) {
    if (c.stored.isNull())
      db.setSwitchNull(c.key);
    else if (!c.stored.isEmpty())
      db.setSwitch(c.key, c.stored);
  }
  auto root = makeRef<clsDrug>();
  ASSERT_TRUE(root->InitConnect(db.connectionString()));
  for (const auto& c : cases) EXPECT_EQ(ReadInvSwitch(fromUtf8(c.key)), c.expected) << c.key;
}

TEST_F(RootTest, SwitchQueryTextAndAValueThatDoesNotConvert) {
  db.setSwitch("77", Variant(u"maybe"));
  auto root = makeRef<clsDrug>();
  ASSERT_TRUE(root->InitConnect(db.connectionString()));
  CommandTrace trace;
  try {
    ReadInvSwitch(u"77");
    FAIL() << "a non-boolean switch value converted";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrTypeMismatch);
  }
  ASSERT_EQ(trace.commands().size(), 1u);
  EXPECT_EQ(trace.commands()[0],
            u"select isnull(KeyValue,0) as KeyValue from Inventory..tbInvSwitch where IDKey = '77'");
}

TEST_F(RootTest, EachThreadHasItsOwnConnectionAndListResultSets) {
  TestDatabase second;
  second.setSwitch("88", Variant(std::int32_t{1}));
  auto root = makeRef<clsDrug>();
  ASSERT_TRUE(root->InitConnect(db.connectionString()));
  RefPtr<Recordset> mine = ListResultSet(ListSlot::Profile);

  std::thread([&] {
    EXPECT_EQ(SharedConnection().State(), adStateClosed);
    EXPECT_NE(ListResultSet(ListSlot::Profile), mine);
    auto root = makeRef<clsDrug>();
    ASSERT_TRUE(root->InitConnect(second.connectionString()));
    EXPECT_TRUE(ReadInvSwitch(u"88"));
  }).join();

  EXPECT_EQ(SharedConnection().State(), adStateOpen);
  EXPECT_FALSE(ReadInvSwitch(u"88"));
  EXPECT_EQ(ListResultSet(ListSlot::Profile), mine);
}

TEST(FieldOrDefault, NullGivesTheDefaultAndAnythingElseItself) {
  EXPECT_EQ(FieldOrDefault(Variant::null(), Variant(std::int16_t{0})), Variant(std::int16_t{0}));
  EXPECT_EQ(FieldOrDefault(Variant(u""), Variant(std::int16_t{0})), Variant(u""));
  EXPECT_EQ(FieldOrDefault(Variant(), Variant(std::int16_t{0})), Variant());
}

}  // namespace
}  // namespace quillmere
