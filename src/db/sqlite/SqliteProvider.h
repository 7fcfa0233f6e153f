// The embedded SQLite provider: its pieces, shared by the provider, the
// procedure host and their tests.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/Provider.h"
#include "db/ResultTable.h"
#include "db/sqlite/CallText.h"
#include "quillmere/Text.h"

namespace quillmere::db::sqlite {

inline constexpr char16_t kSqliteSource[] = u"Quillmere.SQLite";

// The settings of every connection, chosen by measurement (bench/README.md).
// Reads come from the file mapped into memory rather than copied through
// the page cache (SQLite maps at most 2 GB, and a 32-bit process keeps its
// address space for itself); the cache holds what a statement writes and
// the sorter's pages. Neither changes the file, so any database takes them.
// Each connection is used by the one thread that opened it (the module data
// is per thread), so SQLite's own mutex around each call is not needed.
inline constexpr const char* kConnectionPragmas = sizeof(void*) >= 8
                                                      ? "PRAGMA mmap_size = 2147418112; PRAGMA cache_size = -8192"
                                                      : "PRAGMA mmap_size = 268435456; PRAGMA cache_size = -8192";
inline constexpr int kConnectionOpenFlags = SQLITE_OPEN_NOMUTEX;

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The statements of one command text or procedure body, prepared once and
// reused. A statement that cannot be prepared before the ones before it
// have run (it names a table that an earlier statement creates) stays in
// `pending` as text and is prepared when its turn comes.
struct Batch {
  std::vector<Statement> statements;
  // The column names of each statement's answers, made once: valid while
  // SQLite has not prepared the statement again (a schema change may give
  // it other columns).
  struct Columns {
    ColumnNamesPtr names;
    int reprepared = -1;
    // The last answer, while it held everything inline: once its readers
    // have let it go, the next answer is written into it instead of a new
    // table (a lookup's statement answers once per lookup).
    std::shared_ptr<ResultTable> spare;
  };
  std::vector<Columns> columns;
  std::string pending;  // in the database's UTF-8, see TextCodec.h
  int parameterCount = 0;  // the highest ?N of the prepared statements
  // Whether a prepared statement may write: its program is fixed by its
  // text, and SQLite preparing it again after a schema change keeps that.
  bool writes = false;
  // Whether the first statement reads the database file (its program
  // begins a read transaction): -1 until asked.
  int firstReadsFile = -1;
  bool complete() const noexcept { return pending.empty(); }
  bool readOnly() const noexcept { return complete() && !writes; }
  // Takes a statement just prepared as the batch's next.
  void add(sqlite3_stmt* s);
};

// One open database with the state a call needs. Owned by the provider.
class Database {
 public:
  Database(sqlite3* db, bool utf16) noexcept
      : db_(db), utf16_(utf16), readOnly_(sqlite3_db_readonly(db, "main") == 1) {}
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* handle() const noexcept { return db_; }

  // Prepares as much of sql as can be prepared now.
  void compile(TextView sql, Batch& out);

  // Runs every statement of the batch with the call's arguments bound
  // (none for plain SQL) and returns the rows of the last statement that
  // has columns. The batch runs as one unit: any failure rolls all of it
  // back. `procedure` names the procedure in messages (empty for plain
  // SQL). With inUnit the caller has begun the unit and ends it.
  ResultPtr run(Batch& batch, const ProcedureCall* call, TextView procedure, bool inUnit = false);

  // What the connection has seen of the file: SQLite's data version
  // (moved by every commit, this connection's or another's) and this
  // connection's count of changed rows (moved inside a transaction too).
  struct Snapshot {
    unsigned int dataVersion = 0;
    long long changes = -1;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
  };
  Snapshot snapshot() const noexcept;

  // Runs a batch of one read-only statement on its own, when the database
  // is still as `seen` as of the statement's read of the file; answers
  // false, having run nothing that counts, when it is not, and whenever
  // the first step proves nothing about the file (a failure, a statement
  // that reads no table), so that the caller's full path runs it.
  bool runIfUnchanged(Batch& batch, const ProcedureCall& call, TextView procedure, const Snapshot& seen,
                      ResultPtr& out);

  // A unit of work: a transaction of its own, or a savepoint inside the
  // transaction a client has begun. `write` takes the write lock first.
  enum class Unit { None, Transaction, Savepoint };
  Unit begin(bool write);
  void commit(Unit unit);
  void rollback(Unit unit) noexcept;

  // The snapshot of a reading member (Connection::ReadSnapshot). While it is
  // wanted, the first command that only reads begins a transaction, which
  // the end of the snapshot, or a command that writes, commits.
  void wantReadSnapshot(bool on) noexcept {
    snapshotWanted_ = on;
    if (!on) leaveReadSnapshot();
  }
  bool readSnapshotWanted() const noexcept { return snapshotWanted_; }
  // Begins the snapshot's transaction unless it is open already; false
  // when a client's own transaction is open, whose view the commands keep.
  bool enterReadSnapshot();
  void leaveReadSnapshot() noexcept;

  // Fails the running statement with this text as the whole description;
  // the raise_error function of procedure bodies.
  void raise(std::string message) {
    raised_ = std::move(message);
    hasRaised_ = true;
  }

  [[noreturn]] void fail(std::int32_t number, TextView procedure, const char* context = nullptr);
  Statement prepareOne(const char* sql);

 private:
  bool firstReadsFile(Batch& batch);
  // The state of the file that the statement just stepped (its step's
  // result rc) has read; none (changes -1) when the step proves nothing
  // about the file.
  Snapshot stateRead(Batch& batch, int rc);
  void step(sqlite3_stmt* s, TextView procedure);
  void bindArguments(sqlite3_stmt* s, const ProcedureCall& call, TextView procedure);
  // The rare paths of a command, kept out of line so that the usual one
  // stays on few of the processor's cache lines.
  [[noreturn, gnu::cold, gnu::noinline]] void failArgument(int position, TextView procedure);
  [[noreturn, gnu::cold, gnu::noinline]] static void tooManyArguments(TextView procedure, int takes,
                                                                       std::size_t passed);
  [[gnu::noinline]] static ColumnNamesPtr columnsOf(sqlite3_stmt* s);
  void readRow(sqlite3_stmt* s, ResultTable& table);
  void readUtf8Row(sqlite3_stmt* s, int columns, ResultTable& table);
  void appendHex(sqlite3_stmt* s, int column, ResultTable& table);
  void prepareNext(Batch& batch, TextView procedure);
  void encodeArguments(const ProcedureCall& call);
  std::shared_ptr<ResultTable> newAnswer(Batch& batch, std::size_t statement);
  [[gnu::noinline]] std::shared_ptr<ResultTable> freshAnswer(Batch& batch, std::size_t statement);
  void keepSpare(Batch& batch, std::size_t statement, const std::shared_ptr<ResultTable>& answer) noexcept;
  void collect(sqlite3_stmt* s, int rc, ResultTable* into, TextView procedure);

  sqlite3* db_;
  bool utf16_;
  bool readOnly_;
  std::string raised_;
  bool hasRaised_ = false;
  bool snapshotWanted_ = false;
  bool inSnapshot_ = false;  // the transaction open is the snapshot's
  Snapshot held_;  // the state the snapshot's transaction reads, once known
  Statement control_[7];
  // Reused per call: the text arguments in the database's UTF-8, and the
  // decoded text of a column.
  std::string argBytes_;
  std::vector<std::size_t> argOffsets_;
  Text cell_;
};

// Runs procedure calls against the procedures table.
class ProcedureHost {
 public:
  explicit ProcedureHost(Database& db);
  ResultPtr call(const ProcedureCall& call);

 private:
  struct Compiled {
    std::string body;  // as stored, to notice a changed body
    Batch batch;
    // Set after a call that looked the body up and ran it read-only on
    // its own: while the database stays as it was then, the body is still
    // the stored one and the next call may skip the lookup.
    Database::Snapshot current;
  };
  Database& db_;
  Compiled& find(const ProcedureCall& call);
  bool callInSnapshot(const ProcedureCall& call, Compiled* known, ResultPtr& out);
  // The call looked up and run as a unit of its own (the way of a body
  // that writes, or one not run since it changed), out of line: a lookup's
  // calls nearly always take one of the shortcuts before it.
  [[gnu::noinline]] ResultPtr callInUnit(const ProcedureCall& call, Compiled* compiled);
  void lockForClientTransaction(const ProcedureCall& call, const Compiled* compiled);
  bool hasProceduresTable() const;

  [[gnu::noinline]] Compiled* known(TextView name);
  // known's search of the whole cache, out of line: a lookup's procedures
  // are nearly always among the recent ones.
  [[gnu::noinline]] Compiled* cached(TextView name);
  void setKey(TextView name);
  void forgetRecent() noexcept;

  Statement lookup_;
  Statement writeLock_;
  std::unordered_map<Text, std::unique_ptr<Compiled>> cache_;  // by name in lower case
  Text key_;
  // The procedures called last, by the name exactly as called: a lookup
  // calls the same few over and over. Emptied whenever cache_ changes.
  struct Recent {
    Text name;
    Compiled* compiled = nullptr;
  };
  Recent recent_[8];
  std::size_t nextRecent_ = 0;
};

// Registers the functions procedure bodies may use (ProcedureHost.cpp).
void registerFunctions(Database& db);

}  // namespace quillmere::db::sqlite
