// The procedure host: stored procedures for a database that has none.
//
// A procedure lives in the database as a row of
//   procedures(name TEXT PRIMARY KEY COLLATE NOCASE, body TEXT NOT NULL)
// whose body is SQLite SQL, one statement or several, reading its arguments
// as the numbered parameters ?1..?n. A call binds the call's literals to
// those parameters by position (text as text, a whole number as integer,
// any other number as real); a parameter the call leaves out is NULL, as a
// T-SQL parameter with a NULL default would be, and a call with more
// arguments than the body's highest ?n is refused. The whole call is one
// unit: if any statement fails, nothing of it stays. The rows of the last
// statement that has columns are the answer.
//
// Bodies are adapted like every command (SqlDialect.h: "Inventory.." and
// "Inventory.dbo." dropped, isnull(a, b) works), and may use, besides
// SQLite's own functions:
//
//   isnull(a, b)      a, or b when a is NULL (ISNULL of T-SQL).
//   raise_error(msg)  fails the call with msg, exactly, as the error's
//                     description. A procedure refuses input with it:
//                       SELECT raise_error('Unknown item')
//                        WHERE NOT EXISTS (SELECT 1 FROM tbDrug WHERE Code = ?1);
//                     Evaluated per row, so the WHERE decides.
//   getdate()         the current local date and time as text,
//                     'YYYY-MM-DD HH:MM:SS' (GETDATE of T-SQL).
//
// A procedure is prepared on its first call and kept per connection; the
// stored body is compared on every call, so a body changed by another
// connection takes effect on the next call. A read-only body of a single
// statement called outside a client's transaction skips that lookup while
// the file is unchanged: SQLite's data version moves with every commit, by
// this connection or another, and the count of changed rows with every
// change of this one, and both are read once the body's statement has
// begun its read of the file (an empty answer included). Any change sends
// the next call the full way (the lookup and the body in one transaction),
// so the answer is the one the stored body gives, exactly as without the
// shortcut.
//
// A call counts as a writer only when its body writes, its first call on a
// connection included: a reader never waits for the write lock, and a
// writer takes it before it looks up the body it runs.
//
// Inside a reading member's snapshot (Connection::ReadSnapshot) the calls
// share one read transaction: a read-only body runs in it as it is, a body
// that writes ends the snapshot first and runs as its own unit.
#include <ctime>

#include "core/Dates.h"
#include "db/sqlite/SqlDialect.h"
#include "db/sqlite/SqliteProvider.h"
#include "db/sqlite/TextCodec.h"
#include "quillmere/Error.h"

namespace quillmere::db::sqlite {
namespace {

void raiseError(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* db = static_cast<Database*>(sqlite3_user_data(ctx));
  const auto* text = sqlite3_value_text(argv[0]);
  std::string msg = text ? std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_value_bytes(argv[0])))
                         : std::string("The procedure refused the call");
  sqlite3_result_error(ctx, msg.data(), static_cast<int>(msg.size()));
  db->raise(std::move(msg));
}

void getDate(sqlite3_context* ctx, int, sqlite3_value**) {
  const std::tm local = core::localNow();
  char buf[32];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  sqlite3_result_text(ctx, buf, static_cast<int>(n), SQLITE_TRANSIENT);
}

// Another connection holds the file past the busy timeout: it is there,
// and neither its schema nor its bodies can be read until it is let go.
bool lockedOut(int rc) noexcept {
  rc &= 0xFF;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

[[noreturn]] void noProceduresTable(const ProcedureCall& call) {
  throw Error(kErrCommandFailed, kSqliteSource,
              u"Unknown procedure '" + Text(call.name) + u"': the database has no procedures table");
}

}  // namespace

void registerFunctions(Database& db) {
  // Neither is deterministic: SQLite would otherwise evaluate a constant
  // call once, before the WHERE clause that guards it.
  sqlite3_create_function_v2(db.handle(), "raise_error", 1, SQLITE_UTF8, &db, raiseError, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db.handle(), "getdate", 0, SQLITE_UTF8, nullptr, getDate, nullptr, nullptr,
                             nullptr);
}

ProcedureHost::ProcedureHost(Database& db) : db_(db) {}

// The lookup and the body run in one transaction: the body is then the one
// that was looked up, and the file is locked once per call, not twice.
// Procedure names are found ignoring letter case, as SQL Server's are.
void ProcedureHost::setKey(TextView name) {
  key_.assign(name);
  for (auto& c : key_) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
}

// The compiled procedure of that name, if it has been looked up. One loop,
// not unrolled: unrolled and inlined at both calls it was sixteen copies of
// the comparison, and a lookup's five procedures ran through most of them.
ProcedureHost::Compiled* ProcedureHost::known(TextView name) {
#pragma GCC unroll 1
  for (const Recent& r : recent_) {
    if (r.compiled && sameUnits(r.name, name)) return r.compiled;
  }
  return cached(name);
}

ProcedureHost::Compiled* ProcedureHost::cached(TextView name) {
  setKey(name);
  const auto it = cache_.find(key_);
  if (it == cache_.end()) return nullptr;
  Recent& r = recent_[nextRecent_++ % std::size(recent_)];
  r.name = name;
  r.compiled = it->second.get();
  return r.compiled;
}

ResultPtr ProcedureHost::call(const ProcedureCall& call) {
  Compiled* compiled = known(call.name);
  if (db_.readSnapshotWanted()) {
    ResultPtr result;
    if ((!compiled || compiled->batch.readOnly()) && callInSnapshot(call, compiled, result)) return result;
    // A writer keeps its own unit: the reads after it see what it wrote.
    db_.leaveReadSnapshot();
    compiled = known(call.name);  // the lookup may have added it
  }
  if (compiled && sqlite3_get_autocommit(db_.handle())) {
    Compiled& procedure = *compiled;
    ResultPtr result;
    if (procedure.current.changes >= 0 && call.args.size() <= static_cast<std::size_t>(procedure.batch.parameterCount) &&
        db_.runIfUnchanged(procedure.batch, call, call.name, procedure.current, result)) {
      return result;
    }
  }
  return callInUnit(call, compiled);
}

// A body not yet compiled here is looked up as a reader: only the body
// tells whether the call writes, and a reader that waited for the write
// lock would wait behind every posting and hold every other one off while
// it ran. One that turns out to write has only read, and begins again.
ResultPtr ProcedureHost::callInUnit(const ProcedureCall& call, Compiled* compiled) {
  bool write = compiled && !compiled->batch.readOnly();
  lockForClientTransaction(call, compiled);
  for (;;) {
    const Database::Unit unit = db_.begin(write);
    try {
      Compiled& procedure = find(call);
      if (!write && !procedure.batch.readOnly() && unit == Database::Unit::Transaction) {
        // The body writes, or changed and now writes: begin again, write
        // lock first, and look it up again under it.
        db_.rollback(unit);
        write = true;
        continue;
      }
      // Looked up and about to run in this unit: a read-only body of one
      // statement may skip the lookup while nothing in the file changes.
      const bool single = unit == Database::Unit::Transaction && procedure.batch.complete() &&
                          procedure.batch.statements.size() == 1 && procedure.batch.readOnly();
      procedure.current = single ? db_.snapshot() : Database::Snapshot{};
      ResultPtr result = db_.run(procedure.batch, &call, call.name, true);
      db_.commit(unit);
      return result;
    } catch (...) {
      db_.rollback(unit);
      throw;
    }
  }
}

// Inside a client's transaction that has read nothing yet, a call that may
// write takes the write lock before its body is looked up. Once the lookup
// has read, SQLite refuses the lock at once rather than wait for it (to wait
// could deadlock two such transactions), and the client's posting would
// fail whenever another connection is posting. A write that changes nothing
// takes the lock, waiting for it as long as the busy timeout allows; a body
// known to only read never asks for it.
void ProcedureHost::lockForClientTransaction(const ProcedureCall& call, const Compiled* compiled) {
  sqlite3* db = db_.handle();
  if (sqlite3_get_autocommit(db) || (compiled && compiled->batch.readOnly())) return;
  if (sqlite3_db_readonly(db, "main") == 1 || sqlite3_txn_state(db, "main") != SQLITE_TXN_NONE) return;
  if (!writeLock_) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, "UPDATE procedures SET name = name WHERE 0", -1, SQLITE_PREPARE_PERSISTENT, &s,
                           nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      return;  // no procedures table: the lookup says so
    }
    writeLock_.reset(s);
  }
  const int rc = sqlite3_step(writeLock_.get());
  sqlite3_reset(writeLock_.get());
  if (rc != SQLITE_DONE) db_.fail(kErrCommandFailed, call.name, "cannot take the write lock: ");
}

// Inside the snapshot a read-only body needs no unit of its own: there is
// nothing to undo, and the lookup of its body reads the same state as the
// body does. Answers false, having run nothing, for a body that writes (or
// a client's transaction, which the call then joins the usual way).
bool ProcedureHost::callInSnapshot(const ProcedureCall& call, Compiled* known, ResultPtr& out) {
  if (!db_.enterReadSnapshot()) return false;
  if (known && known->current.changes >= 0 &&
      call.args.size() <= static_cast<std::size_t>(known->batch.parameterCount) &&
      db_.runIfUnchanged(known->batch, call, call.name, known->current, out)) {
    return true;
  }
  Compiled& procedure = find(call);
  if (!procedure.batch.readOnly()) return false;
  const bool single = procedure.batch.complete() && procedure.batch.statements.size() == 1;
  procedure.current = single ? db_.snapshot() : Database::Snapshot{};
  out = db_.run(procedure.batch, &call, call.name, true);
  return true;
}

void ProcedureHost::forgetRecent() noexcept {
  for (Recent& r : recent_) r.compiled = nullptr;
}

bool ProcedureHost::hasProceduresTable() const {
  sqlite3_stmt* s = nullptr;
  bool found = false;
  constexpr const char* kSql =
      "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'procedures' COLLATE NOCASE";
  if (sqlite3_prepare_v2(db_.handle(), kSql, -1, &s, nullptr) == SQLITE_OK) {
    found = sqlite3_step(s) == SQLITE_ROW;
  }
  sqlite3_finalize(s);
  return found;
}

ProcedureHost::Compiled& ProcedureHost::find(const ProcedureCall& call) {
  setKey(call.name);
  if (!lookup_) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(db_.handle(), "SELECT body FROM procedures WHERE name = ?1", -1,
                                      SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
      if (lockedOut(rc)) db_.fail(kErrCommandFailed, call.name, "cannot look it up: ");
      noProceduresTable(call);
    }
    lookup_.reset(s);
  }
  sqlite3_stmt* q = lookup_.get();
  if (sqlite3_bind_text64(q, 1, reinterpret_cast<const char*>(call.name.data()),
                          static_cast<sqlite3_uint64>(call.name.size()) * sizeof(char16_t), SQLITE_STATIC,
                          SQLITE_UTF16) != SQLITE_OK) {
    sqlite3_clear_bindings(q);
    db_.fail(kErrCommandFailed, call.name, "cannot look it up: ");
  }
  const int rc = sqlite3_step(q);
  if (rc != SQLITE_ROW) {
    sqlite3_reset(q);
    sqlite3_clear_bindings(q);
    if (rc != SQLITE_DONE) {
      if (!lockedOut(rc) && !hasProceduresTable()) {
        lookup_.reset();
        noProceduresTable(call);
      }
      db_.fail(kErrCommandFailed, call.name, "cannot read its body: ");
    }
    forgetRecent();
    cache_.erase(key_);
    throw Error(kErrCommandFailed, kSqliteSource, u"Unknown procedure '" + Text(call.name) + u"'");
  }
  const std::string_view body(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)),
                              static_cast<std::size_t>(sqlite3_column_bytes(q, 0)));
  auto& entry = cache_[key_];
  try {
    if (!entry || entry->body != body) {
      auto compiled = std::make_unique<Compiled>();
      compiled->body.assign(body);
      db_.compile(adaptSql(fromDbUtf8(body)), compiled->batch);
      forgetRecent();
      entry = std::move(compiled);
    }
  } catch (...) {
    if (!entry) cache_.erase(key_);
    sqlite3_reset(q);
    sqlite3_clear_bindings(q);
    throw;
  }
  sqlite3_reset(q);
  sqlite3_clear_bindings(q);
  return *entry;
}

}  // namespace quillmere::db::sqlite
