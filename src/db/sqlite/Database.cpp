// Running batches of statements on one SQLite connection.
//
// Everything a command costs beyond SQLite's own work is kept small, since
// the component is held to near the speed of hand-written prepared
// statements: statements are prepared once and reset per call, arguments
// are bound in place from reused buffers, and only the statement whose rows
// are the answer copies its rows out.
#include <string_view>

#include "db/sqlite/SqliteProvider.h"
#include "db/sqlite/TextCodec.h"
#include "quillmere/Error.h"

namespace quillmere::db::sqlite {
namespace {

enum Control { kBeginImmediate, kBeginDeferred, kCommit, kRollback, kSavepoint, kRelease, kRollbackTo };
constexpr const char* kControlSql[] = {
    "BEGIN IMMEDIATE", "BEGIN", "COMMIT", "ROLLBACK",
    "SAVEPOINT quillmere_call", "RELEASE quillmere_call", "ROLLBACK TO quillmere_call"};

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

void Batch::add(sqlite3_stmt* s) {
  parameterCount = std::max(parameterCount, sqlite3_bind_parameter_count(s));
  if (!sqlite3_stmt_readonly(s)) writes = true;
  statements.emplace_back(s);
}

Database::~Database() {
  for (auto& c : control_) c.reset();
  sqlite3_close_v2(db_);
}

namespace {

// What a failure of SQLite means to the person who sees it: a procedure's
// own refusal and a constraint or read-only file are the database saying
// no; a lock is a reason to try again.
ErrorCause::Kind causeKind(int extendedCode, bool raised) noexcept {
  if (raised) return ErrorCause::Kind::Refused;
  switch (extendedCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ErrorCause::Kind::Busy;
    case SQLITE_READONLY:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG: return ErrorCause::Kind::Refused;
    default: return ErrorCause::Kind::Other;
  }
}

}  // namespace

void Database::fail(std::int32_t number, TextView procedure, const char* context) {
  Text msg;
  ErrorCause cause;
  const int code = sqlite3_extended_errcode(db_);
  // raise_error's text is the whole description, as the procedure wrote it
  // (SQLite's copy of it would stop at a NUL).
  const bool raised = hasRaised_ && raised_.c_str() == std::string_view(sqlite3_errmsg(db_));
  if (raised) {
    msg = fromDbUtf8(raised_);
    cause.message = msg;
  } else {
    if (!procedure.empty()) msg = u"Procedure '" + Text(procedure) + u"' failed: ";
    if (context) msg += fromUtf8(context);
    cause.message = fromDbUtf8(sqlite3_errmsg(db_));
    msg += cause.message;
    cause.nativeError = code;
  }
  hasRaised_ = false;
  cause.kind = causeKind(code, raised);
  cause.source = kSqliteSource;
  Error e(number, kSqliteSource, std::move(msg));
  e.setCause(std::move(cause));
  throw e;
}

Statement Database::prepareOne(const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
    fail(kErrCommandFailed, {});
  }
  return Statement(s);
}

void Database::compile(TextView sql, Batch& out) {
  out.firstReadsFile = -1;
  out.columns.clear();
  out.statements.clear();
  out.parameterCount = 0;
  out.writes = false;
  const std::string bytes = toDbUtf8(sql);
  const char* at = bytes.data();
  const char* const end = bytes.data() + bytes.size();
  while (at < end) {
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, at, static_cast<int>(end - at), SQLITE_PREPARE_PERSISTENT, &s, &tail) !=
        SQLITE_OK) {
      break;  // prepared again, or reported, when its turn comes
    }
    at = tail;
    if (!s) continue;  // blanks or a comment
    out.add(s);
  }
  out.pending.assign(at, end);
}

void Database::prepareNext(Batch& batch, TextView procedure) {
  while (!batch.pending.empty()) {
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    const char* head = batch.pending.data();
    if (sqlite3_prepare_v3(db_, head, static_cast<int>(batch.pending.size()), SQLITE_PREPARE_PERSISTENT, &s,
                           &tail) != SQLITE_OK) {
      fail(kErrCommandFailed, procedure);
    }
    batch.pending.erase(0, static_cast<std::size_t>(tail - head));
    if (s) {
      batch.add(s);
      return;
    }
  }
}

Database::Unit Database::begin(bool write) {
  Control c = kSavepoint;
  Unit unit = Unit::Savepoint;
  // On its own, a call that writes takes the write lock first: two
  // connections that each read and then want to write would otherwise
  // deadlock, and one would fail at once instead of waiting its turn.
  if (sqlite3_get_autocommit(db_)) {
    c = write && !readOnly_ ? kBeginImmediate : kBeginDeferred;
    unit = Unit::Transaction;
  }
  if (!control_[c]) control_[c] = prepareOne(kControlSql[c]);
  step(control_[c].get(), {});
  return unit;
}

void Database::commit(Unit unit) {
  if (unit == Unit::None) return;
  const Control c = unit == Unit::Transaction ? kCommit : kRelease;
  if (!control_[c]) control_[c] = prepareOne(kControlSql[c]);
  step(control_[c].get(), {});
}

void Database::rollback(Unit unit) noexcept {
  if (unit == Unit::None) return;
  // A failure such as a full disk may already have ended the transaction.
  if (unit == Unit::Transaction && sqlite3_get_autocommit(db_)) return;
  const Control steps[2] = {unit == Unit::Transaction ? kRollback : kRollbackTo, kRelease};
  for (int k = 0; k < (unit == Unit::Transaction ? 1 : 2); ++k) {
    const Control c = steps[k];
    if (!control_[c]) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v3(db_, kControlSql[c], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) return;
      control_[c].reset(s);
    }
    sqlite3_step(control_[c].get());
    sqlite3_reset(control_[c].get());
  }
}

void Database::step(sqlite3_stmt* s, TextView procedure) {
  const int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    // The message belongs to this failure; read it before reset.
    try {
      fail(kErrCommandFailed, procedure);
    } catch (...) {
      sqlite3_reset(s);
      throw;
    }
  }
  sqlite3_reset(s);
}

void Database::bindArguments(sqlite3_stmt* s, const ProcedureCall& call, TextView procedure) {
  const int n = std::min(sqlite3_bind_parameter_count(s), static_cast<int>(call.args.size()));
  for (int i = 0; i < n; ++i) {
    const CallArgument& a = call.args[static_cast<std::size_t>(i)];
    int rc = SQLITE_OK;
    switch (a.kind) {
      case CallArgument::Kind::Integer: rc = sqlite3_bind_int64(s, i + 1, a.integer); break;
      case CallArgument::Kind::Real: rc = sqlite3_bind_double(s, i + 1, a.real); break;
      case CallArgument::Kind::Null: rc = sqlite3_bind_null(s, i + 1); break;
      case CallArgument::Kind::Text:
        // The 64-bit lengths: an int would wrap for a text of 2 GB or more
        // and bind a different value instead of refusing it.
        if (utf16_) {
          const TextView t = call.text(a);
          rc = sqlite3_bind_text64(s, i + 1, reinterpret_cast<const char*>(t.data()),
                                   static_cast<sqlite3_uint64>(t.size()) * sizeof(char16_t), SQLITE_STATIC,
                                   SQLITE_UTF16);
        } else {
          const std::size_t at = argOffsets_[static_cast<std::size_t>(i)];
          const std::size_t len = argOffsets_[static_cast<std::size_t>(i) + 1] - at;
          rc = sqlite3_bind_text64(s, i + 1, argBytes_.data() + at, static_cast<sqlite3_uint64>(len), SQLITE_STATIC,
                                   SQLITE_UTF8);
        }
        break;
    }
    // A value SQLite will not take (longer than its length limit, or no
    // memory for it) leaves the parameter NULL: the body would run on
    // without it and report success.
    if (rc != SQLITE_OK) failArgument(i + 1, procedure);
  }
}

void Database::failArgument(int position, TextView procedure) {
  const std::string context = "argument " + std::to_string(position) + " cannot be passed: ";
  fail(kErrCommandFailed, procedure, context.c_str());
}

void Database::readRow(sqlite3_stmt* s, ResultTable& table) {
  const int n = sqlite3_column_count(s);
  if (!utf16_) return readUtf8Row(s, n, table);
  for (int c = 0; c < n; ++c) {
    switch (sqlite3_column_type(s, c)) {
      case SQLITE_INTEGER: table.appendInt64(sqlite3_column_int64(s, c)); break;
      case SQLITE_FLOAT: table.appendDouble(sqlite3_column_double(s, c)); break;
      case SQLITE_TEXT: {
        const void* p = sqlite3_column_text16(s, c);
        const auto units = static_cast<std::size_t>(sqlite3_column_bytes16(s, c)) / sizeof(char16_t);
        table.appendText(TextView(static_cast<const char16_t*>(p), units));
        break;
      }
      case SQLITE_BLOB: appendHex(s, c, table); break;
      default: table.appendNull(); break;
    }
  }
  table.endRow();
}

// The row's values are read from the statement's own cells: the column
// functions each look the cell up again and check for a failed allocation,
// which reading a value in the type it already has never makes. A UTF-8
// database's text is such a value; one of another encoding is converted,
// and goes through readRow's column functions.
void Database::readUtf8Row(sqlite3_stmt* s, int n, ResultTable& table) {
  for (int c = 0; c < n; ++c) {
    sqlite3_value* v = sqlite3_column_value(s, c);
    switch (sqlite3_value_type(v)) {
      case SQLITE_INTEGER: table.appendInt64(sqlite3_value_int64(v)); break;
      case SQLITE_FLOAT: table.appendDouble(sqlite3_value_double(v)); break;
      case SQLITE_TEXT: {
        const unsigned char* p = sqlite3_value_text(v);
        const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(v));
        if (bytes <= ResultTable::maxInPlaceText()) {
          // Decoded straight into the answer: a unit per byte at most.
          table.endText(decodeDbUtf8(p, bytes, table.beginText(bytes)));
        } else {
          fromDbUtf8(p, bytes, cell_);
          table.appendText(cell_);
        }
        break;
      }
      case SQLITE_BLOB: appendHex(s, c, table); break;
      default: table.appendNull(); break;
    }
  }
  table.endRow();
}

// No Variant type holds bytes; hexadecimal text is what SQLite's hex() and
// a T-SQL convert of varbinary show.
void Database::appendHex(sqlite3_stmt* s, int c, ResultTable& table) {
  const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
  cell_.clear();
  for (std::size_t k = 0; k < size; ++k) {
    cell_ += static_cast<char16_t>(kHex[p[k] >> 4]);
    cell_ += static_cast<char16_t>(kHex[p[k] & 0xF]);
  }
  table.appendText(cell_);
}

void Database::encodeArguments(const ProcedureCall& call) {
  if (utf16_) return;
  argBytes_.clear();
  argOffsets_.clear();
  for (const CallArgument& a : call.args) {
    argOffsets_.push_back(argBytes_.size());
    if (a.kind == CallArgument::Kind::Text) appendDbUtf8(call.text(a), argBytes_);
  }
  argOffsets_.push_back(argBytes_.size());
}

ColumnNamesPtr Database::columnsOf(sqlite3_stmt* s) {
  const int columns = sqlite3_column_count(s);
  std::vector<Text> names;
  names.reserve(static_cast<std::size_t>(columns));
  std::vector<ColumnType> types;
  types.reserve(static_cast<std::size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    names.push_back(fromDbUtf8(sqlite3_column_name(s, c)));
    const char* declared = sqlite3_column_decltype(s, c);
    types.push_back(ColumnType::fromDeclared(declared ? fromDbUtf8(declared) : Text()));
  }
  return std::make_shared<const ColumnNames>(std::move(names), std::move(types));
}

std::shared_ptr<ResultTable> Database::newAnswer(Batch& batch, std::size_t statement) {
  sqlite3_stmt* s = batch.statements[statement].get();
  if (batch.columns.size() <= statement) return freshAnswer(batch, statement);
  Batch::Columns& cached = batch.columns[statement];
  if (!cached.names || cached.reprepared != sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0))
    return freshAnswer(batch, statement);
  // Only this statement holds the spare once its readers are gone, and
  // nothing can reach it again but through here.
  if (cached.spare && cached.spare.use_count() == 1 && cached.spare->columnNames() == cached.names &&
      cached.spare->holdsAllInline()) {
    cached.spare->clearInline();
    return cached.spare;
  }
  return freshAnswer(batch, statement);
}

// A statement's first answer, one after SQLite prepared it again, and one
// whose spare is still read or was not kept.
std::shared_ptr<ResultTable> Database::freshAnswer(Batch& batch, std::size_t statement) {
  sqlite3_stmt* s = batch.statements[statement].get();
  if (batch.columns.size() <= statement) batch.columns.resize(statement + 1);
  Batch::Columns& cached = batch.columns[statement];
  const int reprepared = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (!cached.names || cached.reprepared != reprepared) {
    cached.names = columnsOf(s);
    cached.reprepared = reprepared;
  }
  return std::make_shared<ResultTable>(cached.names);
}

void Database::keepSpare(Batch& batch, std::size_t statement, const std::shared_ptr<ResultTable>& answer) noexcept {
  std::shared_ptr<ResultTable>& spare = batch.columns[statement].spare;
  if (answer->holdsAllInline()) {
    spare = answer;
  } else {
    spare.reset();
  }
}

// Steps s to its end, `rc` being the result of the step already taken, and
// keeps the rows in `into` when there is one.
void Database::collect(sqlite3_stmt* s, int rc, ResultTable* into, TextView procedure) {
  for (; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
    if (into) readRow(s, *into);
  }
  if (rc != SQLITE_DONE) fail(kErrCommandFailed, procedure);
}

Database::Snapshot Database::snapshot() const noexcept {
  Snapshot now;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &now.dataVersion) != SQLITE_OK) return {};
  now.changes = sqlite3_total_changes64(db_);
  return now;
}

bool Database::firstReadsFile(Batch& batch) {
  if (batch.firstReadsFile < 0) {
    batch.firstReadsFile = 0;
    sqlite3_stmt* explain = nullptr;
    const std::string sql = std::string("EXPLAIN ") + sqlite3_sql(batch.statements.front().get());
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &explain, nullptr) == SQLITE_OK) {
      while (sqlite3_step(explain) == SQLITE_ROW) {
        const auto* op = reinterpret_cast<const char*>(sqlite3_column_text(explain, 1));
        if (op && std::string_view(op) == "Transaction") {
          batch.firstReadsFile = 1;
          break;
        }
      }
    }
    sqlite3_finalize(explain);
  }
  return batch.firstReadsFile == 1;
}

// Inside a read snapshot the state is fixed once its transaction holds the
// read lock: no commit reaches it, and nothing in it writes (a command that
// writes ends the snapshot first). A lookup's later commands take it from
// there instead of asking SQLite for it again.
Database::Snapshot Database::stateRead(Batch& batch, int rc) {
  const bool inSnapshot = inSnapshot_ && !sqlite3_get_autocommit(db_);
  if (inSnapshot && held_.changes >= 0) return held_;
  const bool locked = sqlite3_txn_state(db_, "main") != SQLITE_TXN_NONE;
  if (!locked && !(rc == SQLITE_DONE && firstReadsFile(batch))) return {};
  const Snapshot now = snapshot();
  if (inSnapshot && locked) held_ = now;
  return now;
}

bool Database::runIfUnchanged(Batch& batch, const ProcedureCall& call, TextView procedure, const Snapshot& seen,
                              ResultPtr& out) {
  hasRaised_ = false;
  sqlite3_stmt* const s = batch.statements.front().get();
  encodeArguments(call);
  try {
    bindArguments(s, call, procedure);
  } catch (...) {
    sqlite3_clear_bindings(s);
    throw;
  }
  // The first step takes the read lock, which brings the data version up
  // to date; from then on the statement reads that state of the file. One
  // that has already finished (no row) has let the lock go again, but the
  // data version still tells the state it read, provided it read the file
  // at all: a statement that reads no table proves nothing about it.
  const int rc = sqlite3_step(s);
  if ((rc != SQLITE_ROW && rc != SQLITE_DONE) || !(stateRead(batch, rc) == seen)) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return false;
  }
  try {
    std::shared_ptr<ResultTable> result = sqlite3_column_count(s) > 0 ? newAnswer(batch, 0) : nullptr;
    collect(s, rc, result.get(), procedure);
    if (result) keepSpare(batch, 0, result);
    out = std::move(result);
  } catch (...) {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    throw;
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return true;
}

void Database::tooManyArguments(TextView procedure, int takes, std::size_t passed) {
  Text msg = u"Procedure '" + Text(procedure) + u"' takes " + fromUtf8(std::to_string(takes)) + u" argument" +
             (takes == 1 ? u"" : u"s") + u"; the call passes " + fromUtf8(std::to_string(passed));
  throw Error(kErrCommandFailed, kSqliteSource, std::move(msg));
}

ResultPtr Database::run(Batch& batch, const ProcedureCall* call, TextView procedure, bool inUnit) {
  hasRaised_ = false;
  const std::size_t argc = call ? call->args.size() : 0;
  if (batch.complete() && argc > static_cast<std::size_t>(batch.parameterCount))
    tooManyArguments(procedure, batch.parameterCount, argc);

  if (call) encodeArguments(*call);

  // Only the last statement with columns gives the answer; when some
  // statements are still unprepared, any one might be it.
  const bool knownShape = batch.complete();
  std::size_t answer = batch.statements.size();
  for (std::size_t k = 0; knownShape && k < batch.statements.size(); ++k) {
    if (sqlite3_column_count(batch.statements[k].get()) > 0) answer = k;
  }

  // One statement is atomic by itself; several, or ones not yet prepared,
  // need a unit around them.
  const bool unit = !inUnit && (!knownShape || batch.statements.size() > 1);
  const Unit u = unit ? begin(!batch.readOnly()) : Unit::None;
  std::shared_ptr<ResultTable> result;
  sqlite3_stmt* current = nullptr;
  try {
    for (std::size_t k = 0;; ++k) {
      if (k == batch.statements.size()) {
        prepareNext(batch, procedure);
        if (k == batch.statements.size()) break;
      }
      current = batch.statements[k].get();
      if (call) bindArguments(current, *call, procedure);
      const bool collectRows = sqlite3_column_count(current) > 0 && (!knownShape || k == answer);
      if (collectRows) result = newAnswer(batch, k);
      collect(current, sqlite3_step(current), collectRows ? result.get() : nullptr, procedure);
      if (collectRows) keepSpare(batch, k, result);
      sqlite3_reset(current);
      sqlite3_clear_bindings(current);
      current = nullptr;
    }
    if (argc > static_cast<std::size_t>(batch.parameterCount)) tooManyArguments(procedure, batch.parameterCount, argc);
    commit(u);
  } catch (...) {
    if (current) {
      sqlite3_reset(current);
      sqlite3_clear_bindings(current);
    }
    rollback(u);
    throw;
  }
  return result;
}

// The snapshot is a deferred transaction: it takes the read lock with its
// first statement and holds that state of the file until it commits. On a
// WAL database a writer on another connection goes on meanwhile; with a
// rollback journal it waits (within its busy timeout) for the member to
// end, as it waits for any reader.
bool Database::enterReadSnapshot() {
  if (inSnapshot_ && !sqlite3_get_autocommit(db_)) return true;
  // A failure such as a full disk may have ended the transaction.
  inSnapshot_ = false;
  held_ = {};
  if (!sqlite3_get_autocommit(db_)) return false;
  begin(false);
  inSnapshot_ = true;
  return true;
}

void Database::leaveReadSnapshot() noexcept {
  if (!inSnapshot_) return;
  inSnapshot_ = false;
  held_ = {};
  if (sqlite3_get_autocommit(db_)) return;
  // Nothing was written in it: a commit only gives up the read lock, and
  // a rollback does the same should the commit fail.
  try {
    commit(Unit::Transaction);
  } catch (...) {
    rollback(Unit::Transaction);
  }
}

}  // namespace quillmere::db::sqlite
