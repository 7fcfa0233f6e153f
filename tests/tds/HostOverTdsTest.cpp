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
#include <vector>

#include "TdsFixture.h"

extern char** environ;

namespace quillmere::test::tds {
namespace {

struct HostRun {
  int status = -1;  // the exit code, -1 when it did not exit
  std::string out, err;
};

class HostOverTdsTest : public TdsFixture {
 protected:
  // Runs the host with the arguments, standard input empty.
  HostRun host(const std::vector<std::string>& args) {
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
    HostRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, QUILLMERE_CLI, &files, nullptr, argv.data(), environ) == 0) {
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
  EXPECT_NE(json.out.find("\n  \"checked\": false,\n  \"holds\": false\n}"), std::string::npos) << json.out;
}

}  // namespace
}  // namespace quillmere::test::tds

#endif
