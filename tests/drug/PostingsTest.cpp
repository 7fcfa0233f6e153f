// The dispensing postings: their command texts to the byte, what happens to
// a procedure's answer, and the standard handler around each.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "DrugFixture.h"
#include "support/CommaLocale.h"
#include "quillmere/Convert.h"

namespace quillmere::test {
namespace {

class PostingsTest : public DrugFixture {
 public:
  void SetUp() override {
    DrugFixture::SetUp();
    db.procedure("Drug_ProcessPending", echoBody(20));
    db.procedure("Drug_RevokePending", echoBody(2));
    db.procedure("Drug_AddStockCard", echoBody(33));
    drug = makeRef<Drug>();
  }

  void processWithDefaults() {
    drug->ProcessRequests(u"H-1", u"P-001", u"AMX500", u"12/22/2026", u"R-1 ", 2, 0.5, 0, 125.75,
                          u"U1", u"DS", u"RB", u"20", u"30", u"RM1", u"RN1");
  }

  void appendWithDefaults() {
    drug->AppendStockCard(u"H-1", u"P-001", u"AMX500", u"12/22/2026", u"R-1", 10, 2.5, 0, u"U1",
                          u"DS", u"RB", u"20", u"30", u"RM1", 2);
  }

  RefPtr<Drug> drug;
};

TEST_F(PostingsTest, CommandTexts) {
  struct Case {
    const char* name;
    std::function<void(PostingsTest&)> call;
    Text command;
  };
  const Case cases[] = {
      {"RevokePendingRequest without a user",
       [](PostingsTest& t) { t.drug->RevokePendingRequest(u"RQ-1"); },
       u"Inventory.dbo.Drug_RevokePending 'RQ-1' ,'' "},
      {"RevokePendingRequest keeps blanks",
       [](PostingsTest& t) { t.drug->RevokePendingRequest(u" RQ-1 ", u"O'Hara"); },
       u"Inventory.dbo.Drug_RevokePending ' RQ-1 ' ,'O''Hara' "},
      {"ProcessRequests with defaults", [](PostingsTest& t) { t.processWithDefaults(); },
       u"Inventory.dbo.Drug_ProcessPending 'PH','H-1','P-001','AMX500','12/22/2026','PY',"
       u"'R-1 ','2','0.5','0','125.75','U1','DS','','D','RB','20','30','RM1','RN1'"},
      {"ProcessRequests with every optional",
       [](PostingsTest& t) {
         t.drug->ProcessRequests(u"H-1", u"P-001", u"AMX500", u"12/22/2026", u"R-1", -4.75, 1e-5,
                                 1.0 / 3, 1e20, u"U1", u"DS", u"RB", u"20", u"30", u"RM1", u"RN1",
                                 Variant(std::int16_t{12}), u"SC", u" CL ", u"S");
       },
       u"Inventory.dbo.Drug_ProcessPending 'SC','H-1','P-001','AMX500','12/22/2026','12',"
       u"'R-1','-4.75','1E-05','0.333333333333333','1E+20','U1','DS',' CL ','S','RB','20',"
       u"'30','RM1','RN1'"},
      {"ProcessRequests with a null revenue code",
       [](PostingsTest& t) {
         t.drug->ProcessRequests(u"H", u"P", u"I", u"D", u"R", 1, 1, 1, 1, u"U", u"DS", u"RB", u"L",
                                 u"T", u"RM", u"RN", Variant::null());
       },
       u"Inventory.dbo.Drug_ProcessPending 'PH','H','P','I','D','','R','1','1','1','1','U',"
       u"'DS','','D','RB','L','T','RM','RN'"},
      {"AppendStockCard with defaults", [](PostingsTest& t) { t.appendWithDefaults(); },
       u"Inventory.dbo.Drug_AddStockCard 'PH','H-1','P-001','AMX500','12/22/2026','PH','R-1',"
       u"'10','2.5','0','U1','DS','','D','RB','20','30','RM1','','','I','0','1','','0','','',"
       u"'','2','0','','',''"},
      {"AppendStockCard with every optional",
       [](PostingsTest& t) {
         t.drug->AppendStockCard(u"H-1", u"P-001", u"AMX500", u"12/22/2026", u"R-1", 10, 2.5, 0,
                                 u"U1", u"DS", u"RB", u"20", u"30", u"RM1", 2, Variant(u"RX"),
                                 u"SC", u"CL", u"S", u" rem ", u"RQ9", u"O", 3, -1, u"CM1", 4,
                                 u" Juan dela Cruz ", u"SQ", u"12/21/2026", 1, u"AC", u"Addr",
                                 u"Dr O'Brien");
       },
       u"Inventory.dbo.Drug_AddStockCard 'SC','H-1','P-001','AMX500','12/22/2026','RX','R-1',"
       u"'10','2.5','0','U1','DS','CL','S','RB','20','30','RM1',' rem ','RQ9','O','3','-1',"
       u"'CM1','4',' Juan dela Cruz ','SQ','12/21/2026','2','1','AC','Addr','Dr O''Brien'"},
      {"AppendStockCard with an empty revenue variant",
       [](PostingsTest& t) {
         t.drug->AppendStockCard(u"H", u"P", u"I", u"D", u"R", 1, 1, 1, u"U", u"DS", u"RB", u"L",
                                 u"T", u"RM", -32768, Variant());
       },
       u"Inventory.dbo.Drug_AddStockCard 'PH','H','P','I','D','','R','1','1','1','U','DS','',"
       u"'D','RB','L','T','RM','','','I','0','1','','0','','','','-32768','0','','',''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    c.call(*this);
    EXPECT_EQ(trace.commands(), std::vector<Text>{c.command});
  }
}

TEST_F(PostingsTest, ProcedureWithoutAnswerStillPosts) {
  db.exec("CREATE TABLE stock_card(summary, item, quantity, shift, rest)");
  std::string rest;
  for (int i = 1; i <= 33; ++i) rest += (i > 1 ? ", ?" : "?") + std::to_string(i);
  db.procedure("Drug_AddStockCard",
               "INSERT INTO stock_card VALUES(?1, ?4, ?8, ?29, json_array(" + rest + "))");
  db.procedure("ReadStockCard", "SELECT * FROM stock_card");
  appendWithDefaults();

  auto rows = makeRef<Recordset>();
  rows->Open(u"Inventory.dbo.ReadStockCard ", &SharedConnection(), adOpenDynamic, adLockReadOnly);
  ASSERT_EQ(rows->RecordCount(), 1);
  EXPECT_EQ(rows->value(u"summary"), Variant(u"PH"));
  EXPECT_EQ(rows->value(u"item"), Variant(u"AMX500"));
  EXPECT_EQ(toDouble(rows->value(u"quantity")), 10.0);
  EXPECT_EQ(toInt16(rows->value(u"shift")), 2);
}

struct Posting {
  const char* method;
  std::function<void(PostingsTest&)> call;
  Text source;
};

TEST_F(PostingsTest, FailuresGiveTheGeneralFailureUnderEachSource) {
  const Posting postings[] = {
      {"ProcessRequests", [](PostingsTest& t) { t.processWithDefaults(); },
       u"Drug: ProcessRequest Method"},
      {"RevokePendingRequest", [](PostingsTest& t) { t.drug->RevokePendingRequest(u"RQ-1"); },
       u"Drug: RevokePendingRequest Method"},
      {"AppendStockCard", [](PostingsTest& t) { t.appendWithDefaults(); },
       u"Drug: AppendStockCard Method"},
  };
  const std::pair<const char*, std::function<void(PostingsTest&)>> failures[] = {
      {"before the connection is open", [](PostingsTest&) { TearDownModuleData(); }},
      {"refusing procedure",
       [](PostingsTest& t) {
         for (const char* name : {"Drug_ProcessPending", "Drug_RevokePending", "Drug_AddStockCard"})
           t.db.procedure(name, "SELECT * FROM no_such_table");
       }},
  };
  for (const auto& [why, breakIt] : failures) {
    breakIt(*this);
    for (const Posting& p : postings) {
      SCOPED_TRACE(std::string(p.method) + " " + why);
      const Error e = errorOf([&] { p.call(*this); });
      EXPECT_EQ(e.number(), kStandardFailure);
      EXPECT_EQ(e.source(), p.source);
      EXPECT_EQ(e.description(), u"An unknown error has occurred!");
    }
    if (SharedConnection().State() == adStateClosed) SharedConnection().Open(db.connectionString());
  }
}

// The client still sees only the general failure; beneath it the host can
// read the procedure's own reason, told apart from a failure of the link.
TEST_F(PostingsTest, ARefusalKeepsTheProceduresReasonAsItsCause) {
  db.procedure("Drug_AddStockCard", "SELECT raise_error('Drug_AddStockCard: unknown item code ''I''') WHERE ?33 IS NULL OR 1");
  const Error refused = errorOf([&] { appendWithDefaults(); });
  EXPECT_EQ(refused.description(), u"An unknown error has occurred!");
  ASSERT_NE(refused.cause(), nullptr);
  EXPECT_EQ(refused.cause()->kind, ErrorCause::Kind::Refused);
  EXPECT_EQ(refused.cause()->message, u"Drug_AddStockCard: unknown item code 'I'");
  EXPECT_EQ(refused.causeText(), "refused by the database: Drug_AddStockCard: unknown item code 'I'");

  TearDownModuleData();
  const Error closed = errorOf([&] { appendWithDefaults(); });
  ASSERT_NE(closed.cause(), nullptr);
  EXPECT_NE(closed.cause()->kind, ErrorCause::Kind::Refused);
}

// Another connection holds the file longer than this connection's string
// lets it wait: the posting fails, and beneath the general failure the host
// reads that the database was busy, which a retry may cure.
TEST_F(PostingsTest, APostingThatWaitsLongerThanTheBusyTimeoutSaysTheDatabaseIsBusy) {
  db.exec("CREATE TABLE posted(ref TEXT)");
  db.procedure("Drug_AddStockCard", "INSERT INTO posted VALUES(?7); SELECT ?33");
  SharedConnection().Close();
  SharedConnection().Open(db.connectionString() + u";Busy Timeout=100");
  db.exec("BEGIN EXCLUSIVE");
  const auto start = std::chrono::steady_clock::now();
  const Error busy = errorOf([&] { appendWithDefaults(); });
  const auto waited = std::chrono::steady_clock::now() - start;
  db.exec("ROLLBACK");
  EXPECT_EQ(busy.number(), kStandardFailure);
  EXPECT_EQ(busy.description(), u"An unknown error has occurred!");
  ASSERT_NE(busy.cause(), nullptr);
  EXPECT_EQ(busy.cause()->kind, ErrorCause::Kind::Busy);
  EXPECT_EQ(busy.causeText().rfind("database is busy: ", 0), 0u) << busy.causeText();
  // Well short of the five seconds a string without the key waits.
  EXPECT_LT(waited, std::chrono::seconds(3));

  appendWithDefaults();
  auto posted = makeRef<Recordset>();
  posted->Open(u"SELECT group_concat(ref) AS refs FROM posted", &SharedConnection(), adOpenDynamic, adLockReadOnly);
  EXPECT_EQ(posted->value(u"refs"), Variant(u"R-1"));
}

// A host that takes the user's locale (a decimal comma) still sends every
// number with a period: a comma would be refused by the procedures, and
// SQL Server reads '2,5' for a money parameter as 25.
TEST_F(PostingsTest, CommandsCarryAPeriodWhateverTheLocale) {
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma (package locales) is available";
  processWithDefaults();
  drug->AppendStockCard(u"H-1", u"P-001", u"AMX500", u"12/22/2026", u"R-1", 10, 2.5, 0.125, u"U1", u"DS", u"RB",
                        u"20", u"30", u"RM1", 2, Variant(1.5));
  const std::vector<Text> calls = procedureCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find(u"'R-1 ','2','0.5','0','125.75','U1'"), Text::npos) << u8(calls[0]);
  EXPECT_NE(calls[1].find(u"'12/22/2026','1.5','R-1','10','2.5','0.125','U1'"), Text::npos) << u8(calls[1]);
}

TEST_F(PostingsTest, RevenueCodeThatIsNoValueFailsUnderTheSource) {
  const Error e = errorOf([&] {
    drug->AppendStockCard(u"H", u"P", u"I", u"D", u"R", 1, 1, 1, u"U", u"DS", u"RB", u"L", u"T",
                          u"RM", 1, Variant(RefPtr<Object>(makeRef<Drug>())));
  });
  EXPECT_EQ(e.number(), kStandardFailure);
  EXPECT_EQ(e.source(), u"Drug: AppendStockCard Method");
  EXPECT_TRUE(trace.commands().empty());
}

}  // namespace
}  // namespace quillmere::test
