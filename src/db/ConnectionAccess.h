// SPDX-License-Identifier: MIT
//
// What the library and its tests do with a Connection and a Recordset that
// a client may not: run a command for its rows without a Recordset, hand
// rows to a Recordset, and watch every command text sent. Kept out of the
// installed headers so that no client builds on them.
#pragma once

#include <functional>
#include <memory>

#include "db/CommandText.h"
#include "db/FaultInjection.h"
#include "db/ResultTable.h"
#include "quillmere/Connection.h"
#include "quillmere/Recordset.h"
#include "quillmere/Text.h"

namespace quillmere {

namespace detail {

// The one friend of Connection and Recordset; reached through the free
// functions below.
struct ConnectionAccess {
  static std::shared_ptr<const db::ResultTable> run(Connection& connection, const Text& commandText);
  static std::shared_ptr<const db::ResultTable> run(Connection& connection, const db::CommandText& command);
  static void attach(Recordset& recordset, std::shared_ptr<const db::ResultTable> rows);
  static void setTraceHook(Connection& connection, std::function<void(const Text&)> hook);
};

}  // namespace detail

namespace db {

// Sees every command text exactly as sent to the provider. Off unless a
// test installs one.
using TraceHook = std::function<void(const Text& commandText)>;

// Runs a command and returns its rows; the Recordset and Execute use it.
// 3709 when the connection is closed.
inline std::shared_ptr<const ResultTable> run(Connection& connection, const Text& commandText) {
  return detail::ConnectionAccess::run(connection, commandText);
}
// The same for a built call: the trace hooks see its text, and the provider
// may take its parts.
inline std::shared_ptr<const ResultTable> run(Connection& connection, const CommandText& command) {
  return detail::ConnectionAccess::run(connection, command);
}

// Replaces the rows a Recordset holds, positioned on the first.
inline void attach(Recordset& recordset, std::shared_ptr<const ResultTable> rows) {
  detail::ConnectionAccess::attach(recordset, std::move(rows));
}

inline void setTraceHook(Connection& connection, TraceHook hook) {
  detail::ConnectionAccess::setTraceHook(connection, std::move(hook));
}

// A hook seen by every Connection of the process, for tracing the shared
// connection before it exists.
void setGlobalTraceHook(TraceHook hook);

}  // namespace db
}  // namespace quillmere
