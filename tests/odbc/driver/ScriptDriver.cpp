// A small ODBC driver that plays a script of results, for the tests of the
// ODBC provider's walk over several results. SQLite's driver runs one
// statement per call and SQL Server is not at hand in the test run, so this
// driver stands in for a server's batch: it is loaded by the real unixODBC
// driver manager like any driver, and the command text is the script.
//
// The script is results separated by '|':
//   count:N         a row count (no columns)
//   none            a result without columns or a count (SQL_NO_DATA)
//   rows:a,b;1,x    columns a and b, then one row per ';' (integers or text)
//   error:TEXT      the statement fails here with SQLSTATE 42000 and TEXT
// The first result comes from SQLExecDirectW, each next one from
// SQLMoreResults. A connection string whose last key is Fail= fails to
// connect with the rest of the string as the driver's message; one with
// Journal=<file> appends to that file how the connection ends, and with
// OpenTransaction=1 as well, disconnecting fails until a rollback.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Units = std::basic_string<SQLWCHAR>;

struct Diagnostic {
  std::string state;
  std::string message;
};

struct Base {
  std::vector<Diagnostic> diags;
};

struct Result {
  enum Kind { Count, None, Rows, Failure } kind = None;
  long count = 0;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::string error;
};

struct Env : Base {};
struct Dbc : Base {
  bool openTransaction = false;
  std::string journal;  // file that records how the connection ended
};
struct Stmt : Base {
  std::vector<Result> results;
  std::size_t current = 0;
  long row = -1;
  std::size_t lastColumn = 0;
  std::size_t offset = 0;  // units of the current text already handed out
};

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

std::string narrow(const SQLWCHAR* text, SQLINTEGER length) {
  std::string out;
  for (SQLINTEGER i = 0; length == SQL_NTS ? text[i] != 0 : i < length; ++i) out += static_cast<char>(text[i]);
  return out;
}

bool isInteger(const std::string& v) {
  if (v.empty()) return false;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!(v[i] >= '0' && v[i] <= '9') && !(i == 0 && v[i] == '-' && v.size() > 1)) return false;
  }
  return true;
}

std::vector<Result> parse(const std::string& script) {
  std::vector<Result> results;
  for (const std::string& item : split(script, '|')) {
    Result r;
    if (item.rfind("count:", 0) == 0) {
      r.kind = Result::Count;
      r.count = std::stol(item.substr(6));
    } else if (item.rfind("rows:", 0) == 0) {
      r.kind = Result::Rows;
      std::vector<std::string> lines = split(item.substr(5), ';');
      r.columns = split(lines[0], ',');
      for (std::size_t i = 1; i < lines.size(); ++i) r.rows.push_back(split(lines[i], ','));
    } else if (item.rfind("error:", 0) == 0) {
      r.kind = Result::Failure;
      r.error = item.substr(6);
    }
    results.push_back(r);
  }
  return results;
}

SQLRETURN fail(Base* h, const char* state, const std::string& message) {
  h->diags.push_back({state, "[Quillmere script driver]" + message});
  return SQL_ERROR;
}

// Reports the result the statement now stands on.
SQLRETURN enter(Stmt* s) {
  s->row = -1;
  s->lastColumn = 0;
  s->offset = 0;
  const Result& r = s->results[s->current];
  if (r.kind == Result::Failure) return fail(s, "42000", r.error);
  if (r.kind == Result::None) return SQL_NO_DATA;
  return SQL_SUCCESS;
}

const Result* rowsOf(Stmt* s) {
  if (s->current >= s->results.size()) return nullptr;
  const Result& r = s->results[s->current];
  return r.kind == Result::Rows ? &r : nullptr;
}

void copyUnits(const std::string& value, SQLWCHAR* out, SQLSMALLINT room, SQLSMALLINT* length) {
  if (length) *length = static_cast<SQLSMALLINT>(value.size());
  if (!out || room <= 0) return;
  std::size_t n = std::min<std::size_t>(value.size(), static_cast<std::size_t>(room - 1));
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<SQLWCHAR>(static_cast<unsigned char>(value[i]));
  out[n] = 0;
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE* out) {
  switch (type) {
    case SQL_HANDLE_ENV: *out = new Env; return SQL_SUCCESS;
    case SQL_HANDLE_DBC: *out = new Dbc; return SQL_SUCCESS;
    case SQL_HANDLE_STMT: *out = new Stmt; return SQL_SUCCESS;
    default: return SQL_ERROR;
  }
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE h) {
  switch (type) {
    case SQL_HANDLE_ENV: delete static_cast<Env*>(h); return SQL_SUCCESS;
    case SQL_HANDLE_DBC: delete static_cast<Dbc*>(h); return SQL_SUCCESS;
    case SQL_HANDLE_STMT: delete static_cast<Stmt*>(h); return SQL_SUCCESS;
    default: return SQL_ERROR;
  }
}

// Handles go through SQLFreeHandle only: the driver manager calls it for
// an ODBC 3 driver.
SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT, SQLUSMALLINT) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT h, SQLINTEGER, SQLPOINTER value, SQLINTEGER, SQLINTEGER*) {
  // The driver manager asks for the implicit descriptors; any distinct
  // handle serves, none is ever used.
  if (value) *static_cast<SQLHANDLE*>(value) = h;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT room, SQLSMALLINT* length) {
  if (type == SQL_DRIVER_ODBC_VER) {
    copyUnits("03.00", static_cast<SQLWCHAR*>(value), static_cast<SQLSMALLINT>(room / sizeof(SQLWCHAR)), length);
    if (length) *length = static_cast<SQLSMALLINT>(*length * sizeof(SQLWCHAR));
    return SQL_SUCCESS;
  }
  if (value && room >= static_cast<SQLSMALLINT>(sizeof(SQLUINTEGER))) std::memset(value, 0, sizeof(SQLUINTEGER));
  if (length) *length = 0;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC h, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR* out,
                                    SQLSMALLINT outRoom, SQLSMALLINT* outLength, SQLUSMALLINT) {
  std::string text = narrow(in, inLength);
  if (out) copyUnits(text, out, outRoom, outLength);
  std::size_t at = text.find("Fail=");
  if (at != std::string::npos) {
    return fail(static_cast<Dbc*>(h), "28000", text.substr(at + 5));
  }
  auto* dbc = static_cast<Dbc*>(h);
  dbc->openTransaction = text.find("OpenTransaction=1") != std::string::npos;
  if (std::size_t j = text.find("Journal="); j != std::string::npos) {
    dbc->journal = text.substr(j + 8, text.find(';', j) - (j + 8));
  }
  return SQL_SUCCESS;
}

static void record(Dbc* dbc, const char* event) {
  if (dbc->journal.empty()) return;
  if (FILE* f = std::fopen(dbc->journal.c_str(), "a")) {
    std::fprintf(f, "%s\n", event);
    std::fclose(f);
  }
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE h, SQLSMALLINT completion) {
  auto* dbc = static_cast<Dbc*>(h);
  record(dbc, completion == SQL_ROLLBACK ? "rollback" : "commit");
  dbc->openTransaction = false;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC h) {
  auto* dbc = static_cast<Dbc*>(h);
  if (dbc->openTransaction) {
    record(dbc, "disconnect refused");
    return fail(dbc, "25000", "Invalid transaction state");
  }
  record(dbc, "disconnect");
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT h, SQLWCHAR* text, SQLINTEGER length) {
  auto* s = static_cast<Stmt*>(h);
  s->diags.clear();
  s->results = parse(narrow(text, length));
  s->current = 0;
  return enter(s);
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT h) {
  auto* s = static_cast<Stmt*>(h);
  s->diags.clear();
  if (s->current + 1 >= s->results.size()) {
    s->current = s->results.size();
    return SQL_NO_DATA;
  }
  ++s->current;
  SQLRETURN rc = enter(s);
  // A result without a count still exists: only the end answers NO_DATA.
  return rc == SQL_NO_DATA ? SQL_SUCCESS : rc;
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT h, SQLSMALLINT* count) {
  const Result* r = rowsOf(static_cast<Stmt*>(h));
  *count = r ? static_cast<SQLSMALLINT>(r->columns.size()) : 0;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT h, SQLLEN* count) {
  auto* s = static_cast<Stmt*>(h);
  *count = s->current < s->results.size() && s->results[s->current].kind == Result::Count
               ? s->results[s->current].count
               : -1;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT h, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT room,
                                  SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                                  SQLSMALLINT* nullable) {
  auto* s = static_cast<Stmt*>(h);
  const Result* r = rowsOf(s);
  if (!r || column < 1 || column > r->columns.size()) return fail(s, "07009", "no such column");
  copyUnits(r->columns[column - 1], name, room, nameLength);
  bool integer = !r->rows.empty() && isInteger(r->rows[0][column - 1]);
  if (type) *type = integer ? SQL_INTEGER : SQL_WVARCHAR;
  if (size) *size = 255;
  if (digits) *digits = 0;
  if (nullable) *nullable = SQL_NULLABLE;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT h) {
  auto* s = static_cast<Stmt*>(h);
  const Result* r = rowsOf(s);
  if (!r) return fail(s, "24000", "no result set");
  if (static_cast<std::size_t>(s->row + 1) >= r->rows.size()) return SQL_NO_DATA;
  ++s->row;
  s->lastColumn = 0;
  s->offset = 0;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER target, SQLLEN room,
                             SQLLEN* indicator) {
  auto* s = static_cast<Stmt*>(h);
  const Result* r = rowsOf(s);
  if (!r || s->row < 0 || column < 1 || column > r->columns.size()) return fail(s, "07009", "no such column");
  if (column != s->lastColumn) s->offset = 0;
  s->lastColumn = column;
  const std::string& v = r->rows[static_cast<std::size_t>(s->row)][column - 1];
  if (v == "NULL") {
    *indicator = SQL_NULL_DATA;
    return SQL_SUCCESS;
  }
  if (cType == SQL_C_SBIGINT) {
    *static_cast<SQLBIGINT*>(target) = std::stoll(v);
    *indicator = sizeof(SQLBIGINT);
    return SQL_SUCCESS;
  }
  if (cType != SQL_C_WCHAR) return fail(s, "07006", "unsupported conversion");
  if (s->offset > 0 && s->offset >= v.size()) return SQL_NO_DATA;
  std::size_t rest = v.size() - s->offset;
  std::size_t fits = static_cast<std::size_t>(room) / sizeof(SQLWCHAR) - 1;
  std::size_t n = std::min(rest, fits);
  auto* out = static_cast<SQLWCHAR*>(target);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<SQLWCHAR>(static_cast<unsigned char>(v[s->offset + i]));
  out[n] = 0;
  *indicator = static_cast<SQLLEN>(rest * sizeof(SQLWCHAR));
  s->offset += n;
  if (n < rest) {
    s->diags.push_back({"01004", "String data, right truncated"});
    return SQL_SUCCESS_WITH_INFO;
  }
  if (rest == 0) s->offset = 1;  // an empty value is read once
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT, SQLHANDLE h, SQLSMALLINT record, SQLWCHAR* state, SQLINTEGER* native,
                                 SQLWCHAR* message, SQLSMALLINT room, SQLSMALLINT* length) {
  auto* b = static_cast<Base*>(h);
  if (record < 1 || static_cast<std::size_t>(record) > b->diags.size()) return SQL_NO_DATA;
  const Diagnostic& d = b->diags[static_cast<std::size_t>(record - 1)];
  copyUnits(d.state, state, 6, nullptr);
  if (native) *native = 0;
  copyUnits(d.message, message, room, length);
  return static_cast<SQLSMALLINT>(d.message.size()) < room ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT, SQLHANDLE h, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                   SQLSMALLINT room, SQLSMALLINT* length) {
  auto* b = static_cast<Base*>(h);
  if (field == SQL_DIAG_NUMBER) {
    *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(b->diags.size());
    return SQL_SUCCESS;
  }
  if (record < 1 || static_cast<std::size_t>(record) > b->diags.size()) return SQL_NO_DATA;
  const Diagnostic& d = b->diags[static_cast<std::size_t>(record - 1)];
  auto text = [&](const std::string& v) {
    copyUnits(v, static_cast<SQLWCHAR*>(value), static_cast<SQLSMALLINT>(room / sizeof(SQLWCHAR)), length);
    if (length) *length = static_cast<SQLSMALLINT>(*length * sizeof(SQLWCHAR));
    return SQL_SUCCESS;
  };
  switch (field) {
    case SQL_DIAG_SQLSTATE: return text(d.state);
    case SQL_DIAG_MESSAGE_TEXT: return text(d.message);
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN: return text("ODBC 3.0");
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME: return text("");
    case SQL_DIAG_NATIVE:
    case SQL_DIAG_COLUMN_NUMBER:
    case SQL_DIAG_ROW_NUMBER: *static_cast<SQLINTEGER*>(value) = 0; return SQL_SUCCESS;
    default: return SQL_ERROR;
  }
}

}  // extern "C"
