// The ODBC provider: SQL Server (or any ODBC data source) through the
// driver manager, with the wide functions throughout so that NVARCHAR text
// arrives unit for unit (only a file data source on unixODBC connects
// through the narrow function, the one that reads the file).
//
// A command runs unchanged with SQLExecDirectW. Its results are walked past
// row counts and results without columns (a procedure that inserts before it
// selects produces those) to the first one with columns, which is fetched
// whole into a ResultTable. The results after it are still read to the end:
// a server may stop a batch whose results are abandoned, and a procedure's
// posting after its select must not be lost silently, nor its failure.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/ConnectionString.h"
#include "db/Provider.h"
#include "db/ResultTable.h"
#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcConnectionString.h"
#include "db/odbc/OdbcHandles.h"
#include "db/odbc/OdbcValues.h"
#include "quillmere/Error.h"

namespace quillmere::db {

namespace odbc {
namespace {

// How a column's values are read, chosen once from its SQL type.
enum class ColumnKind { Text, Integer, Bit, Double, Exact, DateTime, Time, Guid, Binary };

struct TypeRule {
  SQLSMALLINT sqlType;
  ColumnKind kind;
};

// Types not listed (xml, sql_variant, datetimeoffset, interval types,
// driver-specific ones) are read as their text.
constexpr TypeRule kTypeRules[] = {
    {SQL_CHAR, ColumnKind::Text},
    {SQL_VARCHAR, ColumnKind::Text},
    {SQL_LONGVARCHAR, ColumnKind::Text},
    {SQL_WCHAR, ColumnKind::Text},
    {SQL_WVARCHAR, ColumnKind::Text},
    {SQL_WLONGVARCHAR, ColumnKind::Text},
    {SQL_TINYINT, ColumnKind::Integer},
    {SQL_SMALLINT, ColumnKind::Integer},
    {SQL_INTEGER, ColumnKind::Integer},
    {SQL_BIGINT, ColumnKind::Integer},
    {SQL_BIT, ColumnKind::Bit},
    {SQL_REAL, ColumnKind::Double},
    {SQL_FLOAT, ColumnKind::Double},
    {SQL_DOUBLE, ColumnKind::Double},
    {SQL_DECIMAL, ColumnKind::Exact},
    {SQL_NUMERIC, ColumnKind::Exact},
    {SQL_TYPE_DATE, ColumnKind::DateTime},
    {SQL_TYPE_TIMESTAMP, ColumnKind::DateTime},
    {SQL_DATE, ColumnKind::DateTime},
    {SQL_TIMESTAMP, ColumnKind::DateTime},
    {SQL_TYPE_TIME, ColumnKind::Time},
    {SQL_TIME, ColumnKind::Time},
    {kSsTime2, ColumnKind::Time},
    {SQL_GUID, ColumnKind::Guid},
    {SQL_BINARY, ColumnKind::Binary},
    {SQL_VARBINARY, ColumnKind::Binary},
    {SQL_LONGVARBINARY, ColumnKind::Binary},
};

ColumnKind kindOf(SQLSMALLINT sqlType) {
  for (const auto& r : kTypeRules) {
    if (r.sqlType == sqlType) return r.kind;
  }
  return ColumnKind::Text;
}

struct Column {
  Text name;
  SQLSMALLINT sqlType = 0;
  SQLSMALLINT scale = 0;
  ColumnKind kind = ColumnKind::Text;
  ColumnType type;  // what a Field reports: Type, DefinedSize, Precision, ...
};

// Long values come in pieces of this many units.
constexpr std::size_t kChunkUnits = 8192;

Variant narrowestInteger(std::int64_t v, SQLSMALLINT sqlType) {
  bool small = sqlType == SQL_SMALLINT || sqlType == SQL_TINYINT;
  if (small && v >= INT16_MIN && v <= INT16_MAX) return Variant(static_cast<std::int16_t>(v));
  if (sqlType != SQL_BIGINT && v >= INT32_MIN && v <= INT32_MAX) return Variant(static_cast<std::int32_t>(v));
  return Variant(v);
}

Text hexText(const std::vector<unsigned char>& bytes) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  Text out = u"0x";
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

Text guidText(const SQLGUID& g) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  Text out = u"{";
  auto put = [&](std::uint64_t v, int nibbles) {
    for (int i = nibbles - 1; i >= 0; --i) out += kDigits[(v >> (4 * i)) & 0xF];
  };
  put(g.Data1, 8);
  out += u'-';
  put(g.Data2, 4);
  out += u'-';
  put(g.Data3, 4);
  out += u'-';
  for (int i = 0; i < 8; ++i) {
    if (i == 2) out += u'-';
    put(g.Data4[i], 2);
  }
  out += u'}';
  return out;
}

// What a driver's diagnostics mean to the person who sees the failure,
// from the SQLSTATE and SQL Server's own error numbers.
ErrorCause::Kind causeKind(const DiagnosticRecord& r, std::int32_t number) {
  const std::string state = toUtf8(r.sqlState);
  // FreeTDS reports a refused login as 42000 (it maps states only after a
  // login succeeded), so SQL Server's login errors count by number too:
  // login failed, untrusted domain, account locked, password expired or to
  // be changed, the database of the login not available.
  constexpr std::int32_t kLoginErrors[] = {18456, 18452, 18486, 18487, 18488, 4060};
  if (state == "28000" || std::find(std::begin(kLoginErrors), std::end(kLoginErrors), r.nativeError) !=
                              std::end(kLoginErrors)) {
    return ErrorCause::Kind::Login;
  }
  if (state == "HYT00" || state == "HYT01") return ErrorCause::Kind::Timeout;
  // 1205: chosen as a deadlock victim; 1222: the lock request timed out.
  if (state == "40001" || r.nativeError == 1205 || r.nativeError == 1222) return ErrorCause::Kind::Busy;
  if (state.rfind("08", 0) == 0) return ErrorCause::Kind::Connection;
  if (state.rfind("IM", 0) == 0) return ErrorCause::Kind::Other;  // the driver manager's own
  return number == kErrCommandFailed ? ErrorCause::Kind::Refused : ErrorCause::Kind::Connection;
}

ErrorCause causeOf(const std::vector<DiagnosticRecord>& records, std::int32_t number, const Text& description) {
  ErrorCause cause;
  cause.source = kOdbcSource;
  // Warnings (01xxx) come before the record that says what failed.
  const DiagnosticRecord* first = nullptr;
  for (const DiagnosticRecord& r : records) {
    if (!first || (first->sqlState.rfind(u"01", 0) == 0 && r.sqlState.rfind(u"01", 0) != 0)) first = &r;
  }
  if (!first) {
    cause.kind = number == kErrCommandFailed ? ErrorCause::Kind::Refused : ErrorCause::Kind::Connection;
    cause.message = description;
    return cause;
  }
  cause.kind = causeKind(*first, number);
  cause.message = redactKeyValueSecrets(first->message);
  cause.sqlState = toUtf8(first->sqlState);
  cause.nativeError = first->nativeError;
  return cause;
}

// Whether a refusal may be a lost link in disguise. FreeTDS reports the
// link's loss on the first call that meets it as HY000 "Unknown error" or as
// a lone warning 01000 with a number of its own (20017, "Unexpected EOF from
// the server"), not as 08xxx; the link then has to say whether it lives. A
// server's own error, under its own number (547, 2627, a procedure's
// raise_error), is the refusal it says it is. FreeTDS numbers its own
// messages from 20000 on.
bool mayBeALostLink(const ErrorCause& cause) {
  if (cause.kind != ErrorCause::Kind::Refused) return false;
  if (cause.sqlState.empty() || cause.sqlState.rfind("01", 0) == 0) return true;
  return cause.nativeError == 0 || (cause.nativeError >= 20000 && cause.nativeError < 21000);
}

class OdbcProvider final : public Provider {
 public:
  explicit OdbcProvider(OdbcTarget target) : target_(std::move(target)) { connect(); }

  ResultPtr execute(TextView commandText) override {
    std::vector<DiagnosticRecord> failure;
    Handle stmt = allocateHandle(SQL_HANDLE_STMT, dbc_->get(), failure);
    if (!stmt) raise(kErrCommandFailed, failure, -1);
    limitCommandTime(stmt);

    WideString sql = toWide(commandText);
    SQLRETURN rc = SQLExecDirectW(stmt.get(), sql.data(), static_cast<SQLINTEGER>(sql.size()));
    // SQL_NO_DATA is a searched UPDATE or DELETE that touched no row: a
    // result like any row count.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) raise(kErrCommandFailed, stmt, rc);

    for (;;) {
      SQLSMALLINT columns = 0;
      rc = SQLNumResultCols(stmt.get(), &columns);
      if (!SQL_SUCCEEDED(rc)) raise(kErrCommandFailed, stmt, rc);
      if (columns > 0) {
        ResultPtr rows = fetchAll(stmt, columns);
        readToEnd(stmt);
        return rows;
      }
      rc = SQLMoreResults(stmt.get());
      if (rc == SQL_NO_DATA) return nullptr;
      if (!SQL_SUCCEEDED(rc)) raise(kErrCommandFailed, stmt, rc);
    }
  }

 private:
  void connect() {
    std::vector<DiagnosticRecord> failure;
    env_ = allocateHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, failure);
    if (!env_) raise(kErrProviderFailure, failure, -1);
    SQLRETURN rc = SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION,
                                 reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_OV_ODBC3)), 0);
    if (!SQL_SUCCEEDED(rc)) raise(kErrProviderFailure, env_, rc);

    Handle dbc = allocateHandle(SQL_HANDLE_DBC, env_.get(), failure);
    if (!dbc) raise(kErrProviderFailure, failure, -1);
    dbc_ = std::make_unique<ConnectionHandle>(std::move(dbc));

    // Always set: a driver left to its own default may wait for a server
    // that accepted the connection and never answers for good.
    rc = SQLSetConnectAttrW(dbc_->get(), SQL_ATTR_LOGIN_TIMEOUT,
                            reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(target_.loginTimeoutSeconds)), 0);
    if (!SQL_SUCCEEDED(rc)) raise(kErrProviderFailure, SQL_HANDLE_DBC, dbc_->get(), rc);

    rc = driverConnect();
    if (!SQL_SUCCEEDED(rc)) raiseConnectFailure(rc);
    dbc_->markConnected();
  }

  SQLRETURN driverConnect() {
#ifndef _WIN32
    // unixODBC reads a file data source in the narrow function only (its
    // wide one answers IM002); the narrow one takes UTF-8. The connection
    // serves the wide functions after it as after any other.
    if (target_.fileDataSource) {
      std::string narrow = toUtf8(target_.connectionString);
      return SQLDriverConnect(dbc_->get(), nullptr, reinterpret_cast<SQLCHAR*>(narrow.data()), SQL_NTS, nullptr, 0,
                              nullptr, SQL_DRIVER_NOPROMPT);
    }
#endif
    WideString text = toWide(target_.connectionString);
    return SQLDriverConnectW(dbc_->get(), nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  }

  // The driver's diagnostics, then the string as it went to the driver
  // manager, passwords masked: after a rewrite, that is the first thing to
  // check.
  [[noreturn]] void raiseConnectFailure(SQLRETURN rc) {
    try {
      raise(kErrProviderFailure, SQL_HANDLE_DBC, dbc_->get(), rc);
    } catch (Error& e) {
      Error withString(e.number(), e.source(), e.description() + u"\nConnection string: " + target_.shown);
      if (e.cause()) withString.setCause(*e.cause());
      throw withString;
    }
  }

  void limitCommandTime(const Handle& stmt) {
    if (target_.commandTimeoutSeconds == 0) return;
    SQLRETURN rc =
        SQLSetStmtAttrW(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(target_.commandTimeoutSeconds)), 0);
    if (SQL_SUCCEEDED(rc)) return;
    // A driver that cannot limit a command's time says so; the command
    // then runs as it would without the limit.
    for (const DiagnosticRecord& r : readDiagnostics(SQL_HANDLE_STMT, stmt.get())) {
      if (r.sqlState == u"HYC00" || r.sqlState == u"HY092" || r.sqlState == u"IM001") return;
    }
    raise(kErrCommandFailed, stmt, rc);
  }

  ResultPtr fetchAll(const Handle& stmt, SQLSMALLINT columnCount) {
    std::vector<Column> columns;
    std::vector<Text> names;
    std::vector<ColumnType> types;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columnCount); ++i) {
      Column c = describe(stmt, i);
      names.push_back(c.name);
      types.push_back(c.type);
      columns.push_back(std::move(c));
    }
    auto table = std::make_shared<ResultTable>(std::move(names), std::move(types));
    for (;;) {
      SQLRETURN rc = SQLFetch(stmt.get());
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) raise(kErrCommandFailed, stmt, rc);
      for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columnCount); ++i) {
        const Column& c = columns[i - 1];
        if (c.kind == ColumnKind::Text) {
          if (readText(stmt, i)) table->appendText(text_);
          else table->appendNull();
        } else {
          table->append(read(stmt, i, c));
        }
      }
      table->endRow();
    }
    return table;
  }

  void readToEnd(const Handle& stmt) {
    for (;;) {
      SQLRETURN rc = SQLMoreResults(stmt.get());
      if (rc == SQL_NO_DATA) return;
      if (!SQL_SUCCEEDED(rc)) raise(kErrCommandFailed, stmt, rc);
    }
  }

  Column describe(const Handle& stmt, SQLUSMALLINT index) {
    Column c;
    WideString name(128, SQLWCHAR{0});
    SQLSMALLINT nameLength = 0;
    SQLULEN size = 0;
    SQLSMALLINT nullable = 0;
    for (;;) {
      SQLRETURN rc = SQLDescribeColW(stmt.get(), index, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                     &nameLength, &c.sqlType, &size, &c.scale, &nullable);
      if (!SQL_SUCCEEDED(rc)) raise(kErrCommandFailed, stmt, rc);
      if (nameLength < static_cast<SQLSMALLINT>(name.size())) break;
      name.assign(static_cast<std::size_t>(nameLength) + 1, SQLWCHAR{0});
    }
    c.name = fromWide(name.data(), static_cast<std::size_t>(nameLength < 0 ? 0 : nameLength));
    c.kind = kindOf(c.sqlType);
    c.type = ColumnType::fromSql(c.sqlType, size, c.scale, nullable);
    return c;
  }

  Variant read(const Handle& stmt, SQLUSMALLINT col, const Column& c) {
    switch (c.kind) {
      case ColumnKind::Text:
        return readText(stmt, col) ? Variant(text_) : Variant::null();
      case ColumnKind::Integer: {
        SQLBIGINT v = 0;
        if (!fixed(stmt, col, SQL_C_SBIGINT, &v, sizeof v)) return Variant::null();
        return narrowestInteger(static_cast<std::int64_t>(v), c.sqlType);
      }
      case ColumnKind::Bit: {
        unsigned char v = 0;
        if (!fixed(stmt, col, SQL_C_BIT, &v, sizeof v)) return Variant::null();
        return Variant(v != 0);
      }
      case ColumnKind::Double: {
        double v = 0;
        if (!fixed(stmt, col, SQL_C_DOUBLE, &v, sizeof v)) return Variant::null();
        return Variant(v);
      }
      case ColumnKind::Exact: {
        if (!readText(stmt, col)) return Variant::null();
        std::string ascii(text_.begin(), text_.end());
        std::optional<Variant> number = exactNumeric(ascii, c.scale);
        return number ? *number : Variant(text_);
      }
      case ColumnKind::DateTime: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!fixed(stmt, col, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts)) return Variant::null();
        return Variant::date(automationDate(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction));
      }
      case ColumnKind::Time: {
        if (!readText(stmt, col)) return Variant::null();
        std::optional<double> t = timeOfDay(text_);
        return t ? Variant::date(*t) : Variant(text_);
      }
      case ColumnKind::Guid: {
        SQLGUID g{};
        if (!fixed(stmt, col, SQL_C_GUID, &g, sizeof g)) return Variant::null();
        return Variant(guidText(g));
      }
      case ColumnKind::Binary:
        return readBinary(stmt, col);
    }
    return readText(stmt, col) ? Variant(text_) : Variant::null();
  }

  // A fixed-size value; false when it is null.
  bool fixed(const Handle& stmt, SQLUSMALLINT col, SQLSMALLINT cType, void* target, SQLLEN size) {
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt.get(), col, cType, target, size, &indicator);
    if (!SQL_SUCCEEDED(rc)) raise(kErrCommandFailed, stmt, rc);
    return indicator != SQL_NULL_DATA;
  }

  // The value into text_, in pieces; false when it is null.
  bool readText(const Handle& stmt, SQLUSMALLINT col) {
    chunk_.resize(kChunkUnits);
    const std::size_t room = chunk_.size() - 1;  // one unit for the terminator
    text_.clear();
    for (;;) {
      SQLLEN indicator = 0;
      SQLRETURN rc = SQLGetData(stmt.get(), col, SQL_C_WCHAR, chunk_.data(),
                                static_cast<SQLLEN>(chunk_.size() * sizeof(SQLWCHAR)), &indicator);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) raise(kErrCommandFailed, stmt, rc);
      if (indicator == SQL_NULL_DATA) return false;
      bool cut = rc == SQL_SUCCESS_WITH_INFO &&
                 (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) > room);
      std::size_t units = cut ? room : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
      text_.append(chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(units));
      if (!cut) break;
    }
    return true;
  }

  Variant readBinary(const Handle& stmt, SQLUSMALLINT col) {
    std::vector<unsigned char> bytes;
    unsigned char piece[4096];
    for (;;) {
      SQLLEN indicator = 0;
      SQLRETURN rc = SQLGetData(stmt.get(), col, SQL_C_BINARY, piece, sizeof piece, &indicator);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) raise(kErrCommandFailed, stmt, rc);
      if (indicator == SQL_NULL_DATA) return Variant::null();
      bool cut = rc == SQL_SUCCESS_WITH_INFO &&
                 (indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > sizeof piece);
      std::size_t n = cut ? sizeof piece : static_cast<std::size_t>(indicator);
      bytes.insert(bytes.end(), piece, piece + n);
      if (!cut) break;
    }
    return Variant(hexText(bytes));
  }

  [[noreturn]] void raise(std::int32_t number, const Handle& handle, SQLRETURN rc) {
    raise(number, handle.type(), handle.get(), rc);
  }
  [[noreturn]] void raise(std::int32_t number, SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc) {
    raise(number, readDiagnostics(type, handle), rc);
  }
  [[noreturn]] void raise(std::int32_t number, const std::vector<DiagnosticRecord>& records, SQLRETURN rc) {
    Text text = describeDiagnostics(records);
    if (text.empty()) {
      text = number == kErrProviderFailure ? u"The ODBC connection failed" : u"The ODBC command failed";
      text += u" without a diagnostic (return code " + fromUtf8(std::to_string(rc)) + u").";
    }
    Error e(number, kOdbcSource, redactKeyValueSecrets(text));
    ErrorCause cause = causeOf(records, number, e.description());
    // A posting whose answer was lost may have committed: told "refused",
    // a person enters it again.
    if (number == kErrCommandFailed && mayBeALostLink(cause) && linkIsDead()) cause.kind = ErrorCause::Kind::Connection;
    e.setCause(std::move(cause));
    throw e;
  }

  // The driver's own word on the link, after a failed call; false when it
  // cannot say.
  bool linkIsDead() const {
    if (!dbc_) return false;
    SQLULEN dead = SQL_CD_FALSE;  // wide enough for a driver that writes more than the attribute's 32 bits
    SQLRETURN rc = SQLGetConnectAttrW(dbc_->get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
    return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
  }

  OdbcTarget target_;
  // Declared in this order so that the connection goes before its
  // environment.
  Handle env_;
  std::unique_ptr<ConnectionHandle> dbc_;
  std::vector<SQLWCHAR> chunk_;
  Text text_;  // the last text read, reused from cell to cell
};

}  // namespace
}  // namespace odbc

std::unique_ptr<Provider> openOdbcProvider(const ConnectionString& cs) {
  return std::make_unique<odbc::OdbcProvider>(odbc::odbcTargetFor(cs));
}

}  // namespace quillmere::db
