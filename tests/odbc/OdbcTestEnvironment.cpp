// The temporary ODBC configuration of the test program (see the header).
#include "OdbcTestEnvironment.h"

#if QUILLMERE_HAVE_ODBC && !defined(_WIN32)

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quillmere::test {

namespace {

namespace fs = std::filesystem;

OdbcTestSetup g_setup;

// Where Debian (and most distributions) put an ODBC driver's library; the
// environment variable names another.
fs::path findDriver(const char* variable, const char* library) {
  if (const char* path = std::getenv(variable); path && *path) return path;
  std::vector<fs::path> dirs = {"/usr/lib/odbc", "/usr/lib64/odbc", "/usr/local/lib/odbc", "/usr/lib",
                                "/usr/lib64", "/usr/local/lib"};
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib", ec)) {
    if (entry.is_directory(ec) && fs::exists(entry.path() / "odbc", ec)) dirs.insert(dirs.begin(), entry.path() / "odbc");
  }
  for (const auto& dir : dirs) {
    if (fs::exists(dir / library, ec)) return dir / library;
  }
  return {};
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class OdbcEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::path driver = findDriver("QUILLMERE_SQLITE_ODBC_DRIVER", "libsqlite3odbc.so");
    g_setup.freeTdsDriver = findDriver("QUILLMERE_FREETDS_ODBC_DRIVER", "libtdsodbc.so");
    if (driver.empty()) {
      g_setup.failure = "the SQLite ODBC driver libsqlite3odbc.so is not installed (Debian package libsqliteodbc)";
      return;
    }
    std::string dirTemplate = (fs::temp_directory_path() / "quillmere-odbc-XXXXXX").string();
    if (!mkdtemp(dirTemplate.data())) {
      g_setup.failure = "cannot create a temporary directory";
      return;
    }
    g_setup.directory = dirTemplate;
    g_setup.dsnDatabase = g_setup.directory / "dsn.db";

    // The machine's own drivers and data sources come along, so that a SQL
    // Server the maintainer configured stays reachable by name; ours follow.
    const char* sysIni = std::getenv("ODBCSYSINI");
    const fs::path sysDir = sysIni ? fs::path(sysIni) : fs::path("/etc");
    const char* userIni = std::getenv("ODBCINI");
    const char* home = std::getenv("HOME");
    std::string drivers = readFile(sysDir / "odbcinst.ini");
    std::string sources = readFile(sysDir / "odbc.ini") + "\n" +
                          (userIni ? readFile(userIni) : home ? readFile(fs::path(home) / ".odbc.ini") : "");
    std::ofstream(g_setup.directory / "odbcinst.ini")
        << drivers << "\n[" << toUtf8(kTestDriver) << "]\nDescription=SQLite3 for the ODBC tests\nDriver="
        << driver.string()
        // SQLite's driver never frees the settings it reads at connect time;
        // kept loaded, the leak checkers can name it and pass over it.
        << "\nDontDLClose=1\n"
        << (g_setup.freeTdsDriver.empty() ? std::string()
                                          : "\n[" + toUtf8(kFreeTdsDriver) + "]\nDescription=FreeTDS for the ODBC tests\n"
                                                "Driver=" + g_setup.freeTdsDriver.string() + "\n")
#ifdef QUILLMERE_SCRIPT_ODBC_DRIVER
        << "\n[" << toUtf8(kScriptDriver) << "]\nDescription=Scripted results for the ODBC tests\nDriver="
        << QUILLMERE_SCRIPT_ODBC_DRIVER << "\n"
#endif
        ;
    std::ofstream(g_setup.directory / "odbc.ini")
        << sources << "\n[" << toUtf8(kTestDsn) << "]\nDriver=" << toUtf8(kTestDriver) << "\nDatabase="
        << g_setup.dsnDatabase.string() << "\n"
        << "\n[" << toUtf8(kFreeTdsDsn) << "]\nDriver=" << toUtf8(kFreeTdsDriver) << "\nServer=127.0.0.1\n";
    // The machine's freetds.conf could set a version or timeouts of its own.
    std::ofstream(g_setup.directory / "freetds.conf") << "[global]\n";
    setenv("FREETDSCONF", (g_setup.directory / "freetds.conf").c_str(), 1);
    // SQLite's driver has no wide functions: the driver manager converts
    // between UTF-16 and the driver's bytes with the codeset of LC_CTYPE,
    // which must be UTF-8 for text beyond Latin-1 to pass.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) {
      g_setup.failure = "the C.UTF-8 locale is missing";
      return;
    }
    setenv("ODBCSYSINI", g_setup.directory.c_str(), 1);
    setenv("ODBCINSTINI", "odbcinst.ini", 1);
    setenv("ODBCINI", (g_setup.directory / "odbc.ini").c_str(), 1);
  }

  void TearDown() override {
    std::error_code ec;
    if (!g_setup.directory.empty()) fs::remove_all(g_setup.directory, ec);
  }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new OdbcEnvironment);

}  // namespace

const OdbcTestSetup& odbcTestSetup() { return g_setup; }

}  // namespace quillmere::test

#endif
