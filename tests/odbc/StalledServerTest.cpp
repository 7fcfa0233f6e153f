// A server that takes the connection and never answers must not hold a
// client past the timeout its string asks for, whichever form the string
// has. The "server" is a listening socket that is never accepted: the
// kernel completes the handshake, FreeTDS sends its first packet and waits.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "OdbcTestEnvironment.h"
#include "quillmere/Error.h"
#include "quillmere/clsDrug.h"
#include "root/ModuleData.h"
#include "support/Bounded.h"
#include "support/Printers.h"

#if QUILLMERE_HAVE_ODBC && !defined(_WIN32)

namespace quillmere::test {
namespace {

class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 16) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
  }
  ~SilentServer() {
    if (fd_ >= 0) close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(StalledServer, ConnectTimeoutHoldsOnEveryFormOfString) {
  if (odbcTestSetup().freeTdsDriver.empty()) GTEST_SKIP() << "FreeTDS (tdsodbc) is not installed";
  SilentServer server;
  ASSERT_NE(server.port(), 0);
  const Text port = fromUtf8(std::to_string(server.port()));
  const Text driver = kFreeTdsDriver;
  constexpr int kTimeout = 2;
  // "out" as the password: a mask that searched for it would garble "Timeout".
  const struct {
    const char* form;
    Text connection;
  } cases[] = {
      {"OLE DB", u"Provider=SQLOLEDB;ODBC Driver=" + driver + u";Data Source=127.0.0.1," + port +
                     u";User ID=sa;Password=out;Connect Timeout=2"},
      {"MSDASQL", u"Provider=MSDASQL;Extended Properties=\"Driver={" + driver + u"};Server=127.0.0.1;Port=" + port +
                      u";UID=sa;PWD=out\";Connect Timeout=2"},
      {"ODBC", u"Driver={" + driver + u"};Server=127.0.0.1;Port=" + port + u";UID=sa;PWD=out;Connect Timeout=2"},
      {"ODBC data source", Text(u"DSN=") + kFreeTdsDsn + u";Port=" + port + u";UID=sa;PWD=out;Login Timeout=2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    const auto outcome = runWithin([connection = c.connection] { makeRef<clsDrug>()->InitConnect(connection); }, kTimeout + 10);
    ASSERT_TRUE(outcome) << "InitConnect still waits " << kTimeout + 10 << " s after a " << kTimeout
                         << " s timeout";
    EXPECT_LT(outcome->seconds, kTimeout + 3.0);
    ASSERT_TRUE(outcome->error);
    const Error& e = *outcome->error;
    EXPECT_EQ(e.source(), u"Quillwort.clsDrug.InitConnect");
    const std::string text = toUtf8(e.description());
    EXPECT_NE(text.find("Timeout expired"), std::string::npos) << text;
    EXPECT_NE(text.find("Connection string: "), std::string::npos) << text;
    EXPECT_NE(text.find("PWD=***"), std::string::npos) << text;
    EXPECT_EQ(text.find("PWD=out"), std::string::npos) << text;
    ASSERT_NE(e.cause(), nullptr);
    EXPECT_EQ(e.cause()->kind, ErrorCause::Kind::Timeout) << e.causeText();
  }
}

}  // namespace
}  // namespace quillmere::test

#endif
