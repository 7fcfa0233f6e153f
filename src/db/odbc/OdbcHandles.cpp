// Handle ownership and diagnostic reading for the ODBC provider.
#include "db/odbc/OdbcHandles.h"

#include <algorithm>
#include <utility>

namespace quillmere::db::odbc {

Handle::Handle(Handle&& other) noexcept
    : type_(other.type_), handle_(std::exchange(other.handle_, SQLHANDLE{})) {}

Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    reset();
    type_ = other.type_;
    handle_ = std::exchange(other.handle_, SQLHANDLE{});
  }
  return *this;
}

void Handle::reset() noexcept {
  if (handle_ != SQL_NULL_HANDLE) {
    SQLFreeHandle(type_, handle_);
    handle_ = SQL_NULL_HANDLE;
  }
}

std::vector<DiagnosticRecord> readDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::vector<DiagnosticRecord> records;
  if (handle == SQL_NULL_HANDLE) return records;
  WideString message(512, SQLWCHAR{0});
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, message.data(),
                                  static_cast<SQLSMALLINT>(message.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      // The text was cut: read this record again with room for all of it.
      message.assign(static_cast<std::size_t>(length) + 1, SQLWCHAR{0});
      rc = SQLGetDiagRecW(type, handle, i, state, &native, message.data(),
                          static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    std::size_t units = std::min<std::size_t>(static_cast<std::size_t>(length < 0 ? 0 : length),
                                              message.size() - 1);
    records.push_back({fromWide(state, 5), static_cast<std::int32_t>(native), fromWide(message.data(), units)});
  }
  return records;
}

Text describeDiagnostics(const std::vector<DiagnosticRecord>& records) {
  Text text;
  for (const auto& r : records) {
    if (!text.empty()) text += u'\n';
    text += r.message;
    text += u" (SQLSTATE ";
    text += r.sqlState;
    text += u", native error ";
    text += fromUtf8(std::to_string(r.nativeError));
    text += u')';
  }
  return text;
}

Handle allocateHandle(SQLSMALLINT type, SQLHANDLE parent, std::vector<DiagnosticRecord>& failure) {
  SQLHANDLE handle = SQL_NULL_HANDLE;
  SQLRETURN rc = SQLAllocHandle(type, parent, &handle);
  if (!SQL_SUCCEEDED(rc)) {
    SQLSMALLINT parentType = type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
    failure = readDiagnostics(parentType, parent);
    return {};
  }
  return Handle(type, handle);
}

void ConnectionHandle::disconnect() noexcept {
  if (!connected_) return;
  connected_ = false;
  // A command that began a transaction and never ended it makes the
  // disconnect fail (25000) and would leave the session open on the server,
  // holding its locks: roll it back, as closing an ADO connection does.
  if (!SQL_SUCCEEDED(SQLDisconnect(dbc_.get()))) {
    SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    SQLDisconnect(dbc_.get());
  }
}

}  // namespace quillmere::db::odbc
