// A client never waits on a silent server longer than its string asks, on
// each form of string clients pass (OLE DB for SQL Server, MSDASQL, plain
// ODBC), and a failure keeps beneath the client's error the reason a person
// needs: a busy server told apart from a refusal, a timeout from a lost link.
#include <gtest/gtest.h>


#include "TdsFixture.h"
#include "quillmere/Drug.h"
#include "quillmere/Invent.h"
#include "quillmere/Location.h"
#include "support/Bounded.h"

namespace quillmere::test::tds {
namespace {

// Each form names FreeTDS as the tests register it and asks for the given
// timeouts; none names a TDS version: what the component adds must do.
struct Form {
  const char* name;
  Text (*connection)(std::uint16_t port, int loginSeconds, int commandSeconds);
};

Text number(long n) { return fromUtf8(std::to_string(n)); }

const Form kForms[] = {
    {"OLE DB",
     [](std::uint16_t port, int login, int command) {
       return u"Provider=SQLOLEDB;Data Source=127.0.0.1," + number(port) +
              u";Initial Catalog=Inventory;User ID=sa;Password=" + TdsServer::kPassword +
              u";Connect Timeout=" + number(login) + u";Command Timeout=" + number(command);
     }},
    {"MSDASQL",
     [](std::uint16_t port, int login, int command) {
       return u"Provider=MSDASQL;Extended Properties=\"Driver={FreeTDS};Server=127.0.0.1;Port=" + number(port) +
              u";Database=Inventory;UID=sa;PWD=" + TdsServer::kPassword + u"\";Connect Timeout=" + number(login) +
              u";Command Timeout=" + number(command);
     }},
    {"ODBC",
     [](std::uint16_t port, int login, int command) {
       return u"Driver={FreeTDS};Server=127.0.0.1;Port=" + number(port) + u";Database=Inventory;UID=sa;PWD=" +
              TdsServer::kPassword + u";Connect Timeout=" + number(login) + u";Command Timeout=" + number(command);
     }},
    // A version of "auto" is FreeTDS left to negotiate, as with none.
    {"ODBC, TDS_Version=auto",
     [](std::uint16_t port, int login, int command) {
       return u"Driver={FreeTDS};Server=127.0.0.1;Port=" + number(port) + u";Database=Inventory;UID=sa;PWD=" +
              TdsServer::kPassword + u";TDS_Version=auto;Connect Timeout=" + number(login) +
              u";Command Timeout=" + number(command);
     }},
};

constexpr int kTimeout = 1;
// Past the timeout: FreeTDS's own rounding to whole seconds, an attention
// and its answer, a loaded machine.
constexpr double kMargin = 3.0;

class TimeoutTest : public TdsFixture {};

TEST_F(TimeoutTest, EveryFormConnectsAndLooksAnItemUp) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    auto root = makeRef<clsDrug>();
    ASSERT_TRUE(root->InitConnect(form.connection(server().port(), 5, 5)));
    EXPECT_TRUE(root->Drug()->SearchDrug(u"AMX500", u"20", false));
    EXPECT_EQ(root->Drug()->Invent()->Location()->LocationName(), u"Main Pharmacy");
    root.reset();
    TearDownModuleData();
  }
  // None of them left FreeTDS to negotiate the version on its own.
  for (const LoginRecord& login : server().logins()) EXPECT_EQ(tdsVersionName(login.tdsVersion), "7.4");
}

TEST_F(TimeoutTest, AStalledLoginFailsWithinTheConnectTimeout) {
  const struct {
    const char* where;
    void (TdsServer::*stall)(double);
  } stalls[] = {{"before pre-login", &TdsServer::stallBeforePrelogin}, {"after login", &TdsServer::stallAfterLogin}};
  for (const auto& stall : stalls) {
    (server().*stall.stall)(20);
    for (const Form& form : kForms) {
      SCOPED_TRACE(std::string(form.name) + ", " + stall.where);
      const Text connection = form.connection(server().port(), kTimeout, 30);
      const auto outcome = runWithin([connection] { makeRef<clsDrug>()->InitConnect(connection); }, kTimeout + 15);
      ASSERT_TRUE(outcome) << "InitConnect still waits 15 s past its timeout";
      EXPECT_LT(outcome->seconds, kTimeout + kMargin);
      ASSERT_TRUE(outcome->error);
      EXPECT_EQ(outcome->error->source(), u"Quillwort.clsDrug.InitConnect");
      EXPECT_TRUE(holds(outcome->error->description(), u"Connection string: "));
      EXPECT_FALSE(holds(outcome->error->description(), TdsServer::kPassword));
      ASSERT_NE(outcome->error->cause(), nullptr);
      EXPECT_EQ(outcome->error->cause()->kind, ErrorCause::Kind::Timeout) << outcome->error->causeText();
    }
    (server().*stall.stall)(0);
  }
}

TEST_F(TimeoutTest, AStalledCommandFailsWithinTheCommandTimeoutAndTheConnectionGoesOn) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const Text connection = form.connection(server().port(), 5, kTimeout);
    TdsServer& srv = server();
    const auto outcome = runWithin(
        [&] {
          auto root = makeRef<clsDrug>();
          root->InitConnect(connection);
          auto location = makeRef<Location>();
          srv.stallInBatch(20);
          std::optional<Error> stalledError;
          try {
            location->Search(u"20");
          } catch (const Error& e) {
            stalledError = e;
          }
          srv.stallInBatch(0);
          // The driver cancelled the command; the same connection serves
          // the next one.
          const bool found = location->Search(u"20");
          if (stalledError) {
            Error e = *stalledError;
            if (!found) e = Error(1, u"test", u"the connection did not go on after the timeout");
            throw e;
          }
        },
        kTimeout + 15);
    ASSERT_TRUE(outcome) << "the command still waits 15 s past its timeout";
    ASSERT_TRUE(outcome->error) << "the stalled command did not fail";
    const Error& e = *outcome->error;
    EXPECT_EQ(e.number(), kStandardFailure) << e.what();
    EXPECT_EQ(e.source(), u"Location:Search Method");
    ASSERT_NE(e.cause(), nullptr);
    EXPECT_EQ(e.cause()->kind, ErrorCause::Kind::Timeout) << e.causeText();
    EXPECT_EQ(e.cause()->sqlState, "HYT00");
  }
}

// What the server says, as a person reading the host's output needs it:
// retry on a busy server, fix the input on a refusal.
TEST_F(TimeoutTest, TheCauseTellsABusyServerFromARefusal) {
  const struct {
    const char* what;
    std::int32_t number;
    std::uint8_t severity;
    const char16_t* text;
    ErrorCause::Kind kind;
  } cases[] = {
      {"deadlock victim", 1205, 13,
       u"Transaction (Process ID 52) was deadlocked on lock resources with another process and has been chosen as "
       u"the deadlock victim. Rerun the transaction.",
       ErrorCause::Kind::Busy},
      {"lock timeout", 1222, 16, u"Lock request time out period exceeded.", ErrorCause::Kind::Busy},
      {"procedure's refusal", 50000, 16, u"Drug_AddStockCard: unknown item code 'NOSUCH'", ErrorCause::Kind::Refused},
  };
  connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server().answer(u"Inventory.dbo.Drug_RevokePending", Answer().error(c.number, c.severity, c.text), false, 1);
    const Error e = errorOf([] { makeRef<Drug>()->RevokePendingRequest(u"RQ-1"); });
    EXPECT_EQ(e.number(), kStandardFailure);
    EXPECT_EQ(e.description(), u"An unknown error has occurred!");
    ASSERT_NE(e.cause(), nullptr);
    EXPECT_EQ(e.cause()->kind, c.kind) << e.causeText();
    EXPECT_EQ(e.cause()->nativeError, c.number);
    EXPECT_TRUE(holds(e.cause()->message, c.text));
  }
}

}  // namespace
}  // namespace quillmere::test::tds
