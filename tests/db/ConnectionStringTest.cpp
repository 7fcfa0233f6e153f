// Connection strings as ADO and ODBC clients write them.
#include <gtest/gtest.h>

#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "quillmere/Error.h"
#include "support/Printers.h"

namespace quillmere::db {
namespace {

using Pairs = std::vector<std::pair<Text, Text>>;

struct ParseCase {
  const char16_t* text;
  Pairs pairs;
};

TEST(ConnectionStringParse, ReadsBothFamiliesOfQuoting) {
  const ParseCase cases[] = {
      {u"Provider=SQLite;Data Source=/x/Inventory.db", {{u"Provider", u"SQLite"}, {u"Data Source", u"/x/Inventory.db"}}},
      {u"  provider = SQLite ;  data source =  a b.db  ;", {{u"provider", u"SQLite"}, {u"data source", u"a b.db"}}},
      {u"A=1;;B=2;;", {{u"A", u"1"}, {u"B", u"2"}}},
      {u"; ;A=1", {{u"A", u"1"}}},
      {u"", {}},
      {u"A=", {{u"A", u""}}},
      {u"Extended Properties=a=b", {{u"Extended Properties", u"a=b"}}},
      {u"Driver={SQL Server};PWD={a;b}}c=d}", {{u"Driver", u"SQL Server"}, {u"PWD", u"a;b}c=d"}}},
      {u"PWD={}", {{u"PWD", u""}}},
      {u"Password=\"x;y\"\"z\" ;User ID=sa", {{u"Password", u"x;y\"z"}, {u"User ID", u"sa"}}},
      {u"Password='it''s;'", {{u"Password", u"it's;"}}},
      {u"Password={ keep blanks }", {{u"Password", u" keep blanks "}}},
      {u"Data Source=C:\\Pharmacy\\Ä Inventory.db", {{u"Data Source", u"C:\\Pharmacy\\Ä Inventory.db"}}},
      {u"Name=a\"b'c", {{u"Name", u"a\"b'c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.text)));
    const auto cs = ConnectionString::parse(c.text);
    EXPECT_EQ(cs.pairs(), c.pairs);
    EXPECT_EQ(cs.original(), c.text);
  }
}

TEST(ConnectionStringParse, RefusesMalformedStringsWithoutShowingValues) {
  const struct {
    const char16_t* text;
    const char* says;
  } cases[] = {
      {u"=s3cret", "without a key"},
      {u"Provider=SQLite;=s3cret", "without a key"},
      {u"Provider", "without '='"},
      {u"Password=s3cret;Server", "without '='"},
      {u"PWD=ab;s3cret;Server=x", "without '='"},
      {u"Password={s3cret", "closing '}'"},
      {u"Password={s3cret}}", "closing '}'"},
      {u"Password=\"s3cret", "closing quote"},
      {u"Password='s3cret''", "closing quote"},
      {u"Password={s3}cret", "after a closing"},
      {u"Password='s3'cret;A=1", "after a closing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.text)));
    try {
      ConnectionString::parse(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kErrProviderFailure);
      EXPECT_EQ(e.source(), u"Quillmere.Connection");
      EXPECT_NE(toUtf8(e.description()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(toUtf8(e.description()).find("s3"), std::string::npos) << e.what();
    }
  }
}

// A driver takes the string up to its first NUL: what follows (a mode, the
// provider's own additions) would be dropped unseen.
TEST(ConnectionStringParse, RefusesANulCharacterNamingItsPosition) {
  const Text text = Text(u"Data Source=/tmp/a.db") + u'\0' + u"s3cret;Mode=ReadOnly";
  try {
    ConnectionString::parse(text);
    ADD_FAILURE() << "parsed";
  } catch (const Error& e) {
    EXPECT_EQ(e.description(), u"The connection string is malformed at position 22: a NUL character");
  }
}

TEST(ConnectionStringGet, FindsTheLastValueOfAnySpellingIgnoringCase) {
  const auto cs = ConnectionString::parse(u"SERVER=a;data source=b;Server=c;Mode=ReadOnly");
  EXPECT_EQ(cs.get({u"Server"}), u"c");
  EXPECT_EQ(cs.get({u"Data Source", u"Server"}), u"c");
  EXPECT_EQ(cs.get({u"DATA SOURCE"}), u"b");
  EXPECT_EQ(cs.get({u"Password"}), std::nullopt);
  EXPECT_TRUE(cs.has({u"mode"}));
}

TEST(ConnectionStringRedacted, MasksEverySecretAndKeepsTheRest) {
  const auto cs = ConnectionString::parse(
      u"Provider=SQLOLEDB;User ID=sa;Password=s3cret;pwd={s3;cret};"
      u"Jet OLEDB:Database Password='s3cret';KeyStoreSecret=s3cret;Data Source={a;b}");
  const Text shown = cs.redacted();
  EXPECT_EQ(shown,
            u"Provider=SQLOLEDB;User ID=sa;Password=***;pwd=***;Jet OLEDB:Database Password=***;"
            u"KeyStoreSecret=***;Data Source={a;b}");
  // What it shows reads back as the same string.
  EXPECT_EQ(ConnectionString::parse(shown).get({u"Data Source"}), u"a;b");
}

TEST(ConnectionStringRedacted, MasksSecretsInsideAValueThatIsAConnectionStringItself) {
  const struct {
    const char16_t* text;
    const char16_t* shown;
  } cases[] = {
      {u"Provider=MSDASQL;Extended Properties=\"DSN=Pharm;UID=sa;PWD=s3cr3tA\"",
       u"Provider=MSDASQL;Extended Properties={DSN=Pharm;UID=sa;PWD=***}"},
      {u"Provider=MSDASQL;Extended Properties='Driver={FreeTDS};Password={s3;cr3t}'",
       u"Provider=MSDASQL;Extended Properties={Driver={FreeTDS}};Password=***}"},
      // Two levels, a nested value that does not parse, a message.
      {u"A={B={PWD=s3cr3t}}}", u"A=B={PWD=***"},
      {u"A=\"x=1;pwd=s3cr3t;y={\"", u"A={x=1;pwd=***;y={}"},
      {u"Fail=Login failed for Pwd=s3cr3t", u"Fail=Login failed for Pwd=***"},
      // Values with '=' but no secret stay as they are.
      {u"Extended Properties=\"DSN=Pharm;UID=sa\"", u"Extended Properties={DSN=Pharm;UID=sa}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.text)));
    EXPECT_EQ(ConnectionString::parse(c.text).redacted(), c.shown);
  }
}

// A driver that repeats a connection string in its message repeats keys and
// values; the values of password keys go, and nothing else changes: no word
// that happens to hold the password's letters, no position of them.
TEST(RedactKeyValueSecrets, MasksValuesOfPasswordKeysAndLeavesOrdinaryTextAlone) {
  const struct {
    const char16_t* text;
    const char16_t* redacted;
  } cases[] = {
      {u"Timeout expired", u"Timeout expired"},
      {u"connect failed: error 5", u"connect failed: error 5"},
      {u"Login failed for PWD=out;Server=x", u"Login failed for PWD=***;Server=x"},
      {u"Login failed for user 'sa', pwd = s3cr3t", u"Login failed for user 'sa', pwd = ***"},
      {u"bad PWD={a;b}}c} end", u"bad PWD=*** end"},
      {u"Password='a;b' x", u"Password=*** x"},
      {u"Jet OLEDB:Database Password=zz;Mode=1", u"Jet OLEDB:Database Password=***;Mode=1"},
      {u"KeyStoreSecret=zz;AEKeyStoreClientSecret=yy", u"KeyStoreSecret=***;AEKeyStoreClientSecret=***"},
      {u"line one PWD=x\nline two", u"line one PWD=***\nline two"},
      {u"UID=sa;PWD=a;PWD=b", u"UID=sa;PWD=***;PWD=***"},
      {u"password reset for user=bob", u"password reset for user=bob"},
      {u"a=b=c", u"a=b=c"},
      {u"PWD=", u"PWD=***"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.text)));
    EXPECT_EQ(redactKeyValueSecrets(c.text), c.redacted);
  }
}

}  // namespace
}  // namespace quillmere::db
