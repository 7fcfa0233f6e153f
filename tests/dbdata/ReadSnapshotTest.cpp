// A reading member sees one state of the database, and holds it no longer
// than it runs: a writer on another connection meanwhile is neither lost nor
// kept waiting past the member's end, and a member's own writes, or a
// client's own transaction, keep their units. A reader never waits for the
// write lock, not even with the first call of its procedures on a
// connection.
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "DemoFixture.h"
#include "db/ConnectionAccess.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Convert.h"
#include "quillmere/Drug.h"
#include "quillmere/Invent.h"
#include "root/ModuleData.h"
#include "support/ErrorOf.h"

namespace quillmere::test {
namespace {

// Another program's connection to the same file, straight through SQLite.
class RawConnection {
 public:
  RawConnection(const std::string& path, int busyTimeoutMs) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
  }
  ~RawConnection() { sqlite3_close_v2(db_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  sqlite3* handle() const noexcept { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

constexpr const char* kRaiseStock =
    "UPDATE tbStock SET OnHand = OnHand + 1000 WHERE DrugCode = 'AMX500' AND LocationCode = '20'";

struct Journal {
  const char* mode;
  bool readersBlockWriters;
};
constexpr Journal kJournals[] = {{"WAL", false}, {"DELETE", true}};
void PrintTo(const Journal& j, std::ostream* os) { *os << j.mode; }

// The demo database in the journal mode of the test, with no connection of
// the component open on it.
class JournalTest : public DemoDatabaseTest, public ::testing::WithParamInterface<Journal> {
 protected:
  JournalTest() {
    conn_.reset();
    RawConnection setup(pathUtf8(), 1000);
    setup.exec(std::string("PRAGMA journal_mode = ") + GetParam().mode);
  }
};

class ReadSnapshotTest : public JournalTest {
 protected:
  ReadSnapshotTest() {
    SharedConnection().Open(connectionString());
    drug_ = makeRef<Drug>();
  }
  ~ReadSnapshotTest() override {
    db::setTraceHook(SharedConnection(), {});
    TearDownModuleData();
  }

  // Runs `action` just before the first command text that starts with
  // `prefix` goes to the database.
  void before(const char16_t* prefix, std::function<void()> action) {
    auto done = std::make_shared<bool>(false);
    db::setTraceHook(SharedConnection(), [prefix = Text(prefix), action, done](const Text& command) {
      if (!*done && command.rfind(prefix, 0) == 0) {
        *done = true;
        action();
      }
    });
  }

  double stockOnHand() {
    EXPECT_TRUE(drug_->SearchDrug(u"AMX500", u"20", false, u"", false));
    return drug_->Invent()->StockOnHand();
  }

  // True when the component's connection holds no snapshot: a writer that
  // will not wait can take the lock a commit needs (with a rollback
  // journal a reader holds it off), and what it writes the connection's
  // next command outside any member reads.
  bool nothingHeld() {
    RawConnection writer(pathUtf8(), 0);
    if (GetParam().readersBlockWriters) {
      const bool ok = writer.exec("BEGIN EXCLUSIVE") == SQLITE_OK;
      writer.exec("ROLLBACK");
      if (!ok) return false;
    }
    const std::string mark = "mark " + std::to_string(++marks_);
    if (writer.exec("UPDATE tbDocumentCounter SET UpdatedAt = '" + mark + "' WHERE SeriesCode = '1'") != SQLITE_OK)
      return false;
    const Answer seen = query(SharedConnection(), u"SELECT UpdatedAt FROM tbDocumentCounter WHERE SeriesCode = '1'");
    return seen.rows.at(0).at(0) == Variant(fromUtf8(mark));
  }

  int marks_ = 0;
  RefPtr<Drug> drug_;
};

// The stock changes between the item's row and its stock row: the lookup
// still reads the stock as it stood when it began, the writer commits, and
// the next lookup sees what it wrote.
TEST_P(ReadSnapshotTest, AWriterDuringALookupIsNeitherSeenHalfNorLost) {
  const double before0 = stockOnHand();
  int writerResult = -1;
  std::thread writer;
  before(u"Inventory.dbo.Drug_Invent", [&] {
    if (GetParam().readersBlockWriters) {
      // It must wait for the lookup's read lock; it does so on its own
      // thread, within its busy timeout, and commits once the lookup ends.
      writer = std::thread([&, path = pathUtf8()] {
        RawConnection w(path, 10000);
        writerResult = w.exec(kRaiseStock);
      });
    } else {
      RawConnection w(pathUtf8(), 0);  // in WAL it need not wait at all
      writerResult = w.exec(kRaiseStock);
    }
  });
  EXPECT_DOUBLE_EQ(stockOnHand(), before0);
  if (writer.joinable()) writer.join();
  EXPECT_EQ(writerResult, SQLITE_OK);
  EXPECT_TRUE(nothingHeld());
  db::setTraceHook(SharedConnection(), {});
  EXPECT_DOUBLE_EQ(stockOnHand(), before0 + 1000);
}

TEST_P(ReadSnapshotTest, NoSnapshotOutlivesTheMemberEvenWhenItFails) {
  stockOnHand();
  EXPECT_TRUE(nothingHeld());
  EXPECT_FALSE(drug_->SearchDrug(u"NOSUCHITEM", u"20", false, u"", false));
  EXPECT_TRUE(nothingHeld());

  // The lookup fails between its commands.
  before(u"Inventory.dbo.Drug_Invent", [] { throw std::runtime_error("the line went down"); });
  EXPECT_ANY_THROW(drug_->SearchDrug(u"AMX500", u"20", false, u"", false));
  EXPECT_TRUE(nothingHeld());
  db::setTraceHook(SharedConnection(), {});
  // And the connection goes on with snapshots as before.
  stockOnHand();
  EXPECT_TRUE(nothingHeld());
}

INSTANTIATE_TEST_SUITE_P(Journals, ReadSnapshotTest, ::testing::ValuesIn(kJournals),
                         [](const auto& info) { return std::string(info.param.mode); });

// On the platform: what runs inside one snapshot.
class SnapshotUnitsTest : public DemoDatabaseTest {};

TEST_F(SnapshotUnitsTest, AWriteInsideASnapshotIsItsOwnUnitAndTheReadsAfterItSeeIt) {
  const Text current = u"Inventory.dbo.Drug_ChargeSlip";
  const Variant before = query(current).at(0, u"CashChargeSlip");
  RefPtr<Connection> other = connect();
  {
    const Connection::ReadSnapshot snapshot(*conn_);
    EXPECT_EQ(query(current).at(0, u"CashChargeSlip"), before);
    post(call(u"Drug_UpdateChargeSlip").text(u"3").str());
    // Committed at once, not at the snapshot's end.
    EXPECT_EQ(toDouble(query(*other, current).at(0, u"CashChargeSlip")), toDouble(before) + 1);
    EXPECT_EQ(toDouble(query(current).at(0, u"CashChargeSlip")), toDouble(before) + 1);
    // A refused write undoes itself and leaves the snapshot's reads going.
    EXPECT_NE(refusal(call(u"Drug_UpdateChargeSlip").text(u"9").str()).description(), u"");
    EXPECT_EQ(toDouble(query(current).at(0, u"CashChargeSlip")), toDouble(before) + 1);
  }
  EXPECT_EQ(toDouble(query(*other, current).at(0, u"CashChargeSlip")), toDouble(before) + 1);
}

TEST_F(SnapshotUnitsTest, AClientsOwnTransactionIsNeitherEndedNorJoinedToTheSnapshot) {
  const Text counter = u"SELECT Counter FROM tbDocumentCounter WHERE SeriesCode = '3'";
  const Variant before = scalar(counter);
  post(u"BEGIN");
  post(u"UPDATE tbDocumentCounter SET Counter = Counter + 5 WHERE SeriesCode = '3'");
  {
    const Connection::ReadSnapshot snapshot(*conn_);
    EXPECT_EQ(toDouble(scalar(counter)), toDouble(before) + 5);  // the client's own view
    query(u"Inventory.dbo.Drug_Location '20'");
  }
  post(u"ROLLBACK");
  EXPECT_EQ(scalar(counter), before);
}

// The first call of a procedure on a connection, while another program's
// posting holds the write lock and has changed a counter it has not yet
// committed. Each case opens the thread's shared connection anew, so that
// nothing of the procedures is compiled on it yet.
class FirstCallTest : public JournalTest {
 protected:
  ~FirstCallTest() override { TearDownModuleData(); }

  void freshConnection(const Text& options = {}) {
    TearDownModuleData();
    SharedConnection().Open(connectionString() + options);
  }

  // Holds the write lock from now on until it commits or goes.
  static void beginPosting(RawConnection& posting) {
    ASSERT_EQ(posting.exec("BEGIN IMMEDIATE"), SQLITE_OK) << sqlite3_errmsg(posting.handle());
    ASSERT_EQ(posting.exec(kAdvanceCreditMemo), SQLITE_OK) << sqlite3_errmsg(posting.handle());
  }

  static constexpr const char* kAdvanceCreditMemo =
      "UPDATE tbDocumentCounter SET Counter = Counter + 1 WHERE SeriesCode = '4'";

  static std::string advanced(const Text& number, int by) {
    return u8(number.substr(0, 2)) + std::to_string(std::stoi(u8(number.substr(2))) + by);
  }

  // Runs `write`, which advances the credit memo, while another program's
  // posting holds the write lock and commits a moment later: the write must
  // wait for it and land on top of it, neither failing nor losing it.
  void writeBesidePosting(const std::function<void()>& write) {
    const Text before = makeRef<ChargeSlip>()->CurrentCreditMemo();
    RawConnection posting(pathUtf8(), 10000);
    beginPosting(posting);
    int committed = -1;
    std::thread commit([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      committed = posting.exec("COMMIT");
    });
    try {
      write();
    } catch (const Error& e) {
      ADD_FAILURE() << u8(e.description()) << " (" << e.causeText() << ")";
    }
    commit.join();
    EXPECT_EQ(committed, SQLITE_OK);
    EXPECT_EQ(u8(makeRef<ChargeSlip>()->CurrentCreditMemo()), advanced(before, 2));
  }
};

std::string rows(const RefPtr<Recordset>& list) { return u8(list->GetString()); }

TEST_P(FirstCallTest, AReaderAnswersAtOnceWithWhatWasCommitted) {
  const struct {
    const char* member;
    std::function<std::string()> read;
  } readers[] = {
      {"ListProfile", [] { return rows(makeRef<Drug>()->ListProfile(u"260101", u"")); }},
      {"ListUnitDose", [] { return rows(makeRef<Drug>()->ListUnitDose(u"260101")); }},
      {"ListChargeSlip", [] { return rows(makeRef<Drug>()->ListChargeSlip(u"260101")); }},
      {"ListPostedDrugs", [] { return rows(makeRef<Drug>()->ListPostedDrugs(u"260101")); }},
      {"ListPendingRequests", [] { return rows(makeRef<Drug>()->ListPendingRequests(u"260101", u"NS3")); }},
      {"QuantityIssued", [] { return std::to_string(makeRef<Drug>()->QuantityIssued(u"260101", u"CTX1G")); }},
      {"CurrentCreditMemo", [] { return u8(makeRef<ChargeSlip>()->CurrentCreditMemo()); }},
      {"NextCashChargeSlip", [] { return u8(makeRef<ChargeSlip>()->NextCashChargeSlip()); }},
      {"SearchDrug",
       [] {
         auto drug = makeRef<Drug>();
         return drug->SearchDrug(u"AMX500", u"20", false, u"", false) ? std::to_string(drug->Invent()->StockOnHand())
                                                                      : std::string("not found");
       }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.member);
    freshConnection();
    const std::string committed = reader.read();
    freshConnection(u";Busy Timeout=0");
    RawConnection posting(pathUtf8(), 0);
    beginPosting(posting);
    try {
      EXPECT_EQ(reader.read(), committed);
    } catch (const Error& e) {
      ADD_FAILURE() << u8(e.description()) << " (" << e.causeText() << ")";
    }
  }
}

// A writer runs in a transaction that took the write lock first: it fails
// at once with no wait allowed, and with one it waits for the posting to
// commit and writes on top of it, neither failing as a reader turned
// writer would nor losing the posting's change.
TEST_P(FirstCallTest, AWriterWaitsForTheWriteLock) {
  freshConnection();
  const Text before = makeRef<ChargeSlip>()->CurrentCreditMemo();
  {
    freshConnection(u";Busy Timeout=0");
    RawConnection posting(pathUtf8(), 0);
    beginPosting(posting);
    const Error e = errorOf([] { makeRef<ChargeSlip>()->UpdateCreditMemo(); });
    ASSERT_NE(e.cause(), nullptr) << u8(e.description());
    EXPECT_EQ(e.cause()->kind, ErrorCause::Kind::Busy) << e.causeText();
  }
  EXPECT_EQ(u8(makeRef<ChargeSlip>()->CurrentCreditMemo()), u8(before));

  freshConnection(u";Busy Timeout=10000");
  writeBesidePosting([] { makeRef<ChargeSlip>()->UpdateCreditMemo(); });
}

// Inside a client's own transaction as well: a posting between its BEGIN
// and COMMIT waits for the write lock, first call or not, instead of
// failing at once because its body was looked up first, and the client's
// commit keeps both changes.
TEST_P(FirstCallTest, AWriterInAClientsTransactionWaitsForTheWriteLock) {
  for (const bool calledBefore : {false, true}) {
    SCOPED_TRACE(calledBefore ? "called before" : "first call");
    freshConnection(u";Busy Timeout=10000");
    if (calledBefore) makeRef<ChargeSlip>()->UpdateCreditMemo();
    writeBesidePosting([] {
      SharedConnection().Execute(u"BEGIN TRANSACTION");
      makeRef<ChargeSlip>()->UpdateCreditMemo();
      SharedConnection().Execute(u"COMMIT TRANSACTION");
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Journals, FirstCallTest, ::testing::ValuesIn(kJournals),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
}  // namespace quillmere::test
