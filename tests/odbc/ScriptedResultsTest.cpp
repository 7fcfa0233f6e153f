// The walk over several results of one command, through the real driver
// manager with the scripted driver of tests/odbc/driver standing in for a
// server's batch (SQLite's driver runs one statement per call). A script is
// the command text: results separated by '|' (count:N, none, rows:cols;row;
// row, error:TEXT).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "OdbcTestEnvironment.h"
#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "db/ResultTable.h"
#include "quillmere/Error.h"
#include "support/Printers.h"

#if QUILLMERE_HAVE_ODBC && defined(QUILLMERE_SCRIPT_ODBC_DRIVER)

namespace quillmere::db {
namespace {

std::unique_ptr<Provider> openScripted(TextView extra = {}) {
  return openOdbcProvider(ConnectionString::parse(Text(u"Driver={") + test::kScriptDriver + u"}" + Text(extra)));
}

// The rows of an answer as text: "a,b/1,x/2,y", or "null" when there is none.
std::string render(const ResultPtr& rows) {
  if (!rows) return "null";
  std::string out;
  for (std::size_t c = 0; c < rows->columnCount(); ++c) out += (c ? "," : "") + test::u8(rows->columnName(c));
  for (std::size_t r = 0; r < rows->rowCount(); ++r) {
    out += "/";
    for (std::size_t c = 0; c < rows->columnCount(); ++c) {
      Variant v = rows->value(r, c);
      out += c ? "," : "";
      out += v.isNull() ? "NULL" : v.type() == VarType::Text ? test::u8(v.text()) : std::to_string(v.int32());
    }
  }
  return out;
}

TEST(ScriptedResults, TheFirstResultWithColumnsIsTheAnswer) {
  struct {
    const char16_t* script;
    const char* answer;
  } cases[] = {
      {u"rows:a;1", "a/1"},
      {u"count:1|count:0|none|rows:a,b;1,x;2,y|count:4", "a,b/1,x/2,y"},
      {u"none|rows:a;7", "a/7"},                      // the first result is SQL_NO_DATA
      {u"count:2|rows:a", "a"},                       // columns but no row: an empty answer
      {u"rows:a;1|rows:b;2", "a/1"},                  // later results are read past, not returned
      {u"count:3|none|count:1", "null"},              // nothing with columns at all
      {u"none", "null"},
      {u"count:1|rows:a,b;NULL,NULL", "a,b/NULL,NULL"},
  };
  auto p = openScripted();
  for (const auto& c : cases) EXPECT_EQ(render(p->execute(c.script)), c.answer) << test::u8(c.script);
}

TEST(ScriptedResults, AFailureAnywhereInTheBatchIsRaised) {
  const char16_t* scripts[] = {
      u"error:refused at once",
      u"count:1|error:refused before the select|rows:a;1",
      u"count:1|rows:a;1|error:refused after the select",
  };
  auto p = openScripted();
  for (const char16_t* script : scripts) {
    try {
      p->execute(script);
      ADD_FAILURE() << "no error for " << test::u8(script);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kErrCommandFailed);
      EXPECT_NE(e.description().find(u"refused"), Text::npos) << e.what();
      EXPECT_NE(e.description().find(u"SQLSTATE 42000"), Text::npos) << e.what();
    }
  }
  EXPECT_EQ(render(p->execute(u"rows:a;5")), "a/5");
}

TEST(ScriptedResults, LongTextArrivesInPiecesWhole) {
  for (std::size_t length : {8190u, 8191u, 8192u, 20000u}) {
    std::string value(length, 'x');
    value.back() = 'y';
    auto p = openScripted();
    ResultPtr rows = p->execute(u"rows:t;" + fromUtf8(value));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->value(0, 0), Variant(fromUtf8(value))) << length;
  }
}

// A driver that repeats the connection string repeats its keys: the
// password's value goes by that structure, and every other word stays
// whole, also one that holds the password's letters.
TEST(ScriptedResults, AMessageRepeatingTheStringLosesOnlyThePassword) {
  try {
    openScripted(u";UID=pharm;PWD={Sekr3t;1};Fail={Login failed for pharm (UID=pharm;PWD={Sekr3t;1}}) Sekr}");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), kErrProviderFailure);
    EXPECT_NE(e.description().find(u"Login failed for pharm (UID=pharm;PWD=***) Sekr"), Text::npos) << e.what();
    EXPECT_NE(e.description().find(u"SQLSTATE 28000"), Text::npos) << e.what();
    EXPECT_EQ(e.description().find(u"Sekr3t"), Text::npos) << e.what();
  }
}

TEST(ScriptedResults, AnOpenTransactionIsRolledBackWhenTheConnectionCloses) {
  const auto journal = test::odbcTestSetup().directory / "journal.txt";
  std::filesystem::remove(journal);
  for (const char16_t* transaction : {u"0", u"1"}) {
    openScripted(u";OpenTransaction=" + Text(transaction) + u";Journal=" + fromUtf8(journal.string()))
        ->execute(u"count:1");
  }
  std::ifstream in(journal);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "disconnect\ndisconnect refused\nrollback\ndisconnect\n");
}

}  // namespace
}  // namespace quillmere::db

#endif
