// The command-line host over SQL Server's wire protocol, where the link
// fails in the middle of a run: what a person and a script are told. Each
// run is the real host, a process of its own, reaching the TDS test server
// through the same ODBC set-up as the component's tests.
#ifdef QUILLMERE_CLI

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "TdsFixture.h"
#include "db/Provider.h"
#include "quillmere/Convert.h"

extern char** environ;

namespace quillmere::test::tds {
namespace {

struct HostRun {
  int status = -1;  // the exit code, -1 when it did not exit
  std::string out, err;
};

class HostOverTdsTest : public TdsFixture {
 protected:
  // Runs the host with the arguments, standard input empty, and
  // QUILLMERE_CONNECT set to connect when that is not empty.
  HostRun host(const std::vector<std::string>& args, const std::string& connect = {}) {
    const std::string out = (dir_.path() / "host.out").string();
    const std::string err = (dir_.path() / "host.err").string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv{const_cast<char*>(QUILLMERE_CLI)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> settings;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("QUILLMERE_CONNECT=", 0) != 0) settings.emplace_back(*e);
    if (!connect.empty()) settings.push_back("QUILLMERE_CONNECT=" + connect);
    std::vector<char*> envp;
    for (std::string& s : settings) envp.push_back(s.data());
    envp.push_back(nullptr);
    HostRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, QUILLMERE_CLI, &files, nullptr, argv.data(), envp.data()) == 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&files);
    run.out = contents(out);
    run.err = contents(err);
    return run;
  }

  std::string connection() const { return toUtf8(server_->odbcString()); }

  // A number read from the file behind the server, past the server.
  double scalar(const char16_t* query) {
    auto db = db::openProvider(u"Provider=SQLite;Data Source=" + fromUtf8(databasePath().string()));
    return toDouble(db->execute(query)->value(0, 0));
  }

 private:
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(HostOverTdsTest, CheckDbCutShortByALostLinkIsNoVerdictOnTheDatabase) {
  server().answer(u"Inventory.dbo.Drug_ListProfile ", Answer().drop(), false, 1);
  const HostRun text = host({"check-db", "--connect", connection()});
  EXPECT_EQ(text.status, 1) << text.out << text.err;
  EXPECT_NE(text.out.find("FAILED  Drug_ListProfile: the connection was lost: "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("not run Drug_ProcessPending: not sent: the connection was lost at Drug_ListProfile"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find(" ok, 1 failed, "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(" not run. The database could not be checked to the end: the connection was lost at "
                          "Drug_ListProfile, and the items after it were not sent.\n"),
            std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find("the contract"), std::string::npos) << text.out;

  server().answer(u"Inventory.dbo.Drug_ListProfile ", Answer().drop(), false, 1);
  const HostRun json = host({"--json", "check-db", "--connect", connection()});
  EXPECT_EQ(json.status, 1) << json.out << json.err;
  EXPECT_NE(json.out.find("\"failed\": 1, "), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\n  \"connectionLostAt\": \"Drug_ListProfile\",\n  \"checked\": false,\n  \"holds\": false\n}"),
            std::string::npos)
      << json.out;
}

const std::vector<std::string> kPosting = {
    "--hosp-num", "0004512", "--id-num", "260101", "--item-id", "CTX1G", "--trans-date", "2026-12-22",
    "--user-id", "pharm.cruz", "--dosage-id", "Q8H", "--request-by-id", "rn.santos", "--location-id", "20",
    "--target-location-id", "NS3", "--room-id", "301"};

std::vector<std::string> posting(const char* command, std::vector<std::string> more) {
  std::vector<std::string> line{command};
  line.insert(line.end(), kPosting.begin(), kPosting.end());
  line.insert(line.end(), more.begin(), more.end());
  return line;
}

const std::vector<std::string> kStockCard =
    posting("stock-card", {"--ref-num", "PH10460", "--quantity", "2", "--quantity-rec", "0", "--amount", "170",
                           "--shift", "1", "--post-or-return", "-1"});

// The database commits the change and the answer is then lost: the link
// drops, or the answer stalls past the command's timeout. Told only
// "failed", a person posts the entry again.
struct LostAnswerCase {
  const char* name;
  const char16_t* command;  // the batch whose answer is lost
  Answer answer;
  const char* settings;  // added to the connection string
  std::vector<std::string> line;
  const char* cause;     // the cause's kind in JSON
  std::string told;      // the line people are told after the cause
  const char16_t* made;  // a number the change moves by one
};

const LostAnswerCase kLostAnswers[] = {
    {"stock_card_link_dropped", u"Inventory.dbo.Drug_AddStockCard", Answer().host().drop(), "", kStockCard,
     "connection",
     "The connection failed during the command, so the stock-card entry may have been posted: look it up (quillmere "
     "posted 260101 --ref PH10460, with --csr for the supply room's) before posting it again.",
     u"SELECT count(*) FROM tbStockCard WHERE RefNum = 'PH10460'"},
    {"stock_card_timed_out", u"Inventory.dbo.Drug_AddStockCard", Answer().host().stall(20), ";Command Timeout=2",
     kStockCard, "timeout",
     "The command timed out, so the stock-card entry may have been posted: look it up (quillmere posted 260101 --ref "
     "PH10460, with --csr for the supply room's) before posting it again.",
     u"SELECT count(*) FROM tbStockCard WHERE RefNum = 'PH10460'"},
    {"process", u"Inventory.dbo.Drug_ProcessPending", Answer().host().drop(), "",
     posting("process", {"--ref-num", "RF-7001", "--quantity", "3", "--quantity-issued", "3", "--quantity-rec", "0",
                         "--amount", "255", "--request-num", "RQ-5230"}),
     "connection",
     "The connection failed during the command, so the request may have been processed: look it up (quillmere posted "
     "260101 --ref RF-7001, with --csr for the supply room's) before processing it again.",
     u"SELECT count(*) FROM tbStockCard WHERE RefNum = 'RF-7001'"},
    {"revoke", u"Inventory.dbo.Drug_RevokePending", Answer().host().drop(), "",
     {"revoke", "RF-7002", "--user", "pharm.cruz"}, "connection",
     "The connection failed during the command, so the request RF-7002 may have been revoked: look it up (quillmere "
     "pending, by its patient and station) before revoking it again.",
     u"SELECT count(*) FROM tbPendingRequest WHERE RefNum = 'RF-7002' AND Status = 'R'"},
    {"advance", u"Inventory.dbo.Drug_UpdateChargeSlip", Answer().host().drop(), "", {"advance", "cash"}, "connection",
     "The connection failed during the command, so the cash counter may have been advanced: look it up (quillmere "
     "numbers cash) before advancing it again.",
     u"SELECT Counter FROM tbDocumentCounter WHERE ColumnName = 'CashChargeSlip'"},
    {"writing_call", u"Inventory.dbo.Drug_UpdateChargeSlip", Answer().host().drop(), "",
     {"call", "ChargeSlip", "UpdateCreditMemo"}, "connection",
     "The connection failed during the command, so whatever the call changes in the database may have been changed: "
     "look it up before calling it again.",
     u"SELECT Counter FROM tbDocumentCounter WHERE ColumnName = 'CreditMemo'"},
};

void PrintTo(const LostAnswerCase* c, std::ostream* os) { *os << c->name; }

// How the run is made: for people or scripts, the connection string given
// on the line or in QUILLMERE_CONNECT. A look-up told to a person who gave
// --connect must send them back to that database, not to the one a bare
// command line reads.
enum class Run { Text, Json, TextFromEnvironment };

void PrintTo(Run how, std::ostream* os) {
  *os << (how == Run::Json ? "json" : how == Run::TextFromEnvironment ? "text, QUILLMERE_CONNECT" : "text, --connect");
}

class LostAnswers : public HostOverTdsTest,
                    public ::testing::WithParamInterface<std::tuple<const LostAnswerCase*, Run>> {};

TEST_P(LostAnswers, AChangeWhoseAnswerWasLostIsSaidToPerhapsBeMade) {
  const auto& [c, how] = GetParam();
  const bool json = how == Run::Json;
  const bool fromEnvironment = how == Run::TextFromEnvironment;
  server().answer(c->command, c->answer, false, 1);
  const double before = scalar(c->made);
  const std::string connect = connection() + c->settings;
  std::vector<std::string> line;
  if (!fromEnvironment) line = {"--connect", connect};
  if (json) line.push_back("--json");
  line.insert(line.end(), c->line.begin(), c->line.end());
  const HostRun run = host(line, fromEnvironment ? connect : std::string());
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(scalar(c->made) - before, 1) << "the change was not made: the case shows nothing";
  if (json) {
    EXPECT_NE(run.err.find(std::string("\"Cause\":{\"kind\":\"") + c->cause + "\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(",\"databaseChanged\":null}}\n"), std::string::npos) << run.err;
  } else {
    EXPECT_NE(run.err.find("\ncause: "), std::string::npos) << run.err;
    const std::string over =
        fromEnvironment ? ""
                        : " Look it up over the same --connect as this run: without it the host reads another database.";
    EXPECT_NE(run.err.find("\n" + c->told + over + "\n"), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LostAnswers,
                         ::testing::Combine(::testing::ValuesIn(casesOf(kLostAnswers)),
                                            ::testing::Values(Run::Text, Run::Json, Run::TextFromEnvironment)),
                         [](const ::testing::TestParamInfo<std::tuple<const LostAnswerCase*, Run>>& info) {
                           const Run how = std::get<1>(info.param);
                           return std::string(std::get<0>(info.param)->name) +
                                  (how == Run::Json ? "_json" : how == Run::TextFromEnvironment ? "_environment" : "");
                         });

// A failure that cannot come after a change says nothing of one: a
// connection that never opened, a command that only reads, a posting the
// database refuses.
struct NoChangeCase {
  const char* name;
  const char16_t* command;  // null: the server answers as it is
  Answer answer;
  bool reachable;  // false: the string names a port nobody listens on
  std::vector<std::string> line;
  const char* cause;
};

const NoChangeCase kNoChange[] = {
    {"never_connected", nullptr, Answer(), false, kStockCard, "connection"},
    {"a_reading_command", u"Inventory.dbo.Drug_Info", Answer().drop(), true, {"lookup", "AMX500", "--no-prompt"},
     "connection"},
    {"refused", nullptr, Answer(), true,
     posting("stock-card", {"--ref-num", "PH10461", "--quantity", "2", "--quantity-rec", "0", "--amount", "170",
                            "--shift", "1", "--post-or-return", "-1", "--item-id", "NOSUCH"}),
     "refused"},
};

class NoChange : public HostOverTdsTest, public ::testing::WithParamInterface<const NoChangeCase*> {};

TEST_P(NoChange, AFailureThatCannotFollowAChangeSaysNothingOfOne) {
  const NoChangeCase& c = *GetParam();
  std::string connect = connection();
  if (!c.reachable) connect.replace(connect.find(";Port=") + 6, std::to_string(server().port()).size(), "1");
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    if (c.command) server().answer(c.command, c.answer, false, 1);
    std::vector<std::string> line{"--connect", connect};
    if (json) line.push_back("--json");
    line.insert(line.end(), c.line.begin(), c.line.end());
    const HostRun run = host(line);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    if (json) {
      EXPECT_NE(run.err.find(std::string("\"kind\":\"") + c.cause + "\""), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.err.find("databaseChanged"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("may have been"), std::string::npos) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NoChange, ::testing::ValuesIn(casesOf(kNoChange)), CaseName());

}  // namespace
}  // namespace quillmere::test::tds

#endif
