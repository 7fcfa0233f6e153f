// Which provider a connection string opens, and how the embedded one opens
// its file.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "db/Provider.h"
#include "db/ResultTable.h"
#include "db/sqlite/NetworkFileSystem.h"
#include "quillmere/Error.h"
#include "support/TestDatabase.h"

namespace quillmere::db {
namespace {

using test::TempDirectory;
using test::TestDatabase;

Error openFailure(const Text& cs) {
  try {
    openProvider(cs);
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "opened: " << toUtf8(cs);
  return Error(0, {}, {});
}

Text pathText(const std::filesystem::path& p) { return p.u16string(); }

Variant scalar(Provider& p, TextView sql) {
  auto rows = p.execute(sql);
  if (!rows || rows->rowCount() != 1) {
    ADD_FAILURE() << "no single row for " << toUtf8(sql);
    return {};
  }
  return rows->value(0, 0);
}

TEST(ProviderSelect, RefusesStringsItDoesNotKnowWithoutShowingThePassword) {
  TempDirectory dir;
  const Text missing = pathText(dir.path() / "Typo.db");
  const struct {
    Text cs;
    const char16_t* source;
    const char* says;
  } cases[] = {
      {u"", u"Quillmere.Connection", "empty"},
      {u" ; ", u"Quillmere.Connection", "empty"},
      {u"Provider=Jet;Password=s3cret", u"Quillmere.Connection", "Provider=Jet;Password=***"},
      {u"Data Source=x.db;Pwd=s3cret", u"Quillmere.Connection", "names no provider"},
      {u"Password=s3cret;SQLite", u"Quillmere.Connection", "malformed"},
      {u"Provider=SQLite;Password=s3cret", u"Quillmere.SQLite", "no Data Source"},
      {u"Provider=SQLite;Data Source=;Password=s3cret", u"Quillmere.SQLite", "no Data Source"},
      {u"Provider=SQLite;Data Source=" + missing + u";Password=s3cret", u"Quillmere.SQLite", "database file not found"},
      {u"Provider=SQLite;Data Source=" + missing + u";Mode=ReadOnly;Create=Yes", u"Quillmere.SQLite", "database file not found"},
      {u"Provider=SQLite;Data Source=" + missing + u";Mode=Sideways", u"Quillmere.SQLite", "Unknown Mode"},
      {u"Provider=SQLite;Data Source=" + pathText(dir.path()), u"Quillmere.SQLite", "Cannot open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.cs));
    const Error e = openFailure(c.cs);
    EXPECT_EQ(e.number(), kErrProviderFailure);
    EXPECT_EQ(e.source(), c.source);
    EXPECT_NE(toUtf8(e.description()).find(c.says), std::string::npos) << e.what();
    EXPECT_EQ(toUtf8(e.description()).find("s3cret"), std::string::npos) << e.what();
  }
  // A mistyped path created nothing.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Typo.db"));
}

TEST(ProviderSelect, SqlServerStringsGoToOdbc) {
  const Text strings[] = {
      u"Driver={No Such Driver};Server=db;UID=sa;PWD=s3cret",
      u"DSN=NoSuchDsn;UID=sa;PWD=s3cret",
      u"Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Initial Catalog=Inventory;User ID=sa;Password=s3cret",
      u"Provider=sqlncli11;Data Source=127.0.0.1,1;Password=s3cret",
      u"Provider=MSOLEDBSQL19;Data Source=127.0.0.1,1;Password=s3cret",
  };
  for (const Text& cs : strings) {
    SCOPED_TRACE(toUtf8(cs));
    // No server listens there: the ODBC provider (or its absence) refuses,
    // but the string was recognised.
    const Error e = openFailure(cs);
    EXPECT_EQ(e.number(), kErrProviderFailure);
    EXPECT_EQ(toUtf8(e.description()).find("names no provider"), std::string::npos) << e.what();
    EXPECT_EQ(toUtf8(e.description()).find("s3cret"), std::string::npos) << e.what();
  }
}

TEST(ProviderSelect, OpensTheEmbeddedDatabaseWhateverTheKeywordCase) {
  TestDatabase db;
  db.setSwitch("88", 1);
  const Text path = pathText(db.path());
  for (const Text& cs : {db.connectionString(), u"provider=sqlite;data source=" + path,
                         u" PROVIDER = SQLite ; DATA SOURCE = {" + path + u"} ; Password=ignored"}) {
    SCOPED_TRACE(toUtf8(cs));
    auto p = openProvider(cs);
    EXPECT_EQ(scalar(*p, u"SELECT KeyValue FROM tbInvSwitch"), Variant(1));
  }
}

TEST(ProviderSelect, CreatesADatabaseOnlyWhenAsked) {
  TempDirectory dir;
  const Text path = pathText(dir.path() / "New.db");
  auto p = openProvider(u"Provider=SQLite;Data Source=" + path + u";Create=Yes");
  p->execute(u"CREATE TABLE t(x); INSERT INTO t VALUES(42)");
  p.reset();
  EXPECT_EQ(scalar(*openProvider(u"Provider=SQLite;Data Source=" + path), u"SELECT x FROM t"), Variant(42));
}

TEST(ProviderSelect, MemoryDatabasesAndUris) {
  auto own = openProvider(u"Provider=SQLite;Data Source=:memory:");
  own->execute(u"CREATE TABLE t(x)");
  EXPECT_EQ(scalar(*own, u"SELECT count(*) FROM t"), Variant(0));

  // A shared in-memory database is seen by every connection that names it.
  const Text shared = u"Provider=SQLite;Data Source=file:quillmere_select_test?mode=memory&cache=shared";
  auto a = openProvider(shared);
  auto b = openProvider(shared);
  a->execute(u"CREATE TABLE t(x); INSERT INTO t VALUES('seen')");
  EXPECT_EQ(scalar(*b, u"SELECT x FROM t"), Variant(u"seen"));

  TestDatabase db;
  db.setSwitch("88", 5);
  auto uri = openProvider(u"Provider=SQLite;Data Source=file:" + pathText(db.path()));
  EXPECT_EQ(scalar(*uri, u"SELECT KeyValue FROM tbInvSwitch"), Variant(5));
  TempDirectory dir;
  const Error e = openFailure(u"Provider=SQLite;Data Source=file:" + pathText(dir.path() / "Typo.db"));
  EXPECT_EQ(e.number(), kErrProviderFailure);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Typo.db"));
}

TEST(ProviderSelect, ReadOnlyModeRefusesWrites) {
  TestDatabase db;
  db.setSwitch("88", 1);
  db.procedure("Read", "SELECT KeyValue FROM tbInvSwitch WHERE IDKey = ?1");
  db.procedure("Write", "UPDATE tbInvSwitch SET KeyValue = 0; SELECT 1");
  auto p = openProvider(db.connectionString() + u";Mode=ReadOnly");
  EXPECT_EQ(scalar(*p, u"SELECT KeyValue FROM tbInvSwitch"), Variant(1));
  EXPECT_EQ(scalar(*p, u"Inventory.dbo.Read '88'"), Variant(1));
  for (const char16_t* write : {u"UPDATE tbInvSwitch SET KeyValue = 0", u"Inventory.dbo.Write"}) {
    SCOPED_TRACE(toUtf8(write));
    try {
      p->execute(write);
      ADD_FAILURE() << "wrote";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), kErrCommandFailed);
      EXPECT_NE(toUtf8(e.description()).find("readonly"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(scalar(*p, u"Inventory.dbo.Read '88'"), Variant(1));
}

TEST(ProviderSelect, BusyTimeoutIsAWholeNumberOfMilliseconds) {
  TestDatabase db;
  for (const char16_t* ms : {u"0", u"250", u"60000"}) {
    EXPECT_NO_THROW(openProvider(db.connectionString() + u";Busy Timeout=" + ms)) << toUtf8(ms);
  }
  for (const char16_t* ms : {u"", u"-1", u"5s", u"2.5", u"99999999999", u"0x10"}) {
    const Error e = openFailure(db.connectionString() + u";Busy Timeout=" + ms);
    EXPECT_EQ(e.number(), kErrProviderFailure);
    EXPECT_EQ(toUtf8(e.description()), "Busy Timeout must be a whole number of milliseconds: '" + toUtf8(ms) + "'");
  }
}

// The filesystem type every path reports while it lives, as statfs would
// on a share of that type.
class FileSystemType {
 public:
  explicit FileSystemType(std::uint64_t type) {
    current_ = type;
    sqlite::setFileSystemTypeProbe([](const std::filesystem::path&) -> std::optional<std::uint64_t> { return current_; });
  }
  ~FileSystemType() { sqlite::setFileSystemTypeProbe(nullptr); }

 private:
  static inline std::uint64_t current_ = 0;
};

TEST(ProviderSelect, ADatabaseOnANetworkFilesystemOpensOnlyToRead) {
  TestDatabase db;
  db.setSwitch("88", 1);
  const struct {
    std::uint64_t type;
    const char* name;  // empty: a local filesystem
  } cases[] = {
      {0x6969, "nfs"},  {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"}, {0x517B, "smb"},
      {0xEF53, ""},  // ext4
      {0x01021994, ""},  // tmpfs
      {0x65735546, ""},  // FUSE, which local filesystems use too
  };
  TempDirectory dir;
  const Text missing = u"Provider=SQLite;Create=Yes;Data Source=" + pathText(dir.path() / "new.db");
  const Text uri = u"Provider=SQLite;Data Source=file:" + pathText(db.path()) + u"?cache=private";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileSystemType type(c.type);
    for (const Text& cs : {db.connectionString(), uri, missing}) {
      if (!*c.name) {
        EXPECT_NO_THROW(openProvider(cs)) << toUtf8(cs);
        continue;
      }
      const Error e = openFailure(cs);
      EXPECT_EQ(e.number(), kErrProviderFailure);
      const std::string says = toUtf8(e.description());
      EXPECT_NE(says.find("is on a network filesystem (" + std::string(c.name) + ")"), std::string::npos) << says;
      EXPECT_NE(says.find("use SQL Server for several workstations"), std::string::npos) << says;
    }
    EXPECT_EQ(std::filesystem::exists(dir.path() / "new.db"), !*c.name) << "created on the share";
    std::filesystem::remove(dir.path() / "new.db");
    auto reader = openProvider(db.connectionString() + u";Mode=ReadOnly");
    EXPECT_EQ(scalar(*reader, u"SELECT KeyValue FROM tbInvSwitch"), Variant(1));
  }
  // In memory there is no file to ask about.
  FileSystemType nfs(0x6969);
  EXPECT_NO_THROW(openProvider(u"Provider=SQLite;Data Source=:memory:"));
}

TEST(ProviderSelect, AFileThatIsNotADatabaseFailsTheOpen) {
  TempDirectory dir;
  const auto file = dir.path() / "notes.txt";
  std::ofstream(file) << "These are not the tables you are looking for.\n";
  const Error e = openFailure(u"Provider=SQLite;Data Source=" + pathText(file));
  EXPECT_EQ(e.number(), kErrProviderFailure);
  EXPECT_NE(toUtf8(e.description()).find("not a database"), std::string::npos) << e.what();
}

TEST(ProviderSelect, TwoConnectionsOnOneFileWaitForEachOther) {
  TestDatabase db;
  db.exec("CREATE TABLE t(x)");
  db.procedure("Add", "SELECT count(*) FROM t; INSERT INTO t VALUES(?1); SELECT count(*) AS n FROM t");
  auto first = openProvider(db.connectionString());
  auto second = openProvider(db.connectionString());
  first->execute(u"BEGIN IMMEDIATE");
  first->execute(u"INSERT INTO t VALUES(0)");
  std::exception_ptr failed;
  std::thread writer([&] {
    try {
      second->execute(u"Inventory.dbo.Add 2");
    } catch (...) {
      failed = std::current_exception();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  first->execute(u"COMMIT");
  writer.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(scalar(*first, u"SELECT group_concat(x) FROM t"), Variant(u"0,2"));
}

}  // namespace
}  // namespace quillmere::db
