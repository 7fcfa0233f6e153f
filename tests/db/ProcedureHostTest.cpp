// The procedure host on a real database: what a call binds, runs, answers
// and refuses.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <regex>

#include "db/CommandText.h"
#include "db/Provider.h"
#include "db/ResultTable.h"
#include "quillmere/Error.h"
#include "support/ErrorOf.h"
#include "support/TestDatabase.h"

namespace quillmere::db {
namespace {

using test::TestDatabase;

class Host : public testing::Test {
 protected:
  explicit Host(std::string_view encoding = "UTF-8") : db(encoding) {}
  void SetUp() override { provider = openProvider(db.connectionString()); }

  ResultPtr run(TextView command) { return provider->execute(command); }
  // A built call, as the members send theirs: the provider takes its parts.
  ResultPtr run(const CommandText& command) { return provider->call(command); }

  // The single value of a one-row answer.
  template <class Command>
  Variant one(const Command& command) {
    auto rows = run(command);
    if (!rows) {
      ADD_FAILURE() << "no answer";
      return {};
    }
    EXPECT_EQ(rows->rowCount(), 1u);
    EXPECT_EQ(rows->columnCount(), 1u);
    return rows->rowCount() ? rows->value(0, 0) : Variant();
  }

  Error failure(TextView command) {
    try {
      run(command);
    } catch (const Error& e) {
      return e;
    }
    ADD_FAILURE() << "succeeded: " << toUtf8(command);
    return Error(0, {}, {});
  }

  std::int64_t count(const char16_t* table) {
    auto v = one(Text(u"SELECT count(*) FROM ") + table);
    return v.type() == VarType::Int32 ? v.int32() : -1;
  }

  TestDatabase db;
  std::unique_ptr<Provider> provider;
};

// Texts that quoting must carry unchanged, and that must not change which
// statement runs.
std::vector<Text> awkwardTexts() {
  std::vector<Text> v = {
      u"",
      u"plain",
      u"O'Brien",
      u"''",
      u"'",
      u"a,b , c",
      u"  leading and trailing  ",
      u"x','y",
      u"x'); DELETE FROM log; --",
      u"'; DROP TABLE procedures; SELECT '",
      u"' , 'second' , '",
      u"\\' OR 1=1 --",
      u"Ümlaut, 日本語, emoji \xD83D\xDE00",
      Text(u"embedded\0NUL", 12),
      Text(u"\0", 1),
      u"lone high \xD800 then text",
      u"lone low \xDC00",
      u"ends with a high surrogate \xDBFF",
      u"\xDC00\xD800 reversed pair",
      u"\r\n\t",
  };
  Text big;
  big.reserve(1 << 20);
  while (big.size() < (1u << 20)) big += u"quote ' and ''double'' , comma \xD800 ";
  v.push_back(std::move(big));
  return v;
}

// Equality without printing a megabyte on failure.
testing::AssertionResult sameText(const Variant& got, const Text& want) {
  if (got.type() != VarType::Text) return testing::AssertionFailure() << "not text: " << testing::PrintToString(got);
  if (got.text() == want) return testing::AssertionSuccess();
  const Text& g = got.text();
  std::size_t i = 0;
  while (i < g.size() && i < want.size() && g[i] == want[i]) ++i;
  return testing::AssertionFailure() << "differs at unit " << i << " (got " << g.size() << " units, want "
                                     << want.size() << "): " << testing::PrintToString(got);
}

class Quoting : public Host, public testing::WithParamInterface<const char*> {
 protected:
  Quoting() : Host(GetParam()) {}
};

TEST_P(Quoting, AnyTextArrivesInTheProcedureUnchanged) {
  db.exec("CREATE TABLE log(v TEXT, w TEXT)");
  db.procedure("Echo", "SELECT ?1 AS v");
  db.procedure("Store", "INSERT INTO log(v, w) VALUES(?1, ?2); SELECT v FROM log WHERE rowid = last_insert_rowid()");
  db.procedure("Same", "SELECT ?1 = ?2 AND ?1 = (SELECT v FROM log WHERE rowid = last_insert_rowid()) AS same");
  std::int64_t stored = 0;
  for (const Text& value : awkwardTexts()) {
    SCOPED_TRACE(testing::Message() << "value of " << value.size() << " units: "
                                    << testing::PrintToString(value.substr(0, 60)));
    EXPECT_TRUE(sameText(one(CommandText(u"Echo").text(value).str()), value));
    EXPECT_TRUE(sameText(one(CommandText(u"Echo").text(value)), value));
    EXPECT_TRUE(sameText(one(CommandText(u"Store").text(value).text(value).str()), value));
    ++stored;
    // Inside SQL the value compares equal to itself passed twice and to
    // what was stored: one value, not a look-alike.
    EXPECT_EQ(one(CommandText(u"Same").text(value).text(value).str()), Variant(1));
    EXPECT_EQ(one(CommandText(u"Same").text(value).text(value)), Variant(1));
    // The other forms the component writes.
    EXPECT_TRUE(sameText(one(CommandText(u"Echo").text(value).trailingBlank().str()), value));
    auto rows = run(CommandText(u"Store").text(value).text(value, u" , ").str());
    ++stored;
    ASSERT_TRUE(rows);
    EXPECT_TRUE(sameText(rows->value(0, 0), value));
  }
  EXPECT_EQ(count(u"log"), stored);
  EXPECT_EQ(count(u"procedures"), 3);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Quoting, testing::Values("UTF-8", "UTF-16le"),
                         [](const auto& info) { return info.param[4] == '8' ? "Utf8" : "Utf16"; });

// Every connection opened while it lives takes texts of at most kLimit
// bytes: SQLite refuses a longer argument as it would a gigabyte one.
class LengthLimit {
 public:
  static constexpr int kLimit = 4096;
  LengthLimit() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&lower)); }
  ~LengthLimit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&lower)); }

 private:
  static int lower(sqlite3* db, const char**, const void*) {
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLimit);
    return SQLITE_OK;
  }
};

TEST_P(Quoting, AnArgumentSqliteRefusesFailsTheWholeCall) {
  db.exec("CREATE TABLE log(v TEXT)");
  db.procedure("Store", "INSERT INTO log VALUES('before'); INSERT INTO log VALUES(?1); SELECT count(*) FROM log");
  LengthLimit limit;
  provider = openProvider(db.connectionString());
  const Text fits(LengthLimit::kLimit / 4, u'x');
  EXPECT_EQ(one(CommandText(u"Store").text(fits).str()), Variant(2));
  const Text tooLong(LengthLimit::kLimit + 1, u'x');
  const Error e = failure(CommandText(u"Store").text(tooLong).str());
  EXPECT_EQ(e.number(), kErrCommandFailed);
  EXPECT_NE(toUtf8(e.description()).find("Procedure 'Store' failed: argument 1 cannot be passed"), std::string::npos)
      << e.what();
  ASSERT_NE(e.cause(), nullptr);
  EXPECT_EQ(e.cause()->kind, ErrorCause::Kind::Refused);
  // Nothing of the call stays, the first statement included.
  EXPECT_EQ(count(u"log"), 2);
  EXPECT_EQ(one(u"SELECT count(*) FROM log WHERE v IS NULL"), Variant(0));
}

TEST_F(Host, StoredTextIsOrdinaryUtf8ForOtherPrograms) {
  db.exec("CREATE TABLE log(v TEXT)");
  db.procedure("Store", "INSERT INTO log VALUES(?1)");
  run(CommandText(u"Store").text(u"Ä日\xD83D\xDE00").str());
  EXPECT_EQ(one(u"SELECT hex(v) FROM log"), Variant(u"C384E697A5F09F9880"));
  EXPECT_EQ(one(u"SELECT length(v) FROM log"), Variant(3));
}

TEST_F(Host, TheFormsTheComponentSendsBindTheirArguments) {
  db.procedure("Four", "SELECT ?1 AS a, ?2 AS b, ?3 AS c, ?4 AS d, typeof(?2) AS tb");
  const struct {
    const char16_t* call;
    std::vector<Variant> row;
  } cases[] = {
      {u"Inventory.dbo.Four 'L','I' , 'ID', 'True'", {u"L", u"I", u"ID", u"True", u"text"}},
      {u"Inventory.dbo.Four 'ref' ,'user' ", {u"ref", u"user", Variant::null(), Variant::null(), u"text"}},
      {u"Inventory.dbo.Four 'id',-7", {u"id", -7, Variant::null(), Variant::null(), u"integer"}},
      {u"Inventory.dbo.Four 'x',2.5,NULL", {u"x", 2.5, Variant::null(), Variant::null(), u"real"}},
      {u"Inventory.dbo.Four 'x',9000000000", {u"x", std::int64_t{9000000000}, Variant::null(), Variant::null(), u"integer"}},
      {u"Inventory.dbo.Four", {Variant::null(), Variant::null(), Variant::null(), Variant::null(), u"null"}},
      {u"inventory.DBO.four '1'", {u"1", Variant::null(), Variant::null(), Variant::null(), u"null"}},
      {u"[Inventory].[dbo].[FOUR] '1'", {u"1", Variant::null(), Variant::null(), Variant::null(), u"null"}},
      {u"Inventory..Four '1'", {u"1", Variant::null(), Variant::null(), Variant::null(), u"null"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.call)));
    auto rows = run(c.call);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 1u);
    for (std::size_t col = 0; col < c.row.size(); ++col) EXPECT_EQ(rows->value(0, col), c.row[col]) << col;
  }
}

TEST_F(Host, RefusesWhatItCannotRunNamingTheFault) {
  db.procedure("Two", "SELECT ?1 AS a, ?2 AS b");
  db.procedure("None", "SELECT 1 AS a");
  db.procedure("Broken", "SELEC 1");
  db.procedure("Empty", "  -- nothing here\n");
  const struct {
    const char16_t* call;
    const char* says;
  } cases[] = {
      {u"Inventory.dbo.Two 'a','b','c'", "Procedure 'Two' takes 2 arguments; the call passes 3"},
      {u"Inventory.dbo.None 'a'", "Procedure 'None' takes 0 arguments; the call passes 1"},
      {u"Inventory.dbo.Empty 'a'", "Procedure 'Empty' takes 0 arguments; the call passes 1"},
      {u"Inventory.dbo.Missing 'a'", "Unknown procedure 'Missing'"},
      {u"Inventory.dbo.Two 'a", "Malformed procedure call to 'Two'"},
      {u"Inventory.dbo.Broken", "Procedure 'Broken' failed: near \"SELEC\": syntax error"},
      {u"select nosuch from tbInvSwitch", "no such column: nosuch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(Text(c.call)));
    const Error e = failure(c.call);
    EXPECT_EQ(e.number(), kErrCommandFailed);
    EXPECT_EQ(e.source(), u"Quillmere.SQLite");
    EXPECT_NE(toUtf8(e.description()).find(c.says), std::string::npos) << e.what();
  }
  // The connection stays usable after each of them.
  EXPECT_EQ(one(u"Inventory.dbo.None"), Variant(1));
}

TEST_F(Host, WithoutAProceduresTableNoProcedureIsKnown) {
  db.exec("DROP TABLE procedures");
  const Error e = failure(u"Inventory.dbo.Drug_Info 'a'");
  EXPECT_EQ(e.number(), kErrCommandFailed);
  EXPECT_NE(toUtf8(e.description()).find("Unknown procedure 'Drug_Info': the database has no procedures table"),
            std::string::npos)
      << e.what();
  db.exec("CREATE TABLE procedures(name TEXT PRIMARY KEY COLLATE NOCASE, body TEXT NOT NULL)");
  db.procedure("Drug_Info", "SELECT ?1 AS v");
  EXPECT_EQ(one(u"Inventory.dbo.Drug_Info 'a'"), Variant(u"a"));
}

// Another connection's commit holds the file (a rollback journal's
// exclusive lock) past the busy timeout: whichever way the call would have
// gone, it says the database is busy, not that it has no procedures, and
// runs once the lock is gone.
TEST_F(Host, ACallTheFileIsLockedAgainstSaysTheDatabaseIsBusy) {
  db.exec("CREATE TABLE log(v)");
  db.procedure("R", "SELECT count(*) AS v FROM log");
  db.procedure("W", "INSERT INTO log VALUES(?1)");
  const struct {
    const char* name;
    const char16_t* call;
    bool calledBefore;
    bool inSnapshot;
  } cases[] = {
      {"a reader's first call", u"Inventory.dbo.R", false, false},
      {"a reader called before", u"Inventory.dbo.R", true, false},
      {"a reader's first call in a read snapshot", u"Inventory.dbo.R", false, true},
      {"a reader called before in a read snapshot", u"Inventory.dbo.R", true, true},
      {"a writer's first call", u"Inventory.dbo.W 1", false, false},
      {"a writer called before", u"Inventory.dbo.W 2", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fresh = openProvider(db.connectionString() + u";Busy Timeout=0");
    if (c.calledBefore) fresh->execute(c.call);
    if (c.inSnapshot) fresh->beginReadSnapshot();
    db.exec("BEGIN EXCLUSIVE");
    const Error e = test::errorOf([&] { fresh->execute(c.call); });
    db.exec("ROLLBACK");
    EXPECT_EQ(toUtf8(e.description()).find("Unknown procedure"), std::string::npos) << e.what();
    EXPECT_TRUE(e.cause() && e.cause()->kind == ErrorCause::Kind::Busy) << e.what();
    EXPECT_NO_THROW(fresh->execute(c.call));
    fresh->endReadSnapshot();
  }
}

TEST_F(Host, TheLastStatementWithColumnsIsTheAnswer) {
  db.exec("CREATE TABLE counter(n INTEGER); INSERT INTO counter VALUES(0)");
  db.procedure("Bump",
               "SELECT 'not this' AS first;"
               "UPDATE counter SET n = n + ?1;"
               "SELECT n AS now, ?2 AS tag FROM counter;"
               "UPDATE counter SET n = n;");
  db.procedure("Quiet", "UPDATE counter SET n = 0");
  auto rows = run(u"Inventory.dbo.Bump 5,'x'");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->columnCount(), 2u);
  EXPECT_EQ(rows->columnName(0), u"now");
  EXPECT_EQ(rows->value(0, 0), Variant(5));
  EXPECT_EQ(rows->value(0, 1), Variant(u"x"));
  EXPECT_EQ(run(u"Inventory.dbo.Quiet"), nullptr);
  EXPECT_EQ(one(u"SELECT n FROM counter"), Variant(0));
}

TEST_F(Host, AFailingStatementRollsTheWholeCallBack) {
  db.exec("CREATE TABLE item(code TEXT PRIMARY KEY); INSERT INTO item VALUES('AMX500');"
          "CREATE TABLE issue(code TEXT NOT NULL REFERENCES item(code), qty INTEGER NOT NULL)");
  db.procedure("Issue",
               "INSERT INTO issue VALUES(?1, 1);"
               "SELECT raise_error('Unknown item') WHERE NOT EXISTS (SELECT 1 FROM item WHERE code = ?2);"
               "INSERT INTO issue VALUES(?1, ?3);"
               "SELECT count(*) AS n FROM issue");
  const struct {
    const char16_t* call;
    const char* says;
  } failing[] = {
      {u"Inventory.dbo.Issue 'AMX500','NOPE',2", "Unknown item"},        // refused by the body
      {u"Inventory.dbo.Issue 'AMX500','AMX500',NULL", "NOT NULL constraint failed"},  // third statement
      {u"Inventory.dbo.Issue 'NOPE','AMX500',2", "FOREIGN KEY constraint failed"},    // foreign keys are on
  };
  for (const auto& c : failing) {
    SCOPED_TRACE(testing::PrintToString(Text(c.call)));
    const Error e = failure(c.call);
    EXPECT_EQ(e.number(), kErrCommandFailed);
    EXPECT_NE(toUtf8(e.description()).find(c.says), std::string::npos) << e.what();
    EXPECT_EQ(count(u"issue"), 0);
  }
  // raise_error's text is the whole description.
  EXPECT_EQ(failure(u"Inventory.dbo.Issue 'AMX500','NOPE',2").description(), u"Unknown item");
  EXPECT_EQ(one(u"Inventory.dbo.Issue 'AMX500','AMX500',2"), Variant(2));
}

TEST_F(Host, PlainSqlOfSeveralStatementsIsOneUnitToo) {
  db.exec("CREATE TABLE t(x INTEGER NOT NULL)");
  EXPECT_EQ(failure(u"INSERT INTO t VALUES(1); INSERT INTO t VALUES(NULL)").number(), kErrCommandFailed);
  EXPECT_EQ(count(u"t"), 0);
  EXPECT_EQ(one(u"INSERT INTO t VALUES(1); INSERT INTO t VALUES(2); SELECT sum(x) FROM t"), Variant(3));
  // A single statement may control the transaction itself.
  run(u"BEGIN");
  run(u"INSERT INTO t VALUES(10)");
  run(u"ROLLBACK");
  EXPECT_EQ(count(u"t"), 2);
}

TEST_F(Host, TheSwitchQueryRunsAsTheComponentWritesIt) {
  db.setSwitch("88", 1);
  db.setSwitchNull("89");
  db.setSwitch("90", u"True");
  auto q = [](const char16_t* key) {
    return u"select isnull(KeyValue,0) as KeyValue from Inventory..tbInvSwitch where IDKey = '" + Text(key) + u"'";
  };
  auto rows = run(q(u"88"));
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->columnName(0), u"KeyValue");
  EXPECT_EQ(rows->value(0, 0), Variant(1));
  EXPECT_EQ(one(q(u"89")), Variant(0));
  EXPECT_EQ(one(q(u"90")), Variant(u"True"));
  rows = run(q(u"91"));
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->rowCount(), 0u);
  EXPECT_EQ(one(u"SELECT ISNULL (KeyValue, 7) FROM Inventory.dbo.tbInvSwitch WHERE IDKey = '89'"), Variant(7));
}

TEST_F(Host, AdaptationLeavesLiteralsAndOtherNamesAlone) {
  db.exec("CREATE TABLE \"Inventory..odd\"(v); INSERT INTO \"Inventory..odd\" VALUES('q');"
          "CREATE TABLE MyInventory(v); INSERT INTO MyInventory VALUES('m')");
  EXPECT_EQ(one(u"select 'Inventory..tbInvSwitch isnull(' as v"), Variant(u"Inventory..tbInvSwitch isnull("));
  EXPECT_EQ(one(u"select v from \"Inventory..odd\""), Variant(u"q"));
  EXPECT_EQ(one(u"select v from MyInventory -- Inventory..x\n"), Variant(u"m"));
  EXPECT_EQ(one(u"select x.v from MyInventory x where x.v isnull or 1"), Variant(u"m"));
  db.procedure("Sw", "SELECT isnull(KeyValue, 0) AS k FROM Inventory..tbInvSwitch WHERE IDKey = ?1");
  db.setSwitch("88", 3);
  EXPECT_EQ(one(u"Inventory.dbo.Sw '88'"), Variant(3));
}

TEST_F(Host, ValuesComeBackByTheirStoredType) {
  db.exec("CREATE TABLE v(x)");
  const struct {
    const char* insert;
    Variant value;
  } cases[] = {
      {"5", Variant(5)},
      {"-2147483648", Variant(std::int32_t{-2147483647 - 1})},
      {"2147483648", Variant(std::int64_t{2147483648})},
      {"-9223372036854775808", Variant(std::int64_t{INT64_MIN})},
      {"2.5", Variant(2.5)},
      {"1e300", Variant(1e300)},
      {"'text'", Variant(u"text")},
      {"''", Variant(u"")},
      {"'0012'", Variant(u"0012")},
      {"NULL", Variant::null()},
      {"x'00FF1a'", Variant(u"00FF1A")},
      {"x''", Variant(u"")},
      {"CAST('a' || char(0) || 'b' AS TEXT)", Variant(Text(u"a\0b", 3))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.insert);
    db.exec(std::string("DELETE FROM v; INSERT INTO v VALUES(") + c.insert + ")");
    EXPECT_EQ(one(u"SELECT x FROM v"), c.value);
  }
}

TEST_F(Host, BodiesChangedOrDroppedElsewhereTakeEffectOnTheNextCall) {
  db.procedure("P", "SELECT 'old' AS v");
  EXPECT_EQ(one(u"Inventory.dbo.P"), Variant(u"old"));
  db.procedure("P", "SELECT 'new' AS v");
  EXPECT_EQ(one(u"Inventory.dbo.P"), Variant(u"new"));
  // From reading to writing: the call takes the write lock it now needs.
  db.exec("CREATE TABLE log(v)");
  db.procedure("P", "INSERT INTO log VALUES(?1); INSERT INTO log VALUES(?1); SELECT count(*) AS v FROM log");
  EXPECT_EQ(one(u"Inventory.dbo.P 'w'"), Variant(2));
  db.exec("DELETE FROM procedures");
  EXPECT_NE(toUtf8(failure(u"Inventory.dbo.P").description()).find("Unknown procedure 'P'"), std::string::npos);
  db.procedure("p", "SELECT 'again' AS v");
  EXPECT_EQ(one(u"Inventory.dbo.P"), Variant(u"again"));
}

// A read-only body that has run unchanged is run again without looking it
// up while nothing in the file changes; every kind of change must still
// reach the next call, however many calls came before it.
TEST_F(Host, ARepeatedlyCalledBodySeesEveryChangeOnTheNextCall) {
  db.exec("CREATE TABLE t(v TEXT); INSERT INTO t VALUES('row')");
  auto warm = [&](const char16_t* call, const Variant& want) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(one(call), want);
  };
  db.procedure("R", "SELECT v || ?1 AS v FROM t");
  warm(u"Inventory.dbo.R '1'", Variant(u"row1"));
  db.procedure("R", "SELECT 'by another connection' AS v FROM t");
  warm(u"Inventory.dbo.R", Variant(u"by another connection"));
  // A body that reads no table takes no lock that would show a change.
  db.procedure("R", "SELECT 'constant' AS v");
  warm(u"Inventory.dbo.R", Variant(u"constant"));
  db.procedure("R", "SELECT 'constant, changed' AS v");
  warm(u"Inventory.dbo.R", Variant(u"constant, changed"));
  db.procedure("R", "SELECT v FROM t");
  warm(u"Inventory.dbo.R", Variant(u"row"));
  // Changed on this connection, inside a transaction it has not committed.
  run(u"BEGIN");
  run(u"UPDATE procedures SET body = 'SELECT ''uncommitted'' AS v FROM t' WHERE name = 'R'");
  EXPECT_EQ(one(u"Inventory.dbo.R"), Variant(u"uncommitted"));
  run(u"ROLLBACK");
  warm(u"Inventory.dbo.R", Variant(u"row"));
  run(u"UPDATE procedures SET body = 'SELECT ''this connection'' AS v FROM t' WHERE name = 'R'");
  warm(u"Inventory.dbo.R", Variant(u"this connection"));
  // The data the body reads, and an answer that becomes empty.
  db.procedure("R", "SELECT v FROM t");
  warm(u"Inventory.dbo.R", Variant(u"row"));
  db.exec("UPDATE t SET v = 'updated'");
  warm(u"Inventory.dbo.R", Variant(u"updated"));
  db.exec("DELETE FROM t");
  auto empty = [&](const char16_t* call) {
    for (int i = 0; i < 3; ++i) {
      auto rows = run(call);
      ASSERT_TRUE(rows);
      EXPECT_EQ(rows->rowCount(), 0u);
    }
  };
  empty(u"Inventory.dbo.R");
  // Empty answers warm too, and still see the next change.
  db.procedure("R", "SELECT 'after empty answers' AS v FROM procedures");
  warm(u"Inventory.dbo.R", Variant(u"after empty answers"));
  db.procedure("R", "SELECT 'none' AS v WHERE 0");
  empty(u"Inventory.dbo.R");
  db.procedure("R", "SELECT 'none, changed' AS v");
  warm(u"Inventory.dbo.R", Variant(u"none, changed"));
  db.exec("DELETE FROM procedures");
  EXPECT_NE(toUtf8(failure(u"Inventory.dbo.R").description()).find("Unknown procedure 'R'"), std::string::npos);
}

// Inside a reading member's snapshot the calls share one state of the
// file; whatever changed before a snapshot, or by a write inside it, reaches
// the calls after it however often the body ran before.
TEST_F(Host, EachSnapshotSeesTheStateItBeganInAndAWriteInsideIt) {
  db.exec("CREATE TABLE t(v TEXT); INSERT INTO t VALUES('row')");
  db.procedure("R", "SELECT v || ?1 AS v FROM t");
  auto inSnapshot = [&](const char16_t* call, const Variant& want) {
    provider->beginReadSnapshot();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(one(call), want) << toUtf8(call);
    provider->endReadSnapshot();
  };
  for (int i = 0; i < 2; ++i) inSnapshot(u"Inventory.dbo.R '1'", Variant(u"row1"));
  db.procedure("R", "SELECT 'by another connection' AS v FROM t");
  inSnapshot(u"Inventory.dbo.R", Variant(u"by another connection"));
  db.exec("UPDATE t SET v = 'updated'");
  db.procedure("R", "SELECT v FROM t");
  inSnapshot(u"Inventory.dbo.R", Variant(u"updated"));

  provider->beginReadSnapshot();
  EXPECT_EQ(one(u"Inventory.dbo.R"), Variant(u"updated"));
  run(u"UPDATE t SET v = 'written inside'");
  EXPECT_EQ(one(u"Inventory.dbo.R"), Variant(u"written inside"));
  run(u"UPDATE procedures SET body = 'SELECT ''body written inside'' AS v FROM t' WHERE name = 'R'");
  EXPECT_EQ(one(u"Inventory.dbo.R"), Variant(u"body written inside"));
  EXPECT_EQ(one(u"Inventory.dbo.R"), Variant(u"body written inside"));
  provider->endReadSnapshot();
}

TEST_F(Host, ABodyMayUseATableThatItCreates) {
  db.procedure("Tmp",
               "CREATE TEMP TABLE IF NOT EXISTS scratch(x);"
               "DELETE FROM scratch;"
               "INSERT INTO scratch VALUES(?1), (?1 * 2);"
               "SELECT sum(x) AS s FROM scratch");
  EXPECT_EQ(one(u"Inventory.dbo.Tmp 2"), Variant(6));
  EXPECT_EQ(one(u"Inventory.dbo.Tmp 5"), Variant(15));
  EXPECT_EQ(failure(u"Inventory.dbo.Tmp 1,2").number(), kErrCommandFailed);
}

TEST_F(Host, GetdateIsTheLocalTimeAsText) {
  auto rows = run(u"SELECT getdate() AS g, abs(julianday(getdate()) - julianday('now', 'localtime')) * 86400 < 2 AS near");
  ASSERT_TRUE(rows);
  const Variant g = rows->value(0, 0);
  ASSERT_EQ(g.type(), VarType::Text);
  EXPECT_TRUE(std::regex_match(toUtf8(g.text()), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << toUtf8(g.text());
  EXPECT_EQ(rows->value(0, 1), Variant(1));
}

// A statement writes its next answer into the table of its last one once
// nobody reads that any more; an answer still held must keep its rows, a
// long answer must not be kept for reuse, and a failed call must not leave
// rows behind in the next.
TEST_F(Host, AnAnswerStillHeldKeepsItsRowsWhenTheStatementAnswersAgain) {
  db.procedure("Rows", "SELECT v, v || '-' || v AS w FROM (SELECT ?1 AS v UNION ALL SELECT ?1 || 'x' WHERE ?2 = '2')");
  ResultPtr first = run(u"Inventory.dbo.Rows 'first-and-long-enough-to-show','1'");
  ResultPtr second = run(u"Inventory.dbo.Rows 'second','2'");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->rowCount(), 1u);
  EXPECT_EQ(first->value(0, 1), Variant(u"first-and-long-enough-to-show-first-and-long-enough-to-show"));
  EXPECT_EQ(second->rowCount(), 2u);
  EXPECT_EQ(second->value(1, 0), Variant(u"secondx"));
  const std::weak_ptr<const ResultTable> secondTable = second;
  second.reset();
  ResultPtr third = run(u"Inventory.dbo.Rows 'third','1'");
  ASSERT_TRUE(third);
  EXPECT_EQ(third, secondTable.lock());  // reused, and refilled from its start
  EXPECT_EQ(third->rowCount(), 1u);
  EXPECT_EQ(third->value(0, 1), Variant(u"third-third"));
  EXPECT_EQ(first->value(0, 0), Variant(u"first-and-long-enough-to-show"));

  third.reset();
  const Text big(300, u'b');  // more text than an answer holds inside itself
  ResultPtr large = run(u"Inventory.dbo.Rows '" + big + u"','1'");
  ASSERT_TRUE(large);
  const std::weak_ptr<const ResultTable> largeTable = large;
  large.reset();
  EXPECT_TRUE(largeTable.expired());  // not held on for the next answer
  ResultPtr after = run(u"Inventory.dbo.Rows 'small','1'");
  EXPECT_EQ(after->value(0, 0), Variant(u"small"));
  after.reset();

  db.procedure("Half",
               "SELECT CASE WHEN ?1 = 'bad' AND n = 2 THEN raise_error('refused') ELSE ?1 END AS v "
               "FROM (SELECT 1 AS n UNION ALL SELECT 2 AS n)");
  EXPECT_EQ(run(u"Inventory.dbo.Half 'ok'")->rowCount(), 2u);
  EXPECT_THROW(run(u"Inventory.dbo.Half 'bad'"), Error);
  ResultPtr again = run(u"Inventory.dbo.Half 'fine'");
  ASSERT_EQ(again->rowCount(), 2u);
  EXPECT_EQ(again->value(1, 0), Variant(u"fine"));
}

TEST_F(Host, ManyDistinctPlainCommandsStayCorrect) {
  // More texts than the statement cache holds, then the first ones again.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 150; ++i) {
      const Text sql = u"SELECT " + fromUtf8(std::to_string(i)) + u" AS v";
      ASSERT_EQ(one(sql), Variant(i));
    }
  }
}

}  // namespace
}  // namespace quillmere::db
