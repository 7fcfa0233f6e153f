// No password given in a connection string ever reaches an error text or a
// trace: every failing way into the database, through either provider and
// with every spelling of the secret's key, searched for the secret.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "quillmere/ChargeSlip.h"
#include "quillmere/Connection.h"
#include "quillmere/Generic.h"
#include "quillmere/Location.h"
#include "quillmere/Recordset.h"
#include "quillmere/clsDrug.h"
#include "reliability/ReliabilityFixture.h"
#include "support/CommandTrace.h"
#include "support/Printers.h"

namespace quillmere::test {
namespace {

namespace fs = std::filesystem;

// Every secret below holds this, also the ones split by a ';'.
constexpr char kCore[] = "s3cr3t";

// Searches the core rather than the whole password, because a password split at a ';' would come
// back in pieces that a search for the full text misses. The checks are EXPECTs, so one leaking
// text does not keep the others from being searched.
void expectNoSecret(const Error& e) {
  for (const std::string& text : {toUtf8(e.description()), toUtf8(e.source()), toUtf8(e.helpFile()),
                                  std::string(e.what())})
    EXPECT_EQ(text.find(kCore), std::string::npos) << text;
}

class Secrets : public ReliabilityTest {
 protected:
  // Names a path beside the fixture's database that nothing in these tests creates.
  Text missing() const { return fromUtf8((db.directory() / "missing.db").string()); }
  Text garbage() const {
    const fs::path p = db.directory() / "garbage.db";
    // The bytes are all 'Z', so the file lacks the header SQLite looks for. It is written on the
    // first call and reused after that; the temporary stream closes at the end of the statement,
    // so the content is on disk before the path is handed out.
    if (!fs::exists(p)) std::ofstream(p, std::ios::binary) << std::string(8192, '\x5a');
    return fromUtf8(p.string());
  }

  // The connection strings that must fail, each carrying a password.
  std::vector<Text> refusedStrings() const {
    std::vector<Text> out;
    // Each of the five key spellings goes through all 14 shapes below, giving 70 strings, or 80
    // when the script driver adds its two.
    for (const Text key : {u"Password", u"Pwd", u"PWD", u"password", u"Jet OLEDB:Database Password"}) {
      const Text k = key + u"=";
      out.push_back(u"Provider=SQLite;Data Source=" + missing() + u";" + k + u"Zq9s3cr3t");
      out.push_back(u"Provider=SQLite;" + k + u"Zq9s3cr3t;Data Source=" + garbage());
      // Here and in the next line the value opens a brace or quote that is never closed, so the
      // parser has to give up in the middle of the password.
      out.push_back(u"Provider=SQLite;Data Source=x;" + k + u"{Zq9s3cr3t");
      out.push_back(u"Provider=SQLite;Data Source=x;" + k + u"'Zq9s3cr3t");
      // The inner quote ends the value after Zq, leaving s3cr3t as stray text behind it.
      out.push_back(u"Provider=SQLite;Data Source=x;" + k + u"\"Zq\"s3cr3t\"");
      // Unquoted, the ';' ends the password at Zq and s3cr3t becomes an item of its own without a
      // '='. In the next string it even stands where a key belongs.
      out.push_back(u"Provider=SQLite;Data Source=x;" + k + u"Zq9;s3cr3t;");
      out.push_back(u"Provider=SQLite;Data Source=x;" + k + u"Zq9;s3cr3t={x");
      out.push_back(u"Provider=NoSuchProvider;" + k + u"s3cr3t");
      out.push_back(u"Driver={No Such Driver};Server=127.0.0.1;UID=sa;" + k + u"s3cr3t");
      out.push_back(u"DSN=NoSuchDsn;UID=sa;" + k + u"s3cr3t");
      // Port 1 on the local host and the two-second timeout keep the wait for the failure short.
      out.push_back(u"Provider=SQLOLEDB;Data Source=127.0.0.1,1;Initial Catalog=Inventory;User ID=sa;" + k +
                    u"s3cr3t;Connect Timeout=2");
      // The password sits one level down, in a connection string that is itself a quoted value.
      // The next string adds a braced password with a ';' inside, so splitting at semicolons alone
      // would cut it in two.
      out.push_back(u"Provider=MSDASQL;Extended Properties=\"DSN=NoSuchDsn;UID=sa;" + k + u"s3cr3t\"");
      out.push_back(u"Provider=MSDASQL.1;Extended Properties='Driver={No Such Driver};" + k + u"{Zq;s3cr3t}'");
      out.push_back(u"Provider=MSDASQL;Data Source=NoSuchDsn;User ID=sa;" + k + u"s3cr3t");
#ifdef QUILLMERE_SCRIPT_ODBC_DRIVER
      // A driver that repeats the refused string in its own message.
      const Text driver = fromUtf8(QUILLMERE_SCRIPT_ODBC_DRIVER);
      out.push_back(u"Driver=" + driver + u";UID=sa;" + k + u"s3cr3t;Fail=Login failed for " + k + u"s3cr3t");
      // Inside a braced value '}}' stands for one '}', so of the three closing braces the first
      // two belong to the message and the last ends Fail.
      out.push_back(u"Driver={" + driver + u"};" + k + u"{Zq;s3cr3t};Fail={bad " + k + u"{{Zq;s3cr3t}}}");
#endif
    }
    return out;
  }
};

TEST_F(Secrets, NoRefusedConnectionStringShowsItsPassword) {
  CommandTrace trace;
  for (const Text& connection : refusedStrings()) {
    SCOPED_TRACE(toUtf8(connection));
    // SetUp has already opened the shared connection on the working database, so each string
    // starts from torn-down module data.
    TearDownModuleData();
    auto root = makeRef<clsDrug>();
    auto e = errorOf([&] { root->InitConnect(connection); });
    // A file that is not a database may only show at the first command.
    if (!e) e = errorOf([&] { makeRef<Generic>()->Search(std::int16_t{1}); });
    ASSERT_TRUE(e.has_value()) << "the string was accepted";
    expectNoSecret(*e);

    // The platform layer itself, without the root's re-raise.
    auto conn = makeRef<Connection>();
    // Open and Execute share one body, so a refusal counts whether it comes on opening or only at
    // the first command.
    const auto direct = errorOf([&] {
      conn->Open(connection);
      conn->Execute(u"select 1");
    });
    ASSERT_TRUE(direct.has_value());
    expectNoSecret(*direct);
  }
  for (const Text& command : trace.commands()) EXPECT_EQ(toUtf8(command).find(kCore), std::string::npos);
}

// Masking goes by the string's structure: the same refusal reads the same
// whatever the password is, so no mask garbles a word that happens to hold
// the password's letters ("Time*** expired" for "out") or shows where they
// stand.
TEST_F(Secrets, ARefusalReadsTheSameWhateverThePassword) {
  // Each '@' marks where the password goes. The loop replaces the first one it finds, so none may
  // stand earlier in a template, and a template without one makes replace throw.
  const Text templates[] = {
      u"Provider=SQLite;Data Source=" + missing() + u";Password=@",
      u"Driver={SQLite3};Database=/no/such/dir/x.db;PWD=@",
      u"Driver={No Such Driver};Server=127.0.0.1;UID=sa;PWD=@",
      u"DSN=NoSuchDsn;UID=sa;PWD=@",
      u"Provider=SQLOLEDB;Data Source=127.0.0.1,1;User ID=sa;Password=@;Connect Timeout=2",
      u"Provider=MSDASQL;Extended Properties=\"DSN=NoSuchDsn;UID=sa;PWD=@\"",
  };
  for (const Text& shape : templates) {
    SCOPED_TRACE(toUtf8(shape));
    std::optional<std::string> first;
    // Short values such as "o" and "e" occur in almost any message, so masking by plain text
    // search would change the wording and fail the comparison.
    for (const Text password : {u"s3cr3t", u"o", u"out", u"e", u"Time", u"ODBC", u"a b"}) {
      Text connection = shape;
      connection.replace(connection.find(u'@'), 1, password);
      TearDownModuleData();
      const auto e = errorOf([&] { makeRef<clsDrug>()->InitConnect(connection); });
      ASSERT_TRUE(e.has_value());
      const std::string seen = toUtf8(e->description()) + "|" + e->causeText();
      // The first password's text becomes the reference for its template; the other six are
      // compared with it.
      if (!first) first = seen;
      EXPECT_EQ(seen, *first) << "with the password '" << toUtf8(password) << "'";
    }
  }
}

// Connected with a password the provider does not need, every failing
// member still keeps it to itself.
TEST_F(Secrets, FailingMembersOnAConnectionOpenedWithAPasswordShowNone) {
  CommandTrace trace;
  TearDownModuleData();
  auto root = makeRef<clsDrug>();
  const auto opened = errorOf([&] { root->InitConnect(db.connectionString() + u";Password=Zq9s3cr3t"); });
  if (opened) {
    // Even a refusal at this point is searched before the test is skipped.
    expectNoSecret(*opened);
    GTEST_SKIP() << "the embedded provider refuses a password; nothing more to search";
  }
  // With the procedures gone, the record and numbering calls below fail on a connection that is
  // itself open.
  db.exec("DELETE FROM procedures");
  std::vector<Error> errors;
  // Only raised errors are kept, so the count of seven further down is what proves that each call
  // failed; one that succeeded would otherwise go unnoticed.
  auto collect = [&](auto&& body) {
    if (auto e = errorOf(body)) errors.push_back(*e);
  };
  collect([] { makeRef<Location>()->Search(u"20"); });
  collect([] { makeRef<Generic>()->Search(std::int16_t{1}); });
  collect([] { makeRef<ChargeSlip>()->NextCashChargeSlip(); });
  collect([] { makeRef<ChargeSlip>()->UpdateCashChargeSlip(); });
  collect([] { SharedConnection().Execute(u"Inventory.dbo.NoSuchProcedure 'x'"); });
  collect([] { SharedConnection().Execute(u"select * from no_such_table"); });
  collect([] { SharedConnection().Open(u"Provider=SQLite;Password=s3cr3t"); });
  EXPECT_EQ(errors.size(), 7u);
  for (const Error& e : errors) expectNoSecret(e);
  for (const Text& command : trace.commands()) EXPECT_EQ(toUtf8(command).find(kCore), std::string::npos);
}

#ifdef QUILLMERE_SCRIPT_ODBC_DRIVER
TEST_F(Secrets, AFailingStatementOverODBCShowsNoPasswordOfItsConnection) {
  auto conn = makeRef<Connection>();
  conn->Open(u"Driver=" + fromUtf8(QUILLMERE_SCRIPT_ODBC_DRIVER) + u";UID=sa;PWD=Zq9s3cr3t");
  const auto e = errorOf([&] { conn->Execute(u"count:1|error:statement refused"); });
  ASSERT_TRUE(e.has_value());
  // The driver's own words must still come through, so masking cannot pass by dropping the whole
  // message.
  EXPECT_NE(toUtf8(e->description()).find("statement refused"), std::string::npos) << e->what();
  expectNoSecret(*e);
}
#endif

#ifdef QUILLMERE_CLI
// Runs the command-line host with the arguments and, when given, the
// connection string in QUILLMERE_CONNECT; its output and errors together.
struct CliRun {
  // Stays -1 when the pipe cannot be made, and is also -1 when the host is ended by a signal.
  int status = -1;
  std::string output;
};

CliRun runCli(const std::vector<std::string>& args, const std::string* connectEnv = nullptr) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // Output and errors go into the same pipe, so one search covers both.
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // Set after the fork, so the variable changes for the child alone and not for later tests.
    if (connectEnv) setenv("QUILLMERE_CONNECT", connectEnv->c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(QUILLMERE_CLI)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUILLMERE_CLI, argv.data());
    // Reached only if execv fails. _exit leaves without flushing buffers copied from the test
    // process, which would otherwise print twice.
    _exit(127);
  }
  // The parent must drop its own write end, or the read loop would never see the end of the
  // output.
  close(pipeFds[1]);
  CliRun run;
  char buf[4096];
  // Reads to the end before waiting: a child that fills the pipe blocks until someone reads, so
  // waiting first could hang both.
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST_F(Secrets, TheCommandLineHostShowsARefusalTheSameWhateverThePassword) {
  for (const std::string& shape : {"Provider=SQLite;Data Source=" + toUtf8(missing()) + ";Password=@",
                                  std::string("Driver={SQLite3};Database=/no/such/dir/x.db;PWD=@"),
                                  std::string("Provider=MSDASQL;Extended Properties=\"DSN=NoSuchDsn;PWD=@\"")}) {
    SCOPED_TRACE(shape);
    std::optional<std::string> first;
    for (const char* password : {"s3cr3t", "o", "out", "e", "Error"}) {
      std::string connection = shape;
      connection.replace(connection.find('@'), 1, password);
      const CliRun run = runCli({"--connect", connection, "lookup", "AMX500"});
      if (!first) first = run.output;
      EXPECT_EQ(run.output, *first) << "with the password '" << password << "'";
    }
  }
}

TEST_F(Secrets, TheCommandLineHostShowsNoPasswordOfARefusedString) {
  for (const Text& connection : refusedStrings()) {
    const std::string cs = toUtf8(connection);
    SCOPED_TRACE(cs);
    // The string arrives as a separate argument, joined by '=', and through the environment, with
    // JSON output in the second run.
    for (const CliRun& run : {runCli({"--connect", cs, "lookup", "AMX500"}),
                              runCli({"--json", "--connect=" + cs, "lookup", "AMX500"}),
                              runCli({"lookup", "AMX500"}, &cs)}) {
      EXPECT_NE(run.status, 0) << run.output;
      // Silence would pass the password search trivially. This also catches a host that could not
      // be started, whose status 127 satisfies the check above.
      EXPECT_FALSE(run.output.empty()) << "the host said nothing about the failure";
      EXPECT_EQ(run.output.find(kCore), std::string::npos) << run.output;
    }
  }
}
#endif

}  // namespace
}  // namespace quillmere::test
