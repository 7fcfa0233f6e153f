// The OLE DB to ODBC rewriting, value quoting and password scrubbing, as
// pure functions: no driver manager involved.
#include <cstdlib>
#include <gtest/gtest.h>

#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "db/odbc/OdbcConnectionString.h"
#include "quillmere/Error.h"
#include "support/Printers.h"

#if QUILLMERE_HAVE_ODBC

namespace quillmere::db::odbc {
namespace {

struct MappingCase {
  const char* name;
  const char16_t* oledb;
  const char16_t* odbc;
};

class OleDbMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(OleDbMapping, RewritesToOdbcKeywords) {
  const MappingCase& c = GetParam();
  OdbcTarget target = mapOleDbString(ConnectionString::parse(c.oledb), u"FreeTDS");
  EXPECT_EQ(target.connectionString, Text(c.odbc)) << c.name;
}

const MappingCase kMappingCases[] = {
    {"sql_login", u"Provider=SQLOLEDB;Data Source=dbhost;Initial Catalog=Inventory;User ID=pharm;Password=pw1",
     u"Driver={FreeTDS};Server=dbhost;Database=Inventory;UID=pharm;PWD=pw1"},
    {"provider_version_and_case", u"provider=sqloledb.1;data source=dbhost\\SQLEXPRESS;initial catalog=Inventory",
     u"Driver={FreeTDS};Server=dbhost\\SQLEXPRESS;Database=Inventory"},
    {"native_client", u"Provider=SQLNCLI11;Server=dbhost,1433;Database=Inventory;UID=pharm;PWD=pw1",
     u"Driver={FreeTDS};Server=dbhost,1433;Database=Inventory;UID=pharm;PWD=pw1"},
    {"msoledbsql", u"Provider=MSOLEDBSQL19;Data Source=dbhost;Initial Catalog=Inventory;Use Encryption for Data=True;"
                   u"Trust Server Certificate=false",
     u"Driver={FreeTDS};Server=dbhost;Database=Inventory;Encrypt=Yes;TrustServerCertificate=No"},
    {"integrated_sspi_drops_login", u"Provider=SQLOLEDB;Integrated Security=SSPI;Data Source=dbhost;User ID=pharm;"
                                    u"Password=pw1;Initial Catalog=Inventory",
     u"Driver={FreeTDS};Server=dbhost;Database=Inventory;Trusted_Connection=Yes"},
    {"integrated_true", u"Provider=SQLNCLI;Data Source=dbhost;Integrated Security=true",
     u"Driver={FreeTDS};Server=dbhost;Trusted_Connection=Yes"},
    {"integrated_false_keeps_login", u"Provider=SQLOLEDB;Data Source=dbhost;Integrated Security=False;User ID=pharm;"
                                     u"Password=pw1",
     u"Driver={FreeTDS};Server=dbhost;UID=pharm;PWD=pw1"},
    {"oledb_only_keys_dropped", u"Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=dbhost;"
                                u"OLE DB Services=-2;Packet Size=4096;Connect Timeout=15",
     u"Driver={FreeTDS};Server=dbhost"},
    {"names_of_client", u"Provider=SQLOLEDB;Data Source=dbhost;Application Name=Pharmacy;Workstation ID=WS-07",
     u"Driver={FreeTDS};Server=dbhost;APP=Pharmacy;WSID=WS-07"},
    {"unknown_key_passes", u"Provider=SQLOLEDB;Data Source=dbhost;TDS_Version=7.4",
     u"Driver={FreeTDS};Server=dbhost;TDS_Version=7.4"},
    {"driver_named_in_string", u"Provider=SQLOLEDB;ODBC Driver=ODBC Driver 18 for SQL Server;Data Source=dbhost",
     u"Driver={ODBC Driver 18 for SQL Server};Server=dbhost"},
    {"last_value_wins", u"Provider=SQLOLEDB;Data Source=first;Server=second",
     u"Driver={FreeTDS};Server=second"},
    {"password_with_semicolon_and_brace", u"Provider=SQLOLEDB;Data Source=dbhost;User ID=pharm;Password=\"a;b}c\"",
     u"Driver={FreeTDS};Server=dbhost;UID=pharm;PWD={a;b}}c}"},
    {"value_with_outer_blanks", u"Provider=SQLOLEDB;Data Source=dbhost;Password=' pw '",
     u"Driver={FreeTDS};Server=dbhost;PWD={ pw }"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OleDbMapping, ::testing::ValuesIn(kMappingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OleDbMappingDetails, ConnectTimeoutBecomesLoginTimeout) {
  auto target = mapOleDbString(ConnectionString::parse(u"Provider=SQLOLEDB;Data Source=h;Connect Timeout=30"), u"X");
  EXPECT_EQ(target.loginTimeoutSeconds, 30u);
  EXPECT_FALSE(mapOleDbString(ConnectionString::parse(u"Provider=SQLOLEDB;Data Source=h"), u"X").loginTimeoutSeconds);
}

TEST(OleDbMappingDetails, ConnectTimeoutThatIsNoNumberFailsWithoutEchoingTheString) {
  try {
    mapOleDbString(ConnectionString::parse(u"Provider=SQLOLEDB;Password=hunter2;Connect Timeout=soon"), u"X");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrProviderFailure);
    EXPECT_EQ(e.description().find(u"hunter2"), Text::npos);
    EXPECT_NE(e.description().find(u"Connect Timeout"), Text::npos);
  }
}

TEST(OleDbMappingDetails, DriverNameWithBraceIsQuoted) {
  auto target = mapOleDbString(ConnectionString::parse(u"Provider=SQLOLEDB;Data Source=h"), u"Odd}Driver");
  EXPECT_EQ(target.connectionString, u"Driver={Odd}}Driver};Server=h");
}

TEST(OleDbMappingDetails, PasswordFormsAreKeptAsSecrets) {
  auto target = mapOleDbString(ConnectionString::parse(u"Provider=SQLOLEDB;Password=\"a;b}c\""), u"X");
  EXPECT_EQ(target.secrets, (std::vector<Text>{u"a;b}c", u"a;b}}c"}));
}

TEST(OdbcTarget, OdbcStringGoesUnchanged) {
  const Text s = u"Driver={SQLite3};Database=/tmp/x.db; PWD = secret ;Foo={a;b}";
  OdbcTarget target = odbcTargetFor(ConnectionString::parse(s));
  EXPECT_EQ(target.connectionString, s);
  EXPECT_FALSE(target.secrets.empty());
  EXPECT_EQ(scrubSecrets(u"x secret y", target.secrets), u"x *** y");
}

TEST(OdbcTarget, SqlServerProvidersAreRecognised) {
  for (const char16_t* p : {u"SQLOLEDB", u"sqloledb.1", u"SQLNCLI", u"SQLNCLI10", u"SQLNCLI11", u"MSOLEDBSQL",
                            u"MSOLEDBSQL19", u" SQLOLEDB "}) {
    EXPECT_TRUE(isSqlServerOleDbProvider(p)) << test::u8(p);
  }
  for (const char16_t* p : {u"SQLite", u"MSDASQL", u"Microsoft.Jet.OLEDB.4.0", u""}) {
    EXPECT_FALSE(isSqlServerOleDbProvider(p)) << test::u8(p);
  }
}

#ifndef _WIN32
TEST(OdbcTarget, DriverComesFromTheEnvironmentWhenSet) {
  const char* saved = std::getenv("QUILLMERE_ODBC_DRIVER");
  std::string restore = saved ? saved : "";
  setenv("QUILLMERE_ODBC_DRIVER", "ODBC Driver 18 for SQL Server", 1);
  auto target = odbcTargetFor(ConnectionString::parse(u"Provider=SQLOLEDB;Data Source=h"));
  EXPECT_EQ(target.connectionString, u"Driver={ODBC Driver 18 for SQL Server};Server=h");
  setenv("QUILLMERE_ODBC_DRIVER", "", 1);
  EXPECT_EQ(configuredOdbcDriver(), u"FreeTDS");
  if (saved) setenv("QUILLMERE_ODBC_DRIVER", restore.c_str(), 1);
  else unsetenv("QUILLMERE_ODBC_DRIVER");
}
#endif

TEST(OdbcValueQuoting, BracesOnlyWhereNeeded) {
  struct {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"plain", u"plain"},         {u"", u""},
      {u"a;b", u"{a;b}"},           {u"a}b", u"{a}}b}"},
      {u"{x}", u"{{x}}}"},          {u" lead", u"{ lead}"},
      {u"trail ", u"{trail }"},     {u"in side", u"in side"},
      {u"x=y", u"x=y"},             {u"\u00e4\u00f6\u00fc", u"\u00e4\u00f6\u00fc"},
  };
  for (const auto& c : cases) EXPECT_EQ(odbcValue(c.in), Text(c.out)) << test::u8(c.in);
}

TEST(ScrubSecrets, ReplacesEveryOccurrenceLongestFirst) {
  EXPECT_EQ(scrubSecrets(u"pw pw 'pwpw'", {u"pw"}), u"*** *** '******'");
  EXPECT_EQ(scrubSecrets(u"quoted a;b}}c plain a;b}c", {u"a;b}c", u"a;b}}c"}), u"quoted *** plain ***");
  EXPECT_EQ(scrubSecrets(u"nothing here", {}), u"nothing here");
  EXPECT_EQ(scrubSecrets(u"nothing here", {u""}), u"nothing here");
}

}  // namespace
}  // namespace quillmere::db::odbc

#endif
