// Owners of ODBC handles, and the diagnostics a handle carries.
//
// Each handle has exactly one owner that frees it on every path, the way
// nanodbc wraps them: an environment, a connection that disconnects before
// it is freed, and statements that live for one command. Diagnostics are
// read whole (every record, every character) because the driver's SQLSTATE
// and text are what a user reports when a connection or a command fails.
#pragma once

#include <cstdint>
#include <vector>

#include "db/odbc/OdbcApi.h"
#include "quillmere/Text.h"

namespace quillmere::db::odbc {

class Handle {
 public:
  Handle() noexcept = default;
  // Takes ownership of an allocated handle.
  Handle(SQLSMALLINT type, SQLHANDLE handle) noexcept : type_(type), handle_(handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept;
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  SQLHANDLE get() const noexcept { return handle_; }
  SQLSMALLINT type() const noexcept { return type_; }
  explicit operator bool() const noexcept { return handle_ != SQL_NULL_HANDLE; }
  void reset() noexcept;

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

struct DiagnosticRecord {
  Text sqlState;
  std::int32_t nativeError = 0;
  Text message;
};

// Every diagnostic record of the last call on the handle, in order.
std::vector<DiagnosticRecord> readDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

// One line per record: "message (SQLSTATE xxxxx, native error n)".
Text describeDiagnostics(const std::vector<DiagnosticRecord>& records);

// A handle of the given type under parent (SQL_NULL_HANDLE for an
// environment); on failure the parent's diagnostics are returned in
// `failure` and the result is empty.
Handle allocateHandle(SQLSMALLINT type, SQLHANDLE parent, std::vector<DiagnosticRecord>& failure);

// A connection handle that is disconnected before it is freed.
class ConnectionHandle {
 public:
  explicit ConnectionHandle(Handle dbc) noexcept : dbc_(std::move(dbc)) {}
  ~ConnectionHandle() { disconnect(); }
  ConnectionHandle(ConnectionHandle&&) = delete;
  ConnectionHandle& operator=(ConnectionHandle&&) = delete;

  SQLHDBC get() const noexcept { return dbc_.get(); }
  void markConnected() noexcept { connected_ = true; }
  void disconnect() noexcept;

 private:
  Handle dbc_;
  bool connected_ = false;
};

}  // namespace quillmere::db::odbc
