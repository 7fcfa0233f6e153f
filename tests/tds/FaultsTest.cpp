// What a client receives when SQL Server fails: a refused login, a deadlock
// victim, a lock timeout, a posting the database refuses, a connection that
// drops in the middle of a result, and a server that stalls. Each member
// reports as its kind of error handling says; the driver's text and native
// number stay in the description where the kind passes it on; and a
// dropped connection costs no posting that reported success.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "TdsFixture.h"
#include "db/Provider.h"
#include "quillmere/ChargeSlip.h"
#include "quillmere/Convert.h"
#include "quillmere/Recordset.h"

namespace quillmere::test::tds {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const Text kDeadlock =
    u"Transaction (Process ID 53) was deadlocked on lock resources with another process and has been chosen as "
    u"the deadlock victim. Rerun the transaction.";
const Text kLockTimeout = u"Lock request time out period exceeded.";
const Text kUnknownError = u"An unknown error has occurred!";

void appendIssue(Drug& drug, const Text& refNum, double quantity) {
  drug.AppendStockCard(u"0004512", u"260101", u"AMX500", u"12/22/2026", refNum, quantity, quantity, 9.1,
                       u"pharm.cruz", u"TID", u"rn.santos", u"20", u"NS3", u"301", std::int16_t{1});
}

class Faults : public TdsFixture {
 protected:
  // Stock-card entries with this reference number in the file behind the
  // server, read past the server.
  std::int32_t entriesFor(const Text& refNum) {
    auto db = db::openProvider(u"Provider=SQLite;Data Source=" + fromUtf8(databasePath().string()));
    db::ResultPtr r = db->execute(u"SELECT count(*) AS n FROM tbStockCard WHERE RefNum = '" + refNum + u"'");
    return static_cast<std::int32_t>(toDouble(r->value(0, 0)));
  }
};

TEST_F(Faults, ARefusedLoginReachesInitConnectWithTheServersMessage) {
  server().refuseLogin();
  auto root = makeRef<clsDrug>();
  Error e = errorOf([&] { root->InitConnect(server().odbcString()); });
  EXPECT_EQ(e.number(), db::kErrProviderFailure);
  EXPECT_EQ(e.source(), u"Quillwort.clsDrug.InitConnect");
  EXPECT_TRUE(holds(e.description(), u"Login failed for user 'sa'."));
  EXPECT_TRUE(holds(e.description(), u"18456"));
  EXPECT_EQ(e.description().find(TdsServer::kPassword), Text::npos) << u8(e.description());
  // A person is told the login was refused, not that the link failed.
  ASSERT_NE(e.cause(), nullptr);
  EXPECT_EQ(e.cause()->kind, ErrorCause::Kind::Login) << e.causeText();
  EXPECT_EQ(e.cause()->nativeError, 18456);
  // The server saw the password itself: the login really went over the wire.
  ASSERT_EQ(server().logins().size(), 1u);
  EXPECT_EQ(server().logins().back().password, TdsServer::kPassword);

  server().refuseLogin(false);
  EXPECT_TRUE(root->InitConnect(server().odbcString()));
  EXPECT_TRUE(root->Drug()->SearchDrug(u"AMX500", u"20"));
}

// A password is the one value a client cannot choose to write plainly.
// Written in OLE DB's quotes, each reaches FreeTDS as one value under its
// own key, or the string is refused before FreeTDS reads any of it: a
// value holding "};" would end there for FreeTDS, the rest read as keys of
// their own (another user, another database, a protocol dump file), and so
// would one holding ";" from a file data source.
TEST_F(Faults, PasswordsWithBracesReachTheServerWholeOrNotAtAll) {
  const Text port = fromUtf8(std::to_string(server().port()));
  const Text start =
      u"Provider=SQLOLEDB;Data Source=127.0.0.1," + port + u";Initial Catalog=Inventory;User ID=sa;Password=";
  // File data sources of FreeTDS: the driver is named in the file. The
  // second demands encryption, which the server does not offer: a login
  // that reaches it went in the clear.
  const std::filesystem::path fileDsn = databasePath().parent_path() / "pharm.dsn";
  const std::filesystem::path encryptedDsn = databasePath().parent_path() / "encrypted.dsn";
  for (const auto& [file, extra] : {std::pair{fileDsn, ""}, std::pair{encryptedDsn, "Encryption=require\n"}}) {
    std::ofstream(file) << "[ODBC]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" << server().port()
                        << "\nDatabase=Inventory\n" << extra;
  }
  const Text pharm = fromUtf8(fileDsn.string());
  std::vector<std::pair<Text, Text>> whole;  // a string, and the password the server must receive
  for (const Text password : {u"a}b", u"{a}", u"x;y}", u"}", u" lead;"}) {
    whole.emplace_back(start + u"\"" + password + u"\"", password);
  }
  // In ODBC's braces at the very end of a plain string, also once the
  // timeout after it is taken out: FreeTDS keeps the closing brace of a
  // value that ends the string.
  const Text dsn = u"DSN=" + Text(kFreeTdsDsn) + u";Port=" + port + u";UID=sa;PWD={se;cret}";
  for (const Text& connection :
       {u"Driver={FreeTDS};Server=127.0.0.1;Port=" + port + u";Database=Inventory;UID=sa;TDS_Version=7.4;PWD={se;cret}",
        dsn, dsn + u";Connect Timeout=5", dsn + u" "}) {
    whole.emplace_back(connection, u"se;cret");
  }
  // The driver manager writes a file data source's values again for the
  // driver without braces; those it can write so reach the server whole.
  whole.emplace_back(u"FileDSN=" + pharm + u";UID=sa;PWD={ a}}b=c{}", u" a}b=c{");
  whole.emplace_back(u"Provider=MSDASQL;Extended Properties=\"FileDSN=" + pharm + u"\";User ID=sa;Password=\" a}b\"",
                     u" a}b");
  for (const auto& [connection, password] : whole) {
    SCOPED_TRACE(u8(connection));
    auto root = makeRef<clsDrug>();
    ASSERT_TRUE(root->InitConnect(connection));
    const LoginRecord login = server().logins().back();
    EXPECT_EQ(login.userName, u"sa");
    EXPECT_EQ(login.database, u"Inventory");
    EXPECT_EQ(login.password, password);
    root.reset();
    TearDownModuleData();
  }

  // The same value in OLE DB's quotes, and in ODBC's braces ("}}" for a
  // brace) in a string that goes to FreeTDS as written.
  const Text dump = fromUtf8((databasePath().parent_path() / "dump.log").string());
  const Text plain = u"Driver={FreeTDS};Server=127.0.0.1;Port=" + port + u";Database=Inventory;UID=sa;PWD=";
  const Text cutShort = u"The PWD of the connection string holds \"};\"";
  const Text splitByFile = u"The PWD of the connection string holds \";\" or starts with \"{\"";
  const std::pair<Text, Text> refused[] = {
      {start + u"\"pw};UID=evil;DumpFile=" + dump + u";x={\"", cutShort},
      {plain + u"{pw}};UID=evil;DumpFile=" + dump + u";x=}", cutShort},
      {u"FileDSN=" + pharm + u";UID=sa;PWD={pw}};UID=evil;DumpFile=" + dump + u";x=}", cutShort},
      {u"FileDSN=" + pharm + u";UID=sa;PWD={pw;UID=evil;DumpFile=" + dump + u"}", splitByFile},
      {u"Provider=MSDASQL;Extended Properties=\"FileDSN=" + pharm + u"\";User ID=sa;Password=\"pw;UID=evil;DumpFile=" +
           dump + u"\"",
       splitByFile},
      {plain + u"{{pw};FileDSN=" + fromUtf8(encryptedDsn.string()), splitByFile},
  };
  for (const auto& [connection, refusal] : refused) {
    SCOPED_TRACE(u8(connection));
    const std::size_t logins = server().logins().size();
    auto root = makeRef<clsDrug>();
    Error e = errorOf([&, &cs = connection] { root->InitConnect(cs); });
    EXPECT_EQ(e.number(), db::kErrProviderFailure);
    EXPECT_TRUE(holds(e.description(), refusal)) << u8(e.description());
    EXPECT_FALSE(holds(e.description(), u"evil")) << u8(e.description());
    EXPECT_EQ(server().logins().size(), logins);
    EXPECT_FALSE(std::filesystem::exists(toUtf8(dump)));
    root.reset();
    TearDownModuleData();
  }
}

// The test server offers no encryption. A string that demands it must not
// log in without it: the password would cross the wire in the clear.
TEST_F(Faults, AStringThatDemandsEncryptionDoesNotLogInWithoutIt) {
  const Text address = u"Data Source=127.0.0.1," + fromUtf8(std::to_string(server().port())) +
                       u";Initial Catalog=Inventory;User ID=sa;Password=" + TdsServer::kPassword;
  for (const Text& connection : {u"Provider=SQLOLEDB;" + address + u";Use Encryption for Data=True",
                                u"Provider=MSOLEDBSQL;" + address + u";Encrypt=Mandatory",
                                u"Driver={FreeTDS};Server=127.0.0.1;Port=" +
                                    fromUtf8(std::to_string(server().port())) + u";UID=sa;PWD=" +
                                    TdsServer::kPassword + u";Encrypt=yes"}) {
    SCOPED_TRACE(u8(connection));
    auto root = makeRef<clsDrug>();
    Error e = errorOf([&] { root->InitConnect(connection); });
    EXPECT_EQ(e.number(), db::kErrProviderFailure);
    EXPECT_TRUE(server().logins().empty());
    root.reset();
    TearDownModuleData();
  }
}

// A failure the server reports for one command, and what the member that
// sent it raises.
struct ServerFault {
  const char* name;
  const char16_t* batchPrefix;
  std::int32_t number;
  std::uint8_t severity;
  const Text* text;  // null: no script, the database itself refuses
  std::function<void(Drug&)> member;
  std::int32_t raised;
  const char16_t* source;
  std::vector<Text> described;  // parts of the description; the whole of it under the standard handler
};

const ServerFault kServerFaults[] = {
    {"a deadlock victim reaches SearchDrug unchanged", u"Inventory.dbo.Drug_Info", 1205, 13, &kDeadlock,
     [](Drug& d) { d.SearchDrug(u"AMX500", u"20"); }, db::kErrCommandFailed, u"Quillmere ODBC",
     {kDeadlock, u"1205"}},
    {"a lock timeout is re-raised by ListChargeSlip", u"Inventory.dbo.Pharma_ChargeSlip", 1222, 16, &kLockTimeout,
     [](Drug& d) { d.ListChargeSlip(u"260101"); }, db::kErrCommandFailed, u"Drug.ListChargeSlip",
     {kLockTimeout, u"1222"}},
    {"a deadlock under the standard handler of NextCashChargeSlip", u"Inventory.dbo.Drug_ChargeSlip", 1205, 13,
     &kDeadlock, [](Drug& d) { d.ChargeSlip()->NextCashChargeSlip(); }, kStandardFailure,
     u"ChargeSlip:NextCashChargeSlip Method", {u"An unknown error has occurred!"}},
    {"a lock timeout under the standard handler of ProcessRequests", u"Inventory.dbo.Drug_ProcessPending", 1222, 16,
     &kLockTimeout,
     [](Drug& d) {
       d.ProcessRequests(u"0004512", u"260101", u"CTX1G", u"12/22/2026", u"RF-7001", 3, 3, 3, 315.9, u"pharm.cruz",
                         u"Q8H", u"rn.santos", u"20", u"NS3", u"301", u"RQ-5230");
     },
     kStandardFailure, u"Drug: ProcessRequest Method", {kUnknownError}},
    {"a posting the database refuses", nullptr, 0, 0, nullptr,
     [](Drug& d) {
       d.AppendStockCard(u"0004512", u"260101", u"NO-SUCH-ITEM", u"12/22/2026", u"PH1", 1, 1, 1, u"pharm.cruz",
                         u"TID", u"rn.santos", u"20", u"NS3", u"301", std::int16_t{1});
     },
     kStandardFailure, u"Drug: AppendStockCard Method", {kUnknownError}},
    {"a refusal re-raised with the database's own text", nullptr, 0, 0, nullptr,
     [](Drug& d) { d.ListPostedDrugs(u"260101", std::int16_t{9}); }, db::kErrCommandFailed, u"Drug.ListPostedDrugs",
     {u"Drug_ListPostedDrugs"}},
};

// Test names and failure messages show the case's name.
void PrintTo(const ServerFault* c, std::ostream* os) { *os << c->name; }

class ServerFaults : public Faults, public ::testing::WithParamInterface<const ServerFault*> {};

TEST_P(ServerFaults, EachMemberReportsAsItsKindSaysAndTheConnectionGoesOn) {
  const ServerFault& f = *GetParam();
  if (f.text) server().answer(f.batchPrefix, Answer().error(f.number, f.severity, *f.text), false, 1);
  auto root = connect();
  Error e = errorOf([&] { f.member(*root->Drug()); });
  EXPECT_EQ(e.number(), f.raised);
  EXPECT_EQ(e.source(), f.source);
  if (f.raised == kStandardFailure) {
    EXPECT_EQ(e.description(), kUnknownError);
  } else {
    for (const Text& part : f.described) EXPECT_TRUE(holds(e.description(), part));
  }
  // The same connection serves the next command.
  EXPECT_TRUE(root->Drug()->SearchDrug(u"AMX500", u"20"));
}

INSTANTIATE_TEST_SUITE_P(Table, ServerFaults, ::testing::ValuesIn(casesOf(kServerFaults)), CaseName());

TEST_F(Faults, ADroppedConnectionLosesNoPostingAndANewConnectionWorks) {
  auto root = connect();
  appendIssue(*root->Drug(), u"PH-TDS-1", 2);  // reported success
  server().answer(u"Inventory.dbo.Drug_ListPostedDrugs", Answer().hostDroppedAfter(1), false, 1);
  Error dropped = errorOf([&] { root->Drug()->ListPostedDrugs(u"260101"); });
  EXPECT_EQ(dropped.number(), db::kErrCommandFailed);
  EXPECT_EQ(dropped.source(), u"Drug.ListPostedDrugs");
  // A person is told the link was lost, not that the database refused.
  ASSERT_NE(dropped.cause(), nullptr);
  EXPECT_EQ(dropped.cause()->kind, ErrorCause::Kind::Connection) << dropped.causeText();
  // The connection is gone: the next command fails too, through the
  // member's own handling.
  Error after = errorOf([&] { root->Drug()->SearchDrug(u"AMX500", u"20"); });
  EXPECT_EQ(after.number(), db::kErrCommandFailed);
  ASSERT_NE(after.cause(), nullptr);
  EXPECT_EQ(after.cause()->kind, ErrorCause::Kind::Connection) << after.causeText();

  // The root's teardown releases the dead connection; a new root connects.
  root_.reset();
  root.reset();
  auto fresh = connect();
  ASSERT_TRUE(fresh->Drug()->SearchDrug(u"AMX500", u"20"));
  appendIssue(*fresh->Drug(), u"PH-TDS-2", 1);
  EXPECT_EQ(entriesFor(u"PH-TDS-1"), 1);
  EXPECT_EQ(entriesFor(u"PH-TDS-2"), 1);
  EXPECT_EQ(server().connections(), 2);
}

TEST_F(Faults, APostingWhoseAnswerIsLostIsThereOnceAfterReconnecting) {
  auto root = connect();
  auto other = makeRef<clsDrug>();  // a second root on the same thread
  // The server commits the entry, then the connection drops before DONE.
  server().answer(u"Inventory.dbo.Drug_AddStockCard", Answer().host().drop(), false, 1);
  Error e = errorOf([&] { appendIssue(*root->Drug(), u"PH-TDS-3", 1); });
  EXPECT_EQ(e.number(), kStandardFailure);
  EXPECT_EQ(e.source(), u"Drug: AppendStockCard Method");
  // The entry is in: told "refused", a person would post it twice.
  ASSERT_NE(e.cause(), nullptr);
  EXPECT_EQ(e.cause()->kind, ErrorCause::Kind::Connection) << e.causeText();

  // Tearing the other root down closes the shared connection; the first
  // root's InitConnect then opens a new one.
  other.reset();
  EXPECT_TRUE(root->InitConnect(server().odbcString()));
  ASSERT_TRUE(root->Drug()->SearchDrug(u"AMX500", u"20"));
  EXPECT_EQ(entriesFor(u"PH-TDS-3"), 1);

  // A posting that never reached the database is not there.
  server().answer(u"Inventory.dbo.Drug_AddStockCard", Answer().drop(), false, 1);
  Error lost = errorOf([&] { appendIssue(*root->Drug(), u"PH-TDS-4", 1); });
  ASSERT_NE(lost.cause(), nullptr);
  EXPECT_EQ(lost.cause()->kind, ErrorCause::Kind::Connection) << lost.causeText();
  EXPECT_EQ(entriesFor(u"PH-TDS-4"), 0);
}

TEST_F(Faults, AStallAfterLoginEndsAndTheLoginCompletes) {
  server().stallAfterLogin(1);
  const auto start = Clock::now();
  connect();
  EXPECT_GE(secondsSince(start), 0.9);
  EXPECT_TRUE(root_->Drug()->SearchDrug(u"AMX500", u"20"));
}

TEST_F(Faults, AStalledCommandCompletesWhenTheStallEnds) {
  server().answer(u"Inventory.dbo.Drug_Info", Answer().stall(1).host(), false, 1);
  auto root = connect();
  const auto start = Clock::now();
  EXPECT_TRUE(root->Drug()->SearchDrug(u"AMX500", u"20"));
  EXPECT_GE(secondsSince(start), 0.9);
  EXPECT_EQ(root->Drug()->DrugName(), u"Amoxicillin 500 mg capsule");
}

// FreeTDS's own Timeout keyword, in a plain ODBC string handed to the
// driver unchanged, bounds a server that accepts and never answers.
TEST_F(Faults, APlainOdbcTimeoutBoundsAServerThatNeverAnswers) {
  server().stallBeforePrelogin(5);
  auto root = makeRef<clsDrug>();
  const auto start = Clock::now();
  Error e = errorOf([&] { root->InitConnect(server().odbcString() + u";Timeout=1"); });
  EXPECT_LT(secondsSince(start), 3.0);
  EXPECT_EQ(e.number(), db::kErrProviderFailure);
  EXPECT_EQ(e.source(), u"Quillwort.clsDrug.InitConnect");
  EXPECT_TRUE(holds(e.description(), u"HYT00"));
}

// The driver's query timeout sends an attention; the server stops the
// batch, acknowledges, and the connection serves the next statement.
TEST_F(Faults, AQueryTimeoutAttentionIsAcknowledgedAndTheConnectionGoesOn) {
  server().stallInBatch(5);
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
  const std::string connect = toUtf8(server().odbcString());
  ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connect.c_str(), SQL_NTS, nullptr, 0, nullptr,
                                             SQL_DRIVER_NOPROMPT)));
  ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)));
  SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(1), 0);

  const auto start = Clock::now();
  SQLRETURN rc = SQLExecDirect(stmt, (SQLCHAR*)"Inventory.dbo.Drug_Info 'AMX500','20' ", SQL_NTS);
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_LT(secondsSince(start), 3.0);
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length);
  EXPECT_STREQ(reinterpret_cast<const char*>(state), "HYT00");
  EXPECT_EQ(server().attentions(), 1);

  SQLFreeStmt(stmt, SQL_CLOSE);
  server().stallInBatch(0);
  EXPECT_TRUE(SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)"Inventory.dbo.Drug_Location '20'", SQL_NTS)));
  EXPECT_EQ(SQLFetch(stmt), SQL_SUCCESS);
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
}

// A server that goes away between two calls, for a restart or for good:
// the connection's first call after it fails as a lost link, whether or not
// the server is back, and a new root reaches a server that is back.
TEST_F(Faults, AServerGoneBetweenCallsIsALostLinkOnTheFirstCallAfterIt) {
  for (const bool restarted : {true, false}) {
    SCOPED_TRACE(restarted ? "restarted on its port" : "gone");
    if (!server_) server_ = std::make_unique<TdsServer>(databasePath());
    auto root = connect();
    ASSERT_TRUE(root->Drug()->SearchDrug(u"AMX500", u"20"));
    const std::uint16_t port = server().port();
    server_.reset();
    if (restarted) server_ = std::make_unique<TdsServer>(databasePath(), port);

    Error e = errorOf([&] { root->Drug()->ListPostedDrugs(u"260101"); });
    EXPECT_EQ(e.number(), db::kErrCommandFailed);
    EXPECT_EQ(e.source(), u"Drug.ListPostedDrugs");
    ASSERT_NE(e.cause(), nullptr);
    EXPECT_EQ(e.cause()->kind, ErrorCause::Kind::Connection) << e.causeText();

    root_.reset();
    root.reset();
    TearDownModuleData();
    if (restarted) {
      ASSERT_TRUE(connect()->Drug()->SearchDrug(u"AMX500", u"20"));
      EXPECT_EQ(server().connections(), 1);
      root_.reset();
      TearDownModuleData();
    }
  }
}

}  // namespace
}  // namespace quillmere::test::tds
