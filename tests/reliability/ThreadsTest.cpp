// Objects on several threads at once.
//
// Each thread has its own module data: its own shared connection (here to a
// database of its own, whose rows name the thread, so that a lookup answered
// over another thread's connection shows), its own list result sets and its
// own serial numbers. The threads run their rounds in step, through a
// barrier, so that their work really interleaves.
#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "quillmere/ChargeSlip.h"
#include "quillmere/Drug.h"
#include "quillmere/Location.h"
#include "quillmere/clsDrug.h"
#include "reliability/ReliabilityFixture.h"
#include "support/Printers.h"

namespace quillmere::test {
namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 25;

std::vector<std::unique_ptr<TestDatabase>> databasesNamingTheirThread() {
  std::vector<std::unique_ptr<TestDatabase>> dbs;
  for (int t = 0; t < kThreads; ++t) {
    auto db = std::make_unique<TestDatabase>();
    installProcedures(*db);
    db->procedure("Drug_Location", locationRow()
                                       .with("Location", "'thread " + std::to_string(t) + "'")
                                       .with("AllowOrder", "0")
                                       .with("ClinicCode", "'CL'")
                                       .select());
    db->exec("UPDATE counters SET CashChargeSlip = " + std::to_string(1000 * (t + 1)));
    dbs.push_back(std::move(db));
  }
  return dbs;
}

struct Seen {
  const Connection* connection = nullptr;
  const Recordset* list = nullptr;
};

TEST(Threads, EachThreadHasItsOwnConnectionListsAndSerials) {
  auto dbs = databasesNamingTheirThread();
  std::barrier step(kThreads);
  std::vector<Seen> seen(kThreads);
  std::vector<std::int32_t> firstSerial(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto root = makeRef<clsDrug>();
      EXPECT_TRUE(root->InitConnect(dbs[t]->connectionString()));
      seen[t] = {&SharedConnection(), ListResultSet(ListSlot::UnitDose).get()};
      auto drug = makeRef<Drug>();
      auto slip = makeRef<ChargeSlip>();
      // Every thread counts alike, whatever the others create meanwhile.
      std::int32_t serial = slip->ClassDebugID().int32();
      firstSerial[t] = serial;
      const Text name = u"thread " + fromUtf8(std::to_string(t));
      for (int round = 0; round < kRounds; ++round) {
        step.arrive_and_wait();
        auto location = makeRef<Location>();  // and its Clinic
        EXPECT_EQ(location->ClassDebugID(), Variant(serial + 1)) << "thread " << t;
        serial += 2;
        EXPECT_TRUE(location->Search(u"20"));
        EXPECT_EQ(location->LocationName(), name);
        slip->UpdateCashChargeSlip();
        EXPECT_EQ(slip->CurrentCashChargeSlip(), u"PH" + fromUtf8(std::to_string(1000 * (t + 1) + round + 1)));
        // The thread's own list result set, refilled with its own rows.
        RefPtr<Recordset> list = drug->ListUnitDose(name);
        EXPECT_EQ(list.get(), seen[t].list);
        step.arrive_and_wait();  // every thread has refilled its list
        EXPECT_EQ(list->value(u"Who"), Variant(name));
      }
      step.arrive_and_wait();
    });
  }
  for (auto& th : threads) th.join();
  for (int a = 0; a < kThreads; ++a)
    for (int b = a + 1; b < kThreads; ++b) {
      EXPECT_EQ(firstSerial[a], firstSerial[b]);
      EXPECT_NE(seen[a].connection, seen[b].connection);
      EXPECT_NE(seen[a].list, seen[b].list);
    }
}

// A root's teardown closes the module data of its own thread only: the
// other thread's objects go on working over their connection, and the
// torn-down thread can connect again.
TEST(Threads, ARootTornDownOnOneThreadDoesNotDisturbAnother) {
  auto dbs = databasesNamingTheirThread();
  std::barrier step(2);
  std::thread survivor([&] {
    auto root = makeRef<clsDrug>();
    EXPECT_TRUE(root->InitConnect(dbs[1]->connectionString()));
    auto location = makeRef<Location>();
    step.arrive_and_wait();  // both connected
    step.arrive_and_wait();  // the other root is gone
    EXPECT_EQ(SharedConnection().State(), adStateOpen);
    EXPECT_TRUE(location->Search(u"20"));
    EXPECT_EQ(location->LocationName(), u"thread 1");
    step.arrive_and_wait();
  });
  std::thread leaver([&] {
    auto root = makeRef<clsDrug>();
    EXPECT_TRUE(root->InitConnect(dbs[0]->connectionString()));
    auto location = makeRef<Location>();
    step.arrive_and_wait();
    root.reset();
    EXPECT_EQ(SharedConnection().State(), adStateClosed);
    step.arrive_and_wait();
    step.arrive_and_wait();  // the survivor has looked up
    const auto e = errorOf([&] { location->Search(u"20"); });
    ASSERT_TRUE(e.has_value()) << "a lookup over the torn-down connection";
    EXPECT_EQ(e->number(), kStandardFailure);
    auto again = makeRef<clsDrug>();
    EXPECT_TRUE(again->InitConnect(dbs[0]->connectionString()));
    EXPECT_TRUE(location->Search(u"20"));
    EXPECT_EQ(location->LocationName(), u"thread 0");
  });
  survivor.join();
  leaver.join();
}

// A thread that ends without a root's teardown still lets go of what its
// module data held.
TEST(Threads, AThreadThatEndsReleasesItsModuleData) {
  auto dbs = databasesNamingTheirThread();
  const long before = Object::liveObjects();
  std::thread([&] {
    SharedConnection().Open(dbs[0]->connectionString());
    ListResultSet(ListSlot::UnitDose);
    auto location = makeRef<Location>();
    EXPECT_TRUE(location->Search(u"20"));
  }).join();
  EXPECT_EQ(Object::liveObjects(), before);
}

}  // namespace
}  // namespace quillmere::test
