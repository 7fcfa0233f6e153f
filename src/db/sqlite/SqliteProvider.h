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
  std::string pending;  // in the database's UTF-8, see TextCodec.h
  int parameterCount = 0;  // the highest ?N of the prepared statements
  bool complete() const noexcept { return pending.empty(); }
  bool readOnly() const noexcept;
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

  // A unit of work: a transaction of its own, or a savepoint inside the
  // transaction a client has begun. `write` takes the write lock first.
  enum class Unit { None, Transaction, Savepoint };
  Unit begin(bool write);
  void commit(Unit unit);
  void rollback(Unit unit) noexcept;

  // Fails the running statement with this text as the whole description;
  // the raise_error function of procedure bodies.
  void raise(std::string message) {
    raised_ = std::move(message);
    hasRaised_ = true;
  }

  [[noreturn]] void fail(std::int32_t number, TextView procedure, const char* context = nullptr);
  Statement prepareOne(const char* sql);

 private:
  void step(sqlite3_stmt* s, TextView procedure);
  void bindArguments(sqlite3_stmt* s, const ProcedureCall& call);
  void readRow(sqlite3_stmt* s, ResultTable& table);
  void prepareNext(Batch& batch, TextView procedure);

  sqlite3* db_;
  bool utf16_;
  bool readOnly_;
  std::string raised_;
  bool hasRaised_ = false;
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
  };
  Database& db_;
  Compiled& find(const ProcedureCall& call);
  bool hasProceduresTable() const;

  Statement lookup_;
  std::unordered_map<Text, std::unique_ptr<Compiled>> cache_;  // by name in lower case
  Text key_;
};

// Registers the functions procedure bodies may use (ProcedureHost.cpp).
void registerFunctions(Database& db);

}  // namespace quillmere::db::sqlite
