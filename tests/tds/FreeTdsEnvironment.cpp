// The temporary FreeTDS configuration of the test program (see the header).
#include "FreeTdsEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quillmere::test::tds {

namespace {

namespace fs = std::filesystem;

FreeTdsSetup g_setup;

class FreeTdsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_setup.driver = findFreeTdsDriver();
    if (g_setup.driver.empty()) {
      g_setup.failure = "the FreeTDS ODBC driver libtdsodbc.so is not installed (Debian package tdsodbc)";
      return;
    }
    std::string dirTemplate = (fs::temp_directory_path() / "quillmere-tds-XXXXXX").string();
    if (!mkdtemp(dirTemplate.data())) {
      g_setup.failure = "cannot create a temporary directory";
      return;
    }
    g_setup.directory = dirTemplate;
    std::ofstream(g_setup.directory / "odbcinst.ini")
        << "[FreeTDS]\nDescription=FreeTDS for the TDS tests\nDriver=" << g_setup.driver.string() << "\n";
    std::ofstream(g_setup.directory / "odbc.ini")
        << "[" << toUtf8(kFreeTdsDsn) << "]\nDriver=FreeTDS\nServer=127.0.0.1\nDatabase=Inventory\nTDS_Version=7.4\n";
    std::ofstream(g_setup.directory / "freetds.conf") << "";
    setenv("ODBCSYSINI", g_setup.directory.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (g_setup.directory / "odbc.ini").c_str(), 1);
    setenv("FREETDSCONF", (g_setup.directory / "freetds.conf").c_str(), 1);
    // A log the maintainer asked for elsewhere would slow every test down.
    unsetenv("TDSDUMP");
    unsetenv("TDSVER");
    unsetenv("TDSPORT");
    unsetenv("TDSHOST");
  }

  void TearDown() override {
    std::error_code ec;
    if (!g_setup.directory.empty()) fs::remove_all(g_setup.directory, ec);
  }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new FreeTdsEnvironment);

}  // namespace

fs::path findFreeTdsDriver() {
  if (const char* path = std::getenv("QUILLMERE_FREETDS_DRIVER"); path && *path) return path;
  std::vector<fs::path> dirs;
  std::error_code ec;
  for (const char* root : {"/usr/lib", "/usr/lib64", "/usr/local/lib"}) {
    for (const auto& entry : fs::directory_iterator(root, ec)) {
      // Debian's multiarch directories: /usr/lib/x86_64-linux-gnu/odbc
      if (entry.is_directory(ec) && entry.path().filename().string().find("-linux-") != std::string::npos)
        dirs.push_back(entry.path() / "odbc"), dirs.push_back(entry.path());
    }
    dirs.push_back(fs::path(root) / "odbc");
    dirs.push_back(root);
  }
  for (const auto& dir : dirs) {
    if (fs::exists(dir / "libtdsodbc.so", ec)) return dir / "libtdsodbc.so";
  }
  return {};
}

const FreeTdsSetup& freeTdsSetup() { return g_setup; }

}  // namespace quillmere::test::tds
