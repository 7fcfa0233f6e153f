// What the ODBC provider hands to the driver manager for each form of
// connection string a client passes, as pure functions: no driver manager
// involved (data sources come from a table of the test's own).
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "db/odbc/OdbcConnectionString.h"
#include "quillmere/Error.h"
#include "support/Printers.h"

#if QUILLMERE_HAVE_ODBC

namespace quillmere::db::odbc {
namespace {

// The data sources a test's driver manager knows, by name and as files.
DataSources dataSources() {
  const auto from = [](std::map<Text, DataSourceInfo> known) {
    return [known = std::move(known)](TextView name) -> std::optional<DataSourceInfo> {
      auto it = known.find(Text(name));
      if (it == known.end()) return std::nullopt;
      return it->second;
    };
  };
  return {from({{u"Pharm", {u"FreeTDS", false}},
                {u"PharmPinned", {u"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", true}},
                {u"Local", {u"SQLite3", false}}}),
          from({{u"/srv/pharm.dsn", {u"FreeTDS", false}}, {u"/srv/local.dsn", {u"SQLite3", false}}})};
}

OdbcTarget targetOf(TextView text) { return odbcTargetFor(ConnectionString::parse(text), dataSources()); }

// A string the mapping refuses: the provider's failure, saying `says`, and
// never the value `secret` it was refused for.
void expectRefused(TextView given, TextView says, TextView secret) {
  SCOPED_TRACE(test::u8(Text(given)));
  try {
    targetOf(given);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrProviderFailure);
    EXPECT_NE(e.description().find(says), Text::npos) << e.what();
    EXPECT_EQ(e.description().find(secret), Text::npos) << e.what();
  }
}

struct MappingCase {
  const char* name;
  const char16_t* given;
  const char16_t* odbc;
};

void expectMapped(const MappingCase& c) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(targetOf(c.given).connectionString, Text(c.odbc));
}

// The OLE DB keywords of SQL Server's providers, for a driver that needs
// nothing added (Microsoft's).
TEST(OleDbMapping, RewritesToOdbcKeywords) {
  const MappingCase cases[] = {
      {"sql_login", u"Provider=SQLOLEDB;Data Source=dbhost;Initial Catalog=Inventory;User ID=pharm;Password=pw1",
       u"Driver={M};Server=dbhost;Database=Inventory;UID=pharm;PWD=pw1"},
      {"provider_version_and_case", u"provider=sqloledb.1;data source=dbhost\\SQLEXPRESS;initial catalog=Inventory",
       u"Driver={M};Server=dbhost\\SQLEXPRESS;Database=Inventory"},
      {"native_client", u"Provider=SQLNCLI11;Server=dbhost,1433;Database=Inventory;UID=pharm;PWD=pw1",
       u"Driver={M};Server=dbhost,1433;Database=Inventory;UID=pharm;PWD=pw1"},
      {"msoledbsql", u"Provider=MSOLEDBSQL19;Data Source=dbhost;Initial Catalog=Inventory;Use Encryption for Data=True;"
                     u"Trust Server Certificate=false",
       u"Driver={M};Server=dbhost;Database=Inventory;Encrypt=Yes;TrustServerCertificate=No"},
      {"integrated_sspi_drops_login", u"Provider=SQLOLEDB;Integrated Security=SSPI;Data Source=dbhost;User ID=pharm;"
                                      u"Password=pw1;Initial Catalog=Inventory",
       u"Driver={M};Server=dbhost;Database=Inventory;Trusted_Connection=Yes"},
      {"integrated_true", u"Provider=SQLNCLI;Data Source=dbhost;Integrated Security=true",
       u"Driver={M};Server=dbhost;Trusted_Connection=Yes"},
      {"integrated_false_keeps_login", u"Provider=SQLOLEDB;Data Source=dbhost;Integrated Security=False;User ID=pharm;"
                                       u"Password=pw1",
       u"Driver={M};Server=dbhost;UID=pharm;PWD=pw1"},
      {"oledb_only_keys_and_timeouts_dropped", u"Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=dbhost;"
                                               u"OLE DB Services=-2;Packet Size=4096;Connect Timeout=15;Command Timeout=5",
       u"Driver={M};Server=dbhost"},
      {"names_of_client", u"Provider=SQLOLEDB;Data Source=dbhost;Application Name=Pharmacy;Workstation ID=WS-07",
       u"Driver={M};Server=dbhost;APP=Pharmacy;WSID=WS-07"},
      {"unknown_key_passes", u"Provider=SQLOLEDB;Data Source=dbhost;Foo=bar", u"Driver={M};Server=dbhost;Foo=bar"},
      {"driver_named_in_string", u"Provider=SQLOLEDB;ODBC Driver=ODBC Driver 18 for SQL Server;Data Source=dbhost",
       u"Driver={ODBC Driver 18 for SQL Server};Server=dbhost"},
      {"last_value_wins", u"Provider=SQLOLEDB;Data Source=first;Server=second", u"Driver={M};Server=second"},
      {"password_with_semicolon_and_brace", u"Provider=SQLOLEDB;Data Source=dbhost;User ID=pharm;Password=\"a;b}c\"",
       u"Driver={M};Server=dbhost;UID=pharm;PWD={a;b}}c}"},
      {"value_with_outer_blanks", u"Provider=SQLOLEDB;Data Source=dbhost;Password=' pw '",
       u"Driver={M};Server=dbhost;PWD={ pw }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mapOleDbString(ConnectionString::parse(c.given), u"M").connectionString, Text(c.odbc));
  }
  EXPECT_EQ(mapOleDbString(ConnectionString::parse(u"Provider=SQLOLEDB;Data Source=h"), u"Odd}Driver").connectionString,
            u"Driver={Odd}}Driver};Server=h");
}

// FreeTDS negotiates the protocol on its own unless told a version, and
// then waits for a silent server for good; it reads a port only on its own.
TEST(OleDbMapping, GivesFreeTdsWhatItNeedsToHonourTimeouts) {
  const MappingCase cases[] = {
      {"host_and_port", u"Provider=SQLOLEDB;Data Source=127.0.0.1,1433;User ID=sa;Password=x;Connect Timeout=3",
       u"Driver={FreeTDS};Server=127.0.0.1;UID=sa;PWD=x;Port=1433;TDS_Version=7.4;ClientCharset=UTF-8"},
      {"tcp_prefix", u"Provider=SQLNCLI11;Data Source=tcp:dbhost,14330",
       u"Driver={FreeTDS};Server=dbhost;Port=14330;TDS_Version=7.4;ClientCharset=UTF-8"},
      {"named_instance", u"Provider=SQLOLEDB;Data Source=dbhost\\SQLEXPRESS",
       u"Driver={FreeTDS};Server=dbhost\\SQLEXPRESS;TDS_Version=7.4;ClientCharset=UTF-8"},
      {"own_port_version_charset_kept", u"Provider=SQLOLEDB;Data Source=dbhost,1;Port=2;TDS_Version=7.2;ClientCharset=ISO-8859-1",
       u"Driver={FreeTDS};Server=dbhost,1;Port=2;TDS_Version=7.2;ClientCharset=ISO-8859-1"},
      {"driver_by_path", u"Provider=SQLOLEDB;ODBC Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;Data Source=h",
       u"Driver={/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so};Server=h;TDS_Version=7.4;ClientCharset=UTF-8"},
      // "auto" negotiates, and negotiating FreeTDS ignores the login timeout.
      {"version_auto", u"Provider=SQLOLEDB;Data Source=h;TDS_Version=auto",
       u"Driver={FreeTDS};Server=h;TDS_Version=7.4;ClientCharset=UTF-8"},
      // FreeTDS reads no Encrypt: without its own word it connects in the
      // clear to a server that offers no encryption.
      {"encryption_demanded", u"Provider=SQLOLEDB;Data Source=h;Use Encryption for Data=True",
       u"Driver={FreeTDS};Server=h;TDS_Version=7.4;Encryption=require;ClientCharset=UTF-8"},
      {"encryption_mandatory", u"Provider=MSOLEDBSQL;Data Source=h;Encrypt=Mandatory",
       u"Driver={FreeTDS};Server=h;TDS_Version=7.4;Encryption=require;ClientCharset=UTF-8"},
      {"encryption_not_demanded", u"Provider=MSOLEDBSQL;Data Source=h;Encrypt=no",
       u"Driver={FreeTDS};Server=h;Encrypt=No;TDS_Version=7.4;ClientCharset=UTF-8"},
      {"own_encryption_kept", u"Provider=SQLOLEDB;Data Source=h;Encrypt=yes;Encryption=off",
       u"Driver={FreeTDS};Server=h;Encrypt=Yes;Encryption=off;TDS_Version=7.4;ClientCharset=UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mapOleDbString(ConnectionString::parse(c.given), u"FreeTDS").connectionString, Text(c.odbc));
  }
}

// FreeTDS ends a braced value at the first "}" a ";" follows and doubles
// nothing: a value reaches it whole, or the string is refused, naming the
// key and not the value, before any driver reads it.
TEST(FreeTdsValues, ReachTheDriverWholeOrNotAtAll) {
  const MappingCase cases[] = {
      {"brace_inside", u"Provider=SQLOLEDB;Data Source=h;User ID=sa;Password=\"a}b\";Packet Size=1",
       u"Driver={FreeTDS};Server=h;UID=sa;PWD=a}b;TDS_Version=7.4;ClientCharset=UTF-8"},
      {"semicolon_and_braces", u"Provider=SQLOLEDB;Data Source=h;Password=\"{a;b}\"",
       u"Driver={FreeTDS};Server=h;PWD={{a;b}};TDS_Version=7.4;ClientCharset=UTF-8"},
      {"braced_value_last", u"Provider=SQLOLEDB;Data Source=h;TDS_Version=7.4;ClientCharset=UTF-8;Password=' x }'",
       u"Driver={FreeTDS};Server=h;TDS_Version=7.4;ClientCharset=UTF-8;PWD={ x }};"},
      {"dsn_of_freetds", u"Provider=MSDASQL;DSN=Pharm;Password=\"x;y}\"", u"DSN=Pharm;PWD={x;y}};TDS_Version=7.4"},
  };
  for (const auto& c : cases) expectMapped(c);
  EXPECT_EQ(targetOf(u"Provider=SQLOLEDB;Data Source=h;Password=\"{a;b}\"").shown,
            u"Driver=FreeTDS;Server=h;PWD=***;TDS_Version=7.4;ClientCharset=UTF-8");

  for (const char16_t* given : {u"Provider=SQLOLEDB;Data Source=h;User ID=sa;Password=\"pw};UID=evil;x={\"",
                                u"Provider=MSDASQL;DSN=Pharm;Password='pw};UID=evil'",
                                // In ODBC's braces, "}}" a brace, in strings that go as written.
                                u"Driver={FreeTDS};Server=h;PWD={pw}};UID=evil}", u"DSN=Pharm;PWD={pw}};UID=evil}",
                                u"FileDSN=/srv/pharm.dsn;PWD={pw}};UID=evil}"}) {
    expectRefused(given, u"The PWD of the connection string holds \"};\"", u"pw");
  }
}

#ifndef _WIN32
// unixODBC reads a FileDSN string in ODBC's braces and writes each value
// again for the driver without any: a value reaches the driver whole, in
// any form of string and for any driver, or the string is refused naming
// the key and not the value.
TEST(FileDataSources, ValuesReachTheDriverWholeOrNotAtAll) {
  const MappingCase cases[] = {
      {"plain_as_written", u"FileDSN=/srv/local.dsn;UID=sa;PWD={a}}b=c d{}",
       u"FileDSN=/srv/local.dsn;UID=sa;PWD={a}}b=c d{}"},
      // The driver manager reads the rewritten string, in ODBC's braces.
      {"msdasql_of_freetds", u"Provider=MSDASQL;Extended Properties=\"FileDSN=/srv/pharm.dsn\";Password=\" a}b\"",
       u"FileDSN=/srv/pharm.dsn;PWD={ a}}b};TDS_Version=7.4"},
      {"oledb", u"Provider=SQLOLEDB;Data Source=h;FileDSN=/srv/pharm.dsn;Password=\"x{y\"",
       u"Driver={FreeTDS};Server=h;FileDSN=/srv/pharm.dsn;PWD={x{y};TDS_Version=7.4;ClientCharset=UTF-8"},
      // The driver manager opens the file and passes its name on to no one.
      {"file_name_with_separator", u"FileDSN={/srv/a;b.dsn};UID=sa", u"FileDSN={/srv/a;b.dsn};UID=sa"},
      // A named data source gets the string as written.
      {"named_data_source", u"DSN=Local;PWD={x;UID=other}", u"DSN=Local;PWD={x;UID=other}"},
  };
  for (const auto& c : cases) expectMapped(c);

  // Each string, and the key it is refused for.
  const std::pair<const char16_t*, const char16_t*> refused[] = {
      {u"FileDSN=/srv/pharm.dsn;UID=sa;PWD={pw;UID=other;DumpFile=/tmp/d.log}", u"PWD"},
      {u"FileDSN=/srv/local.dsn;APP={pw;Database=/tmp/other.db}", u"APP"},
      {u"FileDSN=/srv/unknown.dsn;PWD={pw;UID=other}", u"PWD"},
      // Braces that would run on over the file's keys after it.
      {u"Driver={FreeTDS};Server=h;PWD={{pw};FileDSN=/srv/pharm.dsn", u"PWD"},
      {u"Provider=MSDASQL;Extended Properties=\"FileDSN=/srv/pharm.dsn\";User ID=sa;Password=\"pw;UID=other\"", u"PWD"},
      {u"Provider=MSDASQL;Extended Properties='FileDSN=/srv/local.dsn;UID={{pw}'", u"UID"},
      {u"Provider=SQLOLEDB;Data Source=h;FileDSN=/srv/pharm.dsn;Password=\"pw;UID=other\"", u"PWD"},
  };
  for (const auto& [given, key] : refused) {
    expectRefused(given, u"The " + Text(key) + u" of the connection string holds \";\" or starts with \"{\"", u"pw");
  }
}
#endif

// ADO's provider for ODBC carries the ODBC string itself.
TEST(MsdasqlMapping, TakesTheOdbcStringItCarries) {
  const MappingCase cases[] = {
      {"extended_properties_dsn", u"Provider=MSDASQL;Extended Properties=\"DSN=Pharm;UID=sa;PWD=s3cr3tA\"",
       u"DSN=Pharm;UID=sa;PWD=s3cr3tA;TDS_Version=7.4"},
      {"oledb_names", u"Provider=MSDASQL.1;Persist Security Info=False;Data Source=Local;User ID=sa;Password=pw",
       u"DSN=Local;UID=sa;PWD=pw"},
      {"driver_at_top", u"Provider=MSDASQL;Driver={SQLite3};Database=/x.db", u"Driver={SQLite3};Database=/x.db"},
      {"both_levels_later_wins",
       u"Provider=MSDASQL;Extended Properties='Driver={FreeTDS};Server=h;Port=1;TDS_Version=7.2';UID=sa;Connect Timeout=4",
       u"Driver={FreeTDS};Server=h;Port=1;TDS_Version=7.2;UID=sa"},
      {"dsn_that_pins_its_version", u"Provider=MSDASQL;DSN=PharmPinned;UID=sa", u"DSN=PharmPinned;UID=sa"},
      {"freetds_auto_and_encryption", u"Provider=MSDASQL;Extended Properties='DSN=Pharm;TDS Version=auto;Encrypt=yes'",
       u"DSN=Pharm;TDS_Version=7.4;Encryption=require"},
  };
  for (const auto& c : cases) expectMapped(c);
  EXPECT_EQ(targetOf(u"Provider=MSDASQL;Extended Properties='Driver={FreeTDS};Connect Timeout=4'").loginTimeoutSeconds,
            4u);
}

// A plain ODBC string goes as written, but for the component's own
// timeout keys and FreeTDS's version.
TEST(PlainOdbcString, GoesAsWrittenButForTimeoutsAndFreeTdsVersion) {
  const MappingCase cases[] = {
      {"other_driver", u"Driver={SQLite3};Database=/tmp/x.db; PWD = secret ;Foo={a;b}",
       u"Driver={SQLite3};Database=/tmp/x.db; PWD = secret ;Foo={a;b}"},
      {"freetds_without_version", u"Driver={FreeTDS};Server=h;Port=1;UID=sa;PWD=x",
       u"Driver={FreeTDS};Server=h;Port=1;UID=sa;PWD=x;TDS_Version=7.4"},
      {"freetds_trailing_separator", u"Driver={FreeTDS};Server=h; ", u"Driver={FreeTDS};Server=h;TDS_Version=7.4"},
      {"freetds_with_version", u"Driver={FreeTDS};Server=h;TDS Version=7.3", u"Driver={FreeTDS};Server=h;TDS Version=7.3"},
      {"freetds_by_path", u"Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;Server=h",
       u"Driver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so;Server=h;TDS_Version=7.4"},
      {"dsn_of_freetds", u"DSN=Pharm;UID=sa", u"DSN=Pharm;UID=sa;TDS_Version=7.4"},
      {"dsn_that_pins_its_version", u"DSN=PharmPinned;UID=sa", u"DSN=PharmPinned;UID=sa"},
      {"unknown_dsn", u"DSN=Nowhere", u"DSN=Nowhere"},
      {"file_dsn_of_freetds", u"FileDSN=/srv/pharm.dsn;UID=sa", u"FileDSN=/srv/pharm.dsn;UID=sa;TDS_Version=7.4"},
      {"file_dsn_of_another_driver", u"FileDSN=/srv/local.dsn;UID=sa", u"FileDSN=/srv/local.dsn;UID=sa"},
      // Each other pair as the client wrote it: a driver reads quotes and
      // braces its own way.
      {"timeouts_taken_out", u"Driver={SQLite3};Database=x;Connect Timeout=5;Command Timeout=7",
       u"Driver={SQLite3};Database=x"},
      {"values_kept_as_written", u"Driver={FreeTDS}; UID = sa ;PWD = {a}}b} ;Connect Timeout=5;APP=\"q\"",
       u"Driver={FreeTDS};UID=sa;PWD={a}}b};APP=\"q\";TDS_Version=7.4"},
      {"freetds_auto_overridden", u"Driver={FreeTDS};Server=h;TDS_Version=auto",
       u"Driver={FreeTDS};Server=h;TDS_Version=auto;TDS_Version=7.4"},
      {"freetds_encryption_demanded", u"Driver={FreeTDS};Server=h;TDS_Version=7.2;Encrypt=yes",
       u"Driver={FreeTDS};Server=h;TDS_Version=7.2;Encrypt=yes;Encryption=require"},
      {"other_driver_encryption_as_written", u"Driver={SQLite3};Encrypt=yes", u"Driver={SQLite3};Encrypt=yes"},
      // FreeTDS keeps the closing brace of a value that ends the string.
      {"freetds_braced_value_last", u"Driver={FreeTDS};TDS_Version=7.4;PWD={se;cret}",
       u"Driver={FreeTDS};TDS_Version=7.4;PWD={se;cret};"},
      {"freetds_braced_value_last_with_blanks", u"DSN=PharmPinned;PWD={se;cret} \t", u"DSN=PharmPinned;PWD={se;cret};"},
      {"freetds_braced_value_last_once_timeouts_are_out", u"DSN=PharmPinned;PWD={se;cret};Connect Timeout=5",
       u"DSN=PharmPinned;PWD={se;cret};"},
  };
  for (const auto& c : cases) expectMapped(c);
}

TEST(Timeouts, EveryFormCarriesThemAndDefaultsAreAdos) {
  const struct {
    const char16_t* given;
    std::uint32_t login, command;
  } cases[] = {
      {u"Provider=SQLOLEDB;Data Source=h", 15, 30},
      {u"Provider=SQLOLEDB;Data Source=h;Connect Timeout=3;Command Timeout=0", 3, 0},
      {u"Provider=SQLOLEDB;Data Source=h;Timeout=4", 4, 30},
      {u"Provider=MSDASQL;DSN=Local;Connection Timeout=5;Query Timeout=6", 5, 6},
      {u"Driver={FreeTDS};Server=h;Login Timeout=7;CommandTimeout=8", 7, 8},
      // FreeTDS's own key, which the attribute would otherwise override.
      {u"Driver={FreeTDS};Server=h;Timeout=2", 2, 30},
      {u"Driver={FreeTDS};Server=h;Timeout=2;Connect Timeout=3", 3, 30},
      {u"Provider=MSDASQL;Extended Properties='Driver={FreeTDS};Server=h;Timeout=2'", 2, 30},
      {u"Provider=MSDASQL;Extended Properties='Driver={FreeTDS};Timeout=2';Connect Timeout=5", 5, 30},
      {u"Provider=MSDASQL;Extended Properties='Driver={SQLite3};Timeout=2'", 15, 30},
      {u"Driver={SQLite3};Database=x;Timeout=2", 15, 30},
      {u"DSN=Local", 15, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::u8(c.given));
    const OdbcTarget t = targetOf(c.given);
    EXPECT_EQ(t.loginTimeoutSeconds, c.login);
    EXPECT_EQ(t.commandTimeoutSeconds, c.command);
  }
}

TEST(Timeouts, ATimeoutThatIsNoNumberFailsNamingTheKeyNotTheString) {
  for (const char16_t* given : {u"Provider=SQLOLEDB;Password=hunter2;Connect Timeout=soon",
                                u"Driver={FreeTDS};PWD=hunter2;Command Timeout=-1",
                                u"Provider=MSDASQL;Extended Properties='DSN=x;PWD=hunter2;Connect Timeout=1.5'"}) {
    expectRefused(given, u"Timeout of the connection string", u"hunter2");
  }
}

// What an error shows of the string: what went to the driver manager, each
// password masked, also inside Extended Properties; a rewritten string as
// its keys and values, a plain one as its text, blanks and braces included
// (a blank a driver reads as part of a name is there to see).
TEST(ShownString, IsTheMappedStringWithEveryPasswordMasked) {
  const MappingCase cases[] = {
      {"oledb", u"Provider=SQLOLEDB;Data Source=h,1;User ID=sa;Password=s3cr3t",
       u"Driver=FreeTDS;Server=h;UID=sa;PWD=***;Port=1;TDS_Version=7.4;ClientCharset=UTF-8"},
      {"msdasql", u"Provider=MSDASQL;Extended Properties=\"DSN=Pharm;UID=sa;PWD=s3cr3tA\"",
       u"DSN=Pharm;UID=sa;PWD=***;TDS_Version=7.4"},
      {"odbc_braced", u"Driver={SQLite3};PWD={a;s3cr3t}", u"Driver={SQLite3};PWD=***"},
      {"odbc_with_blanks", u"DSN = Inv ;UID=u;PWD = s3cr3t ", u"DSN = Inv ;UID=u;PWD = *** "},
      {"odbc_with_blanks_and_a_timeout", u"DSN = Inv ;UID=u;PWD = s3cr3t ;Connect Timeout=5", u"DSN=Inv;UID=u;PWD=***"},
      {"freetds_additions", u"Driver={FreeTDS};Server = h;PWD={a;s3cr3t}",
       u"Driver={FreeTDS};Server = h;PWD=***;TDS_Version=7.4"},
      {"odbc_string_inside", u"Driver={SQLite3};Foo={DSN=x;PWD={s3}}}}cr3t}};UID=u};Pwd=\"s3cr3t\"",
       u"Driver={SQLite3};Foo={DSN=x;PWD=***;UID=u};Pwd=***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(targetOf(c.given).shown, Text(c.odbc));
  }
}

TEST(Providers, AreRecognisedByTheStartOfTheirName) {
  for (const char16_t* p : {u"SQLOLEDB", u"sqloledb.1", u"SQLNCLI", u"SQLNCLI10", u"SQLNCLI11", u"MSOLEDBSQL",
                            u"MSOLEDBSQL19", u" SQLOLEDB "}) {
    EXPECT_TRUE(isSqlServerOleDbProvider(p)) << test::u8(p);
  }
  for (const char16_t* p : {u"SQLite", u"MSDASQL", u"Microsoft.Jet.OLEDB.4.0", u""}) {
    EXPECT_FALSE(isSqlServerOleDbProvider(p)) << test::u8(p);
  }
  for (const char16_t* p : {u"MSDASQL", u"msdasql.1", u" MSDASQL "}) EXPECT_TRUE(isOdbcOleDbProvider(p));
  for (const char16_t* p : {u"MSDASQLX", u"SQLOLEDB", u""}) EXPECT_FALSE(isOdbcOleDbProvider(p));
}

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

}  // namespace
}  // namespace quillmere::db::odbc

#endif
